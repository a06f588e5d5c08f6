/*
 * Finds, reads and answers standard message boxes, either in the calling thread through a CBT hook
 * or in other processes through a polling thread. is_box tells a message box from a program dialog
 * of the same #32770 class by its control ids. read_box turns a box into a seen_box, next_answer
 * picks the button from a queue and answer_box posts the click. box_recorder reaches its static
 * hook only through active_recorder, so it must exist before the boxes appear. run_program ties
 * start_program, a process_box_watcher and the wait for the process together.
 */
#include "tests/harness/message_boxes.h"

#include <algorithm>
#include <chrono>

namespace {

// Set by the recorder's constructor and cleared by its destructor. The static hook procedure has
// no other way to reach its recorder, so a second recorder would take its place.
box_recorder* active_recorder = nullptr;

// A message box holds its icon (20 on Windows, 0x440 in Wine), its text (0xFFFF) and
// buttons IDOK to IDCONTINUE; a dialog of the program (the skin dialog) has controls of
// ids of its own.
BOOL CALLBACK find_foreign_control(HWND child, LPARAM param) {
  // Each child's id is tested against the table above; param points at the flag that is_box reads
  // afterwards.
  const int id = GetDlgCtrlID(child);
  const bool box_control =
      (id >= IDOK && id <= IDCONTINUE) || id == 20 || id == 0x440 || id == 0xFFFF;
  if (box_control) return TRUE;
  *reinterpret_cast<bool*>(param) = true;
  // FALSE stops the enumeration at the first foreign control, since one is enough to reject the
  // window.
  return FALSE;
}

bool is_box(HWND window) {
  // 16 characters hold "#32770" and its terminator; a longer class name is cut and then fails the
  // comparison.
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (lstrcmpW(class_name, L"#32770") != 0) return false;
  bool foreign = false;
  // A #32770 window with no children at all also counts as a box, since foreign stays false.
  EnumChildWindows(window, find_foreign_control, reinterpret_cast<LPARAM>(&foreign));
  return !foreign;
}

// At activation the box is not yet visible itself, so the buttons' own style decides.
bool has_button(HWND box, int id) {
  // GetDlgItem gives null when the box lacks that button; an MB_OK box, for example, has no IDYES.
  HWND button = GetDlgItem(box, id);
  return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
}

// Used when the answer queue is empty: OK before Yes before Cancel, and No when none of those is
// visible. An MB_YESNO box gets IDYES and an MB_OKCANCEL box gets IDOK.
int first_button(const seen_box& box) {
  if (box.has_ok) return IDOK;
  if (box.has_yes) return IDYES;
  if (box.has_cancel) return IDCANCEL;
  return IDNO;
}

// Answers are taken in the order given: {IDNO, IDYES} answers the first box No and the second Yes.
// Each answer is removed once used, so it is never given twice.
int next_answer(std::vector<int>& answers, const seen_box& box) {
  if (answers.empty()) return first_button(box);
  const int answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

struct box_search {
  DWORD process_id;  // 0: any process but this one
  std::vector<HWND> found;
};

BOOL CALLBACK collect_box(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<box_search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // With an id, only that process's windows count. With 0, every process but the test itself
  // counts, so boxes of processes the program starts are caught too.
  const bool wanted = search->process_id ? owner == search->process_id : owner != GetCurrentProcessId();
  // A box that is not yet visible is left for a later poll.
  if (wanted && is_box(window) && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

}  // namespace

// EnumWindows lists top-level windows only, so only boxes without a parent window of their own
// class tree are found.
std::vector<HWND> visible_boxes(DWORD process_id) {
  box_search search{process_id, {}};
  EnumWindows(collect_box, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

seen_box read_box(HWND box) {
  seen_box seen;
  // 4096 wide characters bound both the caption and the text; longer ones are cut.
  wchar_t text[4096] = {};
  GetWindowTextW(box, text, 4096);
  seen.caption = text;
  // Cleared so that, if GetDlgItemTextW writes nothing, the caption is not read back as the text.
  text[0] = 0;
  // The message text is the static control 0xFFFF of the box.
  GetDlgItemTextW(box, 0xFFFF, text, 4096);
  seen.text = text;
  seen.has_ok = has_button(box, IDOK);
  seen.has_yes = has_button(box, IDYES);
  seen.has_no = has_button(box, IDNO);
  seen.has_cancel = has_button(box, IDCANCEL);
  return seen;
}

// Posted, not sent, so the caller returns at once. This matters inside the hook, where the box has
// not yet entered its message loop, and for boxes of another process. lParam carries the button's
// handle, as a real button's notification does.
void answer_box(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// Publishes itself before installing the hook, so the first activation already finds it. The hook
// is on this thread only, so boxes are caught only when shown by calls on it. If hooking fails,
// hook_ is null and no box is seen.
box_recorder::box_recorder(std::vector<int> answers) : answers_(std::move(answers)) {
  active_recorder = this;
  hook_ = SetWindowsHookExW(WH_CBT, on_cbt, nullptr, GetCurrentThreadId());
}

box_recorder::~box_recorder() {
  if (hook_) UnhookWindowsHookEx(hook_);
  active_recorder = nullptr;
}

LRESULT CALLBACK box_recorder::on_cbt(int code, WPARAM wparam, LPARAM lparam) {
  box_recorder* self = active_recorder;
  // HCBT_ACTIVATE comes before the box is shown, so the box is read while its window is still
  // hidden.
  if (code == HCBT_ACTIVATE && self) {
    HWND window = reinterpret_cast<HWND>(wparam);
    // A box is activated again when another window closes; answer it once.
    if (is_box(window) && !GetPropW(window, L"yz.answered")) {
      // The property marks the window itself, so a box activated again after another window closes
      // is skipped.
      SetPropW(window, L"yz.answered", reinterpret_cast<HANDLE>(1));
      seen_box seen = read_box(window);
      // The posted click is handled once the box runs its own loop, and the call that showed the
      // box then returns that button.
      answer_box(window, next_answer(self->answers_, seen));
      self->boxes_.push_back(std::move(seen));
    }
  }
  // Passed on for every code, so other hooks on the thread still see each event.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// thread_ is declared last, so watch() starts only after the id, the answers, the mutex and the
// stop flag are initialised.
process_box_watcher::process_box_watcher(DWORD process_id, std::vector<int> answers)
    : process_id_(process_id), answers_(std::move(answers)), thread_([this] { watch(); }) {}

process_box_watcher::~process_box_watcher() { stop(); }

// A second call, such as the destructor's after run_program's, finds the thread no longer joinable
// and returns.
void process_box_watcher::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

// Returns a copy under the lock, so the caller never reads the list while the thread appends to
// it.
std::vector<seen_box> process_box_watcher::boxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

void process_box_watcher::watch() {
  // Handles of windows already answered. Destroyed windows are dropped each round, so a new box
  // that reuses a freed handle is answered again.
  std::vector<HWND> answered;
  while (!stopping_) {
    const std::vector<HWND> found = visible_boxes(process_id_);
    answered.erase(std::remove_if(answered.begin(), answered.end(), [](HWND w) { return !IsWindow(w); }),
                   answered.end());
    for (HWND box : found) {
      if (std::find(answered.begin(), answered.end(), box) != answered.end()) continue;
      answered.push_back(box);
      seen_box seen = read_box(box);
      // The lock guards boxes_, which boxes() copies from the test's thread; read_box runs before
      // it is taken.
      std::lock_guard<std::mutex> lock(mutex_);
      answer_box(box, next_answer(answers_, seen));
      boxes_.push_back(std::move(seen));
    }
    // Polls every 50 ms, so stop() may wait up to one round before join returns.
    Sleep(50);
  }
}

// Everything after the last backslash of the executable's full path is cut: "C:\t\check.exe" gives
// "C:\t\". With no backslash, npos + 1 wraps to 0 and the result is empty.
std::wstring test_bin_dir() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir = path;
  return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

bool start_program(const std::wstring& program, const std::wstring& arguments,
                   PROCESS_INFORMATION* process) {
  // A bare name such as setup.exe is taken from the test executable's folder; a name containing a
  // backslash is used as given.
  const std::wstring path = program.find(L'\\') == std::wstring::npos ? test_bin_dir() + program : program;
  // The quotes keep a path with spaces as one argument.
  std::wstring command = L"\"" + path + L"\"";
  if (!arguments.empty()) command += L" " + arguments;
  // process is cleared before the call, so after a failed start its handles are null.
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  *process = PROCESS_INFORMATION{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer through
  // &command[0] rather than c_str().
  return CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, process);
}

program_run run_program(const std::wstring& program, const std::wstring& arguments,
                        std::vector<int> answers, DWORD timeout_ms) {
  program_run run;
  PROCESS_INFORMATION process;
  // A failed start returns started false, exit code 0 and no boxes.
  if (!start_program(program, arguments, &process)) return run;
  run.started = true;
  {
    // Boxes of the program and of what it starts (the 64-bit companion) are all seen.
    process_box_watcher watcher(0, std::move(answers));
    // On timeout the process is ended with exit code 1 and given 5 s to go.
    if (WaitForSingleObject(process.hProcess, timeout_ms) != WAIT_OBJECT_0) {
      run.timed_out = true;
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
    }
    // Stopped before copying so the list no longer changes; the watcher's destructor then finds
    // nothing to join.
    watcher.stop();
    run.boxes = watcher.boxes();
  }
  // Read only after the wait above, so a process that ended on its own gives its real code.
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}
