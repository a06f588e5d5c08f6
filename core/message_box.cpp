/*
 * Routes every message box through one place: the box is logged before it is shown and its answer
 * afterwards. Once suppression is switched on, each call returns the answer of the style's default
 * button instead of showing anything. The suppression flag is process-wide and is only ever set,
 * never cleared. An environment variable carries the request to child processes.
 */
#include "core/message_box.h"

#include "core/setup_log.h"

namespace {

// Set only by suppress_message_boxes; nothing here clears it again.
bool suppressed = false;

const char* answer_name(int answer) {
  switch (answer) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    default:
      // MessageBox returns 0 when it fails, and that value ends up here.
      return "none (the box could not be shown)";
  }
}

void log_answer(int answer) {
  if (suppressed)
    log_line("message box not shown (/SUPPRESSMSGBOXES), answer taken: %s", answer_name(answer));
  else
    log_line("message box answered: %s", answer_name(answer));
}

}  // namespace

int unattended_answer(UINT style) {
  static const int ok[] = {IDOK}, ok_cancel[] = {IDOK, IDCANCEL},
                   abort_retry_ignore[] = {IDABORT, IDRETRY, IDIGNORE},
                   yes_no_cancel[] = {IDYES, IDNO, IDCANCEL}, yes_no[] = {IDYES, IDNO},
                   retry_cancel[] = {IDRETRY, IDCANCEL};
  const int* buttons = ok;
  int count = 1;
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons = ok_cancel;
      count = 2;
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = abort_retry_ignore;
      count = 3;
      break;
    case MB_YESNOCANCEL:
      buttons = yes_no_cancel;
      count = 3;
      break;
    case MB_YESNO:
      buttons = yes_no;
      count = 2;
      break;
    case MB_RETRYCANCEL:
      buttons = retry_cancel;
      count = 2;
      break;
    default:
      break;
  }
  // The MB_DEFMASK bits pick the default button's index: MB_DEFBUTTON2 (0x100) shifted right by 8
  // gives 1, so a Yes/No box answers No.
  const int default_button = static_cast<int>((style & MB_DEFMASK) >> 8);
  // A default button beyond the box's buttons falls back to the last one: MB_DEFBUTTON3 on
  // OK/Cancel gives Cancel.
  return buttons[default_button < count ? default_button : count - 1];
}

int show_message(const char* text, const char* caption, UINT style) {
  // Logged before it waits: a box nobody answers still leaves its trace.
  log_line("message box \"%s\": %s", caption, text);
  const int answer =
      suppressed ? unattended_answer(style) : MessageBoxA(nullptr, text, caption, style);
  log_answer(answer);
  return answer;
}

int show_message(const wchar_t* text, const wchar_t* caption, UINT style) {
  log_wide_line(L"message box \"%ls\": %ls", caption, text);
  const int answer =
      suppressed ? unattended_answer(style) : MessageBoxW(nullptr, text, caption, style);
  log_answer(answer);
  return answer;
}

void suppress_message_boxes() { suppressed = true; }
bool message_boxes_suppressed() { return suppressed; }

void pass_box_suppression_to_children() { SetEnvironmentVariableA(no_boxes_variable, "1"); }

bool box_suppression_inherited() {
  char value[8] = {};
  const DWORD n = GetEnvironmentVariableA(no_boxes_variable, value, sizeof value);
  // A value that fills or overflows the buffer counts as unset; only a leading '1' asks for
  // suppression.
  return n > 0 && n < sizeof value && value[0] == '1';
}
