#include <cwchar>

#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/setup_log.h"
#include "core/windows_version.h"
#include "setup/deployment_options.h"
#include "setup/dll_search.h"
#include "setup/exit_codes.h"
#include "setup/install_sequence.h"
#include "setup/run_mode.h"
#include "setup/run_report.h"
#include "setup/setup_lock.h"
#include "setup/silent_mode.h"
#include "setup/startup.h"
#include "ui/installer_window.h"

namespace {

constexpr wchar_t already_running_text[] = L"安装程序已在运行，请等它结束后再试。";
constexpr wchar_t log_refused_format[] = L"无法创建日志文件“%ls”，安装程序没有做任何改动。";
constexpr wchar_t address_refused_text[] =
    L"命令行/URL=给出的网址超过99个字节或含有控制字符，安装程序没有做任何改动。";
constexpr wchar_t setup_caption[] = L"智能映舟";

int run_window(HINSTANCE instance, int show_command) {
  if (!register_installer_class(instance) ||
      !create_installer_window(instance, show_command, run_install_sequence))
    return 0;
  MSG message = {};
  BOOL got;
  // -1 is an error, not a message: the loop ends there too instead of spinning.
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return got == 0 ? static_cast<int>(message.wParam) : 0;
}

int run_chosen_mode(HINSTANCE instance, const char* command_line, int show_command) {
  switch (choose_run_mode(command_line)) {
    case startup_path::register_companion:
      log_line("mode: 64-bit registration");
      return register_companion(command_line);
    case startup_path::silent:
      log_line("mode: silent");
      return run_silent_install(instance);
    case startup_path::interactive:
      break;
  }
  log_line("mode: window");
  return run_window(instance, show_command);
}

void show_log_refused(const char* path) {
  wchar_t given[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, path, -1, given, MAX_PATH - 1);
  wchar_t text[sizeof log_refused_format / sizeof(wchar_t) + MAX_PATH];
  std::swprintf(text, sizeof text / sizeof text[0], log_refused_format, given);
  show_message(text, setup_caption, MB_OK);
}

// The log asked for: the path given, or a new one in %TEMP%. A setup refused because
// another one runs may have been given that one's log, which stays as it is: its refusal
// goes into a new log.
bool open_asked_log(const deployment_options& options, bool refused) {
  char chosen[MAX_PATH];
  if (options.log_path[0] != 0 && open_setup_log(options.log_path)) return true;
  if (options.log_path[0] != 0 && !refused) return false;
  return open_new_setup_log(chosen, sizeof chosen);
}

int end_run(int exit_code) {
  log_line("exit code %d", exit_code);
  close_setup_log();
  return exit_code;
}

}  // namespace

int run_setup(HINSTANCE instance, const char* command_line, int show_command) {
  if (!command_line) command_line = "";
  restrict_dll_search();
  const bool registration = asks_for_registration(command_line);
  // The mode the running setup starts itself: it takes no lock, and its directory runs to
  // the end of the line, so no option is read from it.
  if (registration && is_64bit_windows()) {
    if (box_suppression_inherited()) suppress_message_boxes();
    if (!start_up()) return 0;
    return run_chosen_mode(instance, command_line, show_command);
  }

  deployment_options options;
  const options_status status =
      registration ? options_status::usable : read_deployment_options(command_line, &options);
  const bool silent = asks_for_silent_mode(command_line);
  if (silent && options.suppress_boxes) {
    suppress_message_boxes();
    pass_box_suppression_to_children();
  }
  const setup_lock lock = take_setup_lock();
  const bool refused = lock.outcome == lock_outcome::held_elsewhere;
  if (options.log && !open_asked_log(options, refused)) {
    show_log_refused(options.log_path);
    return exit_invalid_command_line;
  }
  log_run_start(command_line);
  if (lock.outcome == lock_outcome::unavailable)
    log_line("the system gave no setup mutex: this run goes on without one");
  if (refused) {
    log_line("another setup is running: this one changes nothing");
    // A deployment tool reads the exit code; a person is told.
    if (!silent) show_message(already_running_text, setup_caption, MB_OK);
    return end_run(exit_already_running);
  }
  if (status == options_status::log_path_refused) {
    log_line("/LOG names a path longer than %d bytes: nothing is done", MAX_PATH - 1);
    show_log_refused("");
    return end_run(exit_invalid_command_line);
  }
  if (silent) {
    if (status == options_status::address_refused) {
      log_line("/URL is longer than %u bytes or holds a control character: nothing is done",
               static_cast<unsigned>(most_address_bytes));
      show_message(address_refused_text, setup_caption, MB_OK);
      return end_run(exit_invalid_command_line);
    }
    if (options.address_given) {
      log_line("/URL: the web address \"%s\" replaces the stored one", options.address);
      remember_given_address(options.address);
    }
    if (options.suppress_boxes) log_line("/SUPPRESSMSGBOXES: no box is shown");
  } else if (options.suppress_boxes || options.address_given ||
             status == options_status::address_refused) {
    log_line("/SUPPRESSMSGBOXES and /URL count only with the silent key: ignored");
  }

  if (!start_up()) {
    // Nothing was installed: a run that a deployment tool watches is told so.
    const bool unattended =
        silent && (options.log || options.suppress_boxes || options.address_given);
    log_line("administrator rights are missing: nothing is installed");
    return end_run(unattended ? exit_install_failed : 0);
  }
  log_directories();
  return end_run(run_chosen_mode(instance, command_line, show_command));
}
