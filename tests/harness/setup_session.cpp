/*
 * Drives a running setup.exe from outside as a person would. It finds the installer window by
 * class and owning process, clicks and types through the system input, and waits for the program's
 * boxes and dialogs. Every waiting loop also answers boxes of other processes with OK, so a
 * companion's box never blocks while the test waits for something else. seen_boxes_ keeps every
 * box handle already handed out or answered, so each box is handled once. window() must have found
 * the window before the click, field and close-box methods, which all work from window_.
 */
#include "tests/harness/setup_session.h"

#include <tlhelp32.h>

#include <algorithm>

#include "tests/harness/user_input.h"

namespace {

// Zero wait: WAIT_TIMEOUT means still running; a signalled or failing handle counts as ended.
bool process_running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

struct window_search {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK find_installer_window(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<window_search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t class_name[32] = {};
  GetClassNameW(window, class_name, 32);
  if (owner == search->process_id && lstrcmpW(class_name, L"installWClass") == 0 &&
      IsWindowVisible(window)) {
    search->found = window;
    // FALSE stops the enumeration at the first visible match.
    return FALSE;
  }
  return TRUE;
}

// Counted by executable name over every process on the system, not only those started by this
// session.
int companion_processes() {
  int count = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, L"setupw64.exe") == 0) ++count;
  CloseHandle(snapshot);
  return count;
}

}  // namespace

setup_session::setup_session(const std::wstring& arguments) {
  // A failed start leaves process_ zeroed, so started() is false and the destructor does nothing.
  if (!start_program(L"setup.exe", arguments, &process_)) process_ = PROCESS_INFORMATION{};
}

setup_session::~setup_session() {
  if (!process_.hProcess) return;
  // A session that already ended only has its handles closed; a running one is ended and given 5
  // s.
  if (process_running(process_.hProcess)) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND setup_session::window(DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  // Once found, window_ is kept and later calls skip the search. The loop also ends when setup.exe
  // exits; the unsigned subtraction keeps the elapsed time right across GetTickCount's wrap.
  while (!window_ && GetTickCount() - start < timeout_ms && process_running(process_.hProcess)) {
    window_search search{process_.dwProcessId, nullptr};
    EnumWindows(find_installer_window, reinterpret_cast<LPARAM>(&search));
    window_ = search.found;
    if (!window_) Sleep(50);
  }
  // The window paints its first page at once; give the splash bitmap its moment.
  if (window_) Sleep(300);
  return window_;
}

void setup_session::click(POINT client_point, bool right) {
  POINT screen = client_point;
  // Client coordinates become screen coordinates, which the click is given in.
  ClientToScreen(window_, &screen);
  mouse_click_at(screen, right);
  Sleep(200);
}

void setup_session::click_control(HWND control) {
  mouse_click_on(control);
  Sleep(200);
}

// Scans the top 40 rows and the rightmost 59 columns of the window, asking the window's own
// WM_NCHITTEST for its close box. The click lands 3 pixels in, left and down, from the first point
// that answers HTCLOSE.
bool setup_session::click_close_box() {
  RECT r;
  GetWindowRect(window_, &r);
  // The caption's close box, found as the window itself tells a point on it.
  for (int y = r.top; y < r.top + 40; ++y)
    for (int x = r.right - 1; x > r.right - 60; --x) {
      const LRESULT hit = SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(x, y));
      if (hit != HTCLOSE) continue;
      mouse_click_at(POINT{x - 3, y + 3});
      Sleep(300);
      return true;
    }
  return false;
}

void setup_session::move_aside(HWND window) {
  // Moves to the screen origin, keeping size, z-order and activation.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Sleep(200);
}

void setup_session::type(const std::wstring& text) {
  type_text(text);
  Sleep(200);
}

// Matches children by the left edge of their rectangle in the window's client coordinates; the
// first match in z-order wins, and nullptr means none starts at x.
HWND setup_session::child_at_x(int x) {
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    POINT corner = {r.left, r.top};
    ScreenToClient(window_, &corner);
    if (corner.x == x) return child;
  }
  return nullptr;
}

HWND setup_session::website_field() { return child_at_x(130); }
HWND setup_session::tryout_field() { return child_at_x(120); }

HWND setup_session::focus() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // Focus belongs to a thread, so setup.exe's main thread is asked, not the test's; hwndFocus
  // stays null if the call fails.
  GetGUIThreadInfo(process_.dwThreadId, &info);
  return info.hwndFocus;
}

// Takes boxes of every process but the test and setup.exe itself, each answered with OK once and
// recorded in companion_boxes.
void setup_session::answer_companion_boxes() {
  for (HWND box : visible_boxes(0)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(box, &owner);
    if (owner == process_.dwProcessId) continue;
    if (std::find(seen_boxes_.begin(), seen_boxes_.end(), box) != seen_boxes_.end()) continue;
    seen_boxes_.push_back(box);
    companion_boxes.push_back(read_box(box));
    answer_box(box, IDOK);
  }
}

bool setup_session::next_box(HWND* box, seen_box* seen, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  // Ends early with false when setup.exe exits, even if the time is not up.
  while (GetTickCount() - start < timeout_ms && process_running(process_.hProcess)) {
    answer_companion_boxes();
    for (HWND candidate : visible_boxes(process_.dwProcessId)) {
      if (std::find(seen_boxes_.begin(), seen_boxes_.end(), candidate) != seen_boxes_.end())
        continue;
      // Marked as seen before it is handed out, so the next call waits for a different box. The
      // box itself is left for the test to answer.
      seen_boxes_.push_back(candidate);
      *box = candidate;
      *seen = read_box(candidate);
      return true;
    }
    Sleep(50);
  }
  return false;
}

HWND setup_session::dialog(const std::wstring& caption, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout_ms && process_running(process_.hProcess)) {
    answer_companion_boxes();
    // FindWindowW gives one top-level window with that class and caption. A match that belongs to
    // another process or is still hidden is retried in the next round.
    HWND found = FindWindowW(L"#32770", caption.c_str());
    DWORD owner = 0;
    if (found) GetWindowThreadProcessId(found, &owner);
    if (found && owner == process_.dwProcessId && IsWindowVisible(found)) {
      // The dialog gets 200 ms after it is found visible before the test acts on it.
      Sleep(200);
      return found;
    }
    Sleep(50);
  }
  return nullptr;
}

// done is checked before the time, so a condition already true returns true even with a zero
// timeout. Unlike the other waits, this one goes on after setup.exe exits.
bool setup_session::wait(bool (*done)(setup_session&), DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (!done(*this)) {
    if (GetTickCount() - start > timeout_ms) return false;
    answer_companion_boxes();
    Sleep(50);
  }
  return true;
}

bool setup_session::exited(DWORD* exit_code, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  // Both setup.exe and every setupw64.exe must be gone. Companion boxes are answered meanwhile so
  // the companion can finish.
  while (process_running(process_.hProcess) || companion_processes() > 0) {
    if (GetTickCount() - start > timeout_ms) return false;
    answer_companion_boxes();
    Sleep(50);
  }
  GetExitCodeProcess(process_.hProcess, exit_code);
  return true;
}
