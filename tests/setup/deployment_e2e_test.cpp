// setup.exe started as a deployment tool starts it: silently, with a log, no box that
// waits, the organisation's address given, and perhaps twice at once. What counts is
// the exit code, that no window of the setup or its companion ever appears, what the log
// says, and that nothing of the user's is lost.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_walk.h"
#include "tests/harness/setup_session.h"
#include "tests/setup/install_check.h"
#include "tests/setup/setup_test_support.h"

namespace {

constexpr DWORD install_failed = 1603;
constexpr DWORD already_running = 1618;
constexpr DWORD invalid_command_line = 1639;
const char logs_dir[] = "C:\\logs\\";
const char lock_name[] = "Global\\yingzu.setup.running";
const wchar_t already_running_text[] = L"安装程序已在运行，请等它结束后再试。";

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Every visible top-level window that setup.exe or setupw64.exe shows while it lives (with
// consoles: also those of the console programs it starts); a box among them is answered,
// so that a failing test does not hang.
class window_watcher {
 public:
  explicit window_watcher(bool consoles = false)
      : consoles_(consoles), thread_([this] { watch(); }) {}
  ~window_watcher() { stop(); }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::wstring> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  std::vector<DWORD> setup_processes() const {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
      if (lstrcmpiW(entry.szExeFile, L"setup.exe") == 0 ||
          lstrcmpiW(entry.szExeFile, L"setupw64.exe") == 0 ||
          (consoles_ && (lstrcmpiW(entry.szExeFile, L"icacls.exe") == 0 ||
                         lstrcmpiW(entry.szExeFile, L"conhost.exe") == 0)))
        ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
  }
  struct search {
    std::vector<DWORD> processes;
    std::vector<HWND> found;
  };
  static BOOL CALLBACK collect(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (IsWindowVisible(window) &&
        std::find(s->processes.begin(), s->processes.end(), owner) != s->processes.end())
      s->found.push_back(window);
    return TRUE;
  }
  void watch() {
    std::vector<HWND> known;
    while (!stopping_) {
      search s{setup_processes(), {}};
      if (!s.processes.empty()) EnumWindows(collect, reinterpret_cast<LPARAM>(&s));
      for (HWND window : s.found) {
        if (std::find(known.begin(), known.end(), window) != known.end()) continue;
        known.push_back(window);
        wchar_t class_name[64] = {}, title[256] = {};
        GetClassNameW(window, class_name, 64);
        GetWindowTextW(window, title, 256);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          seen_.push_back(std::wstring(class_name) + L" \"" + title + L"\"");
        }
        if (lstrcmpW(class_name, L"#32770") == 0) answer_box(window, IDOK);
      }
      Sleep(20);
    }
  }
  const bool consoles_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::wstring> seen_;
  std::thread thread_;
};

struct watched_run {
  bool started = false;
  bool timed_out = false;
  DWORD exit_code = 0;
  std::vector<std::wstring> windows;  // of setup.exe and of the companion it started
};

// Starts a program as a deployment tool does and watches it and its companion to the end.
watched_run run_watched(const std::wstring& program, const std::wstring& arguments,
                        bool consoles = false) {
  watched_run run;
  window_watcher watcher(consoles);
  PROCESS_INFORMATION process;
  if (!start_program(program, arguments, &process)) return run;
  run.started = true;
  if (WaitForSingleObject(process.hProcess, 180000) != WAIT_OBJECT_0) {
    run.timed_out = true;
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
  }
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // setup.exe does not wait for its companion; it must end on its own, showing nothing.
  const DWORD start = GetTickCount();
  while (process_count(L"setupw64.exe") > 0 && GetTickCount() - start < 60000) Sleep(50);
  run.timed_out = run.timed_out || process_count(L"setupw64.exe") > 0;
  watcher.stop();
  run.windows = watcher.seen();
  return run;
}

std::string as_utf8(const std::wstring& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    &out[0], static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string windows_text(const std::vector<std::wstring>& windows) {
  std::string all;
  for (const std::wstring& w : windows) all += "[" + as_utf8(w) + "] ";
  return all;
}

// The log's lines without the byte-order mark, the time and the line ends; empty when the
// file is not a log (no mark, or a line without CR LF).
std::vector<std::string> log_lines(const std::string& path) {
  const std::string text = read_file(path);
  std::vector<std::string> lines;
  if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) return lines;
  for (size_t at = 3; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos || end - at < 24) return {};
    lines.push_back(text.substr(at + 24, end - at - 24));
    at = end + 2;
  }
  return lines;
}

bool has_line_with(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

size_t lines_with(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}

void start_clean() {
  wait_for_companion();
  remove_tree("C:\\Program Files\\yingzu");
  DeleteFileA(windows_path_file().c_str());
  DeleteFileA("C:\\yingzu\\yingpath.yzh");
  remove_tree(logs_dir);
  CreateDirectoryA(logs_dir, nullptr);
}

bool windows_64() { return expected_system.major >= 6 && expected_system.is_64bit; }

// A copy of setup.exe in C:\damaged with one byte of an entry's digest changed; the
// entry's name.
std::string damaged_setup(std::string* damaged_entry) {
  std::string payload = test_payload();
  archive_walk walk;
  const byte_span span{reinterpret_cast<const unsigned char*>(payload.data()), payload.size()};
  if (!begin_walk(span, &walk)) return "";
  archive_entry entry;
  size_t header = walk.offset;
  for (int i = 0; i <= 23; ++i) {
    header = walk.offset;
    if (next_entry(&walk, &entry) != entry_status::ok) return "";
  }
  char name[17];
  copy_entry_name(entry, name, sizeof name);
  *damaged_entry = name;
  // The digest text begins 18 bytes into the header.
  payload[header + 18 + 5] = static_cast<char>(payload[header + 18 + 5] ^ 0x5A);
  CreateDirectoryA("C:\\damaged", nullptr);
  const std::string copy = "C:\\damaged\\setup.exe";
  if (!CopyFileW((test_bin_dir() + L"setup.exe").c_str(), wide(copy).c_str(), FALSE)) return "";
  HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
  if (!update) return "";
  const WORD zh_cn = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  if (!UpdateResourceA(update, "YZZ", "RUZAVAR", zh_cn, &payload[0],
                       static_cast<DWORD>(payload.size())) ||
      !EndUpdateResourceA(update, FALSE))
    return "";
  return copy;
}

// An earlier installation with the user's own files and a stored web address.
const std::vector<std::pair<std::string, std::string>> users_files = {
    {"yingdwdw.txt", "我的短语 1\r\n我的短语 2\r\n"},
    {"yingzdym.yzh", std::string(300, 'z')},
    {"yzszsj43.yzh", std::string(200, '\x03')},
};
void make_earlier_installation() {
  const std::string dir = installed_dir;
  CreateDirectoryA(dir.c_str(), nullptr);
  write_file(windows_path_file(), dir);
  for (const auto& [name, content] : users_files) write_file(dir + name, content);
  write_file(dir + "yznetsj.dat",
             "YZNETURL1=\r\nYZNETURL2=http://old.example.gov.cn/\r\nYZNETTIME=1\r\n");
}

// Holds the setup's mutex as a running setup does, for as long as it lives.
class running_setup_stand_in {
 public:
  running_setup_stand_in() : mutex_(CreateMutexA(nullptr, TRUE, lock_name)) {}
  ~running_setup_stand_in() {
    if (mutex_) {
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    }
  }
  bool held() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_;
};

}  // namespace

// A damaged payload under /SUPPRESSMSGBOXES: the boxes that would wait (the entry, the
// incomplete unpacking, on 64-bit Windows the companion's) are neither shown by the setup
// nor by its companion; the exit code and the log tell what happened.
TEST(Deployment, DamagedPayloadShowsNoWindowAndTheLogNamesTheEntry) {
  start_clean();
  std::string entry;
  const std::string exe = damaged_setup(&entry);
  ASSERT_FALSE(exe.empty());
  const std::string log = std::string(logs_dir) + "damaged.log";
  const watched_run run =
      run_watched(wide(exe), L"kdczxumd27 /SUPPRESSMSGBOXES /LOG=\"" + wide(log) + L"\"");
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(install_failed, run.exit_code);
  EXPECT_TRUE(run.windows.empty()) << windows_text(run.windows);
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty()) << read_file(log);
  EXPECT_TRUE(has_line_with(
      lines, "entry " + entry + ": 0 bytes, NOT written: its data does not match its digest"))
      << entry;
  EXPECT_TRUE(has_line_with(lines, "message box not shown (/SUPPRESSMSGBOXES), answer taken: OK"));
  EXPECT_TRUE(has_line_with(lines, "deployment pass 1: incomplete"));
  EXPECT_EQ("exit code 1603", lines.back());
  // The other entries are there.
  EXPECT_TRUE(file_exists(std::string(installed_dir) + "yingzu4.ime"));
}

// The organisation's address given on the command line over an earlier installation's:
// stored as the website page stores a typed one; no window at all, the user's files kept.
TEST(Deployment, IntactInstallationWithTheAddressShowsNoWindow) {
  start_clean();
  make_earlier_installation();
  remove_product_layout_entries();
  const watched_run run =
      run_watched(L"setup.exe", L"kdczxumd27 /SUPPRESSMSGBOXES /URL=http://www.example.org/", true);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_TRUE(run.windows.empty()) << windows_text(run.windows);
  const std::string dir = installed_dir;
  EXPECT_EQ(
      "YZNETURL1=\r\nYZNETURL2=http://www.example.org/\r\nYZNETTIME=1\r\nYZBJTIME=7"
      "\r\nYZWYTIME=3\r\nYZSJOFF=0\r\nYZNETTIME0=0\r\nYZBJTIME0=0\r\nYZNEONE=1\r\n",
      read_file(dir + "yznetsj.dat"));
  for (const auto& [name, content] : users_files) EXPECT_EQ(content, read_file(dir + name)) << name;
  // On 64-bit Windows the companion registered the 64-bit module as well, without a box.
  EXPECT_EQ(windows_64() ? 2u : 1u, product_layout_entries().size());
}

// The companion told through its environment to show no box: none, and its exit code
// still says how it went; without the variable it shows its box as before.
TEST(Deployment, CompanionWithoutBoxesKeepsItsExitCodes) {
  if (!windows_64()) GTEST_SKIP() << "the companion registers on 64-bit Windows 6 only";
  start_clean();
  struct companion_case {
    const wchar_t* command_line;
    bool variable;
    DWORD exit_code;
    size_t windows;
  } cases[] = {
      {L"regyz32=C:\\Program Files\\yingzu\\", true, 0, 0},
      {L"regyz32=yingzu", true, invalid_command_line, 0},
      {L"regyz32=C:\\Program Files\\yingzu\\", false, 0, 1},
  };
  for (const companion_case& c : cases) {
    SCOPED_TRACE(as_utf8(c.command_line));
    if (c.variable) SetEnvironmentVariableA("YZSETUP_SUPPRESSMSGBOXES", "1");
    const watched_run run = run_watched(L"setupw64.exe", c.command_line);
    SetEnvironmentVariableA("YZSETUP_SUPPRESSMSGBOXES", nullptr);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(c.exit_code, run.exit_code);
    EXPECT_EQ(c.windows, run.windows.size()) << windows_text(run.windows);
  }
}

// Options whose values cannot be used: nothing is installed, nothing written, 1639; with
// /SUPPRESSMSGBOXES no box, without it a box that says why.
TEST(Deployment, UnusableOptionsInstallNothing) {
  struct refused_case {
    std::wstring options;
    bool box;  // without /SUPPRESSMSGBOXES: one box; with it: no window at all
  } cases[] = {
      {L"/SUPPRESSMSGBOXES /URL=http://" + std::wstring(89, L'a') + L".cn/", false},
      {L"/SUPPRESSMSGBOXES /URL=\"http://www.example.org/\x01\"", false},
      {L"/SUPPRESSMSGBOXES /URL=\"http://www.\texample.org/\"", false},
      {L"/SUPPRESSMSGBOXES /LOG=C:\\no\\such\\folder\\x.log", false},
      {L"/LOG=\"C:\\no such folder\\x.log\"", true},
      {L"/URL=http://" + std::wstring(89, L'a') + L".cn/", true},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(as_utf8(c.options));
    start_clean();
    const watched_run run = run_watched(L"setup.exe", L"kdczxumd27 " + c.options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(invalid_command_line, run.exit_code);
    if (c.box) {
      ASSERT_EQ(1u, run.windows.size()) << windows_text(run.windows);
      EXPECT_NE(std::wstring::npos, run.windows[0].find(L"#32770 \"智能映舟\""));
    } else {
      EXPECT_TRUE(run.windows.empty()) << windows_text(run.windows);
    }
    EXPECT_FALSE(directory_exists("C:\\Program Files\\yingzu"));
    EXPECT_FALSE(file_exists(windows_path_file())) << "not even the rights probe ran";
  }
  // The box's text, read as a user reads it.
  start_clean();
  const setup_run shown =
      run_setup_program(L"setup.exe", L"kdczxumd27 /LOG=\"C:\\no such folder\\x.log\"");
  EXPECT_EQ(invalid_command_line, shown.exit_code);
  ASSERT_EQ(1u, shown.boxes.size());
  EXPECT_EQ(L"无法创建日志文件“C:\\no such folder\\x.log”，安装程序没有做任何改动。",
            shown.boxes[0].text);
}

// Two silent setups started together, as a deployment tool that retries: one installs,
// the other changes nothing and says so with 1618; the user's files are all there.
TEST(Deployment, TwoSilentSetupsTogether) {
  start_clean();
  make_earlier_installation();
  // A large word list of the user's keeps the first run at work for seconds (its backup and
  // restore), so that the second surely meets it: a silent installation alone can end
  // before a second process has started.
  std::string words;
  for (unsigned i = 0; words.size() < (48u << 20); ++i)
    words += "user word " + std::to_string(i * 2654435761u) + "\r\n";
  ASSERT_TRUE(write_file(std::string(installed_dir) + "yingzdym.yzh", words));
  window_watcher watcher;
  PROCESS_INFORMATION first, second;
  const std::string log_a = std::string(logs_dir) + "a.log",
                    log_b = std::string(logs_dir) + "b.log";
  DeleteFileA(log_a.c_str());
  ASSERT_TRUE(
      start_program(L"setup.exe", L"kdczxumd27 /SUPPRESSMSGBOXES /LOG=" + wide(log_a), &first));
  // The first run holds the lock before it creates its log.
  for (DWORD start = GetTickCount(); !file_exists(log_a) && GetTickCount() - start < 60000;)
    Sleep(5);
  ASSERT_TRUE(file_exists(log_a));
  ASSERT_TRUE(
      start_program(L"setup.exe", L"kdczxumd27 /SUPPRESSMSGBOXES /LOG=" + wide(log_b), &second));
  DWORD codes[2] = {};
  for (PROCESS_INFORMATION* p : {&first, &second}) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(p->hProcess, 180000));
    GetExitCodeProcess(p->hProcess, &codes[p == &first ? 0 : 1]);
    CloseHandle(p->hThread);
    CloseHandle(p->hProcess);
  }
  wait_for_companion();
  watcher.stop();
  EXPECT_TRUE(watcher.seen().empty()) << windows_text(watcher.seen());
  std::vector<DWORD> sorted(codes, codes + 2);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ((std::vector<DWORD>{0, already_running}), sorted);
  const std::string refused_log = codes[0] == already_running ? log_a : log_b;
  const std::vector<std::string> lines = log_lines(refused_log);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(has_line_with(lines, "another setup is running: this one changes nothing"));
  EXPECT_EQ("exit code 1618", lines.back());
  // The run that installed saved the user's files and put them back.
  const std::vector<std::string> installed = log_lines(codes[0] == already_running ? log_b : log_a);
  ASSERT_FALSE(installed.empty());
  EXPECT_TRUE(has_line_with(installed, "backup: saved C:\\Program Files\\yingzu\\yingzdym.yzh"));
  EXPECT_TRUE(has_line_with(installed, "backup of the user's files: made"));
  EXPECT_TRUE(has_line_with(installed, "restore of the user's files: complete"));
  EXPECT_EQ("exit code 0", installed.back());
  const std::string dir = installed_dir;
  for (const auto& [name, content] : users_files) {
    if (name != "yingzdym.yzh") {
      EXPECT_EQ(content, read_file(dir + name)) << name;
    }
  }
  EXPECT_TRUE(read_file(dir + "yingzdym.yzh") == words) << "the large word list";
  EXPECT_TRUE(file_exists(dir + "yingzu4.ime"));
}

// The window started while a silent run works (held at a box of its own: a file of the
// user's that another program keeps open): the message, 1618, no window, and the path
// files as the silent run left them.
TEST(Deployment, TheWindowStartedWhileASilentRunWorks) {
  start_clean();
  make_earlier_installation();
  const std::string held = std::string(installed_dir) + "yingdwdw.txt";
  HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  setup_session silent(L"kdczxumd27");
  ASSERT_TRUE(silent.started());
  HWND box = nullptr;
  seen_box seen;
  ASSERT_TRUE(silent.next_box(&box, &seen)) << "the silent run waits at its box";
  const std::string path_file = read_file(windows_path_file());

  const std::string log = std::string(logs_dir) + "window.log";
  const setup_run window = run_setup_program(L"setup.exe", L"/LOG=" + wide(log));
  EXPECT_FALSE(window.timed_out);
  EXPECT_EQ(already_running, window.exit_code);
  ASSERT_EQ(1u, window.boxes.size());
  EXPECT_EQ(already_running_text, window.boxes[0].text);
  EXPECT_EQ(L"智能映舟", window.boxes[0].caption);
  EXPECT_TRUE(window.installer_windows.empty());
  EXPECT_EQ(path_file, read_file(windows_path_file()));
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(has_line_with(lines, as_utf8(already_running_text)));
  EXPECT_EQ("exit code 1618", lines.back());

  CloseHandle(holder);
  // The silent run's boxes, this one and those after it, answered as a person would.
  process_box_watcher rest(silent.process_id());
  DWORD code = 0;
  EXPECT_TRUE(silent.exited(&code));
  EXPECT_EQ(install_failed, code) << "the held file was not replaced";
}

// A setup of another account holding the mutex (here: this test) refuses a silent run and
// a window run alike, before anything is written.
TEST(Deployment, ASetupRunningElsewhereChangesNothing) {
  start_clean();
  ASSERT_TRUE(write_file(windows_path_file(), "D:\\earlier\\"));
  running_setup_stand_in other;
  ASSERT_TRUE(other.held());
  const watched_run silent = run_watched(L"setup.exe", L"kdczxumd27");
  EXPECT_EQ(already_running, silent.exit_code);
  EXPECT_TRUE(silent.windows.empty()) << windows_text(silent.windows);
  const setup_run window = run_setup_program(L"setup.exe", L"");
  EXPECT_EQ(already_running, window.exit_code);
  ASSERT_EQ(1u, window.boxes.size());
  EXPECT_EQ(already_running_text, window.boxes[0].text);
  EXPECT_TRUE(window.installer_windows.empty());
  EXPECT_EQ("D:\\earlier\\", read_file(windows_path_file()));
  EXPECT_FALSE(directory_exists("C:\\Program Files\\yingzu"));
}

// A deployment tool retrying with the same command line names the log the running setup
// writes: that log stays whole, and the refusal goes into a new log in %TEMP%.
TEST(Deployment, ARefusedRunLeavesTheRunningSetupsLogAlone) {
  start_clean();
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  WIN32_FIND_DATAA found;
  for (HANDLE search = FindFirstFileA((std::string(temp) + "yzsetup-*.log").c_str(), &found);
       search != INVALID_HANDLE_VALUE;) {
    DeleteFileA((std::string(temp) + found.cFileName).c_str());
    if (!FindNextFileA(search, &found)) {
      FindClose(search);
      break;
    }
  }
  running_setup_stand_in other;
  ASSERT_TRUE(other.held());
  // Open as the running setup keeps its log: written, shared for reading only.
  const std::string log = std::string(logs_dir) + "deploy.log";
  ASSERT_TRUE(write_file(log, "the running setup's lines"));
  HANDLE running_log = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, running_log);
  const watched_run run =
      run_watched(L"setup.exe", L"kdczxumd27 /SUPPRESSMSGBOXES /LOG=" + wide(log));
  CloseHandle(running_log);
  EXPECT_EQ(already_running, run.exit_code);
  EXPECT_EQ("the running setup's lines", read_file(log));
  const HANDLE search = FindFirstFileA((std::string(temp) + "yzsetup-*.log").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search) << "the refusal has a log of its own";
  FindClose(search);
  const std::vector<std::string> lines = log_lines(std::string(temp) + found.cFileName);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(has_line_with(lines, "another setup is running: this one changes nothing"));
  EXPECT_EQ("exit code 1618", lines.back());
}

// What the log of an ordinary silent installation says, line by line where it matters.
TEST(Deployment, TheLogOfAnOrdinaryInstallation) {
  start_clean();
  const std::string log = std::string(logs_dir) + "install log.log";
  const program_run run = run_program(L"setup.exe", L"kdczxumd27 /LOG=\"" + wide(log) + L"\"");
  wait_for_companion();
  EXPECT_EQ(0u, run.exit_code);
  const std::string text = read_file(log);
  ASSERT_EQ("\xEF\xBB\xBF", text.substr(0, 3));
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty()) << "every line: the time, the text, CR LF";
  char system_line[64];
  std::snprintf(system_line, sizeof system_line, "system: Windows %u.", expected_system.major);
  char code_page[32];
  std::snprintf(code_page, sizeof code_page, "OEM code page %u", GetOEMCP());
  const std::string system_dir = system_dir_path();
  const std::vector<std::string> required = {
      as_utf8(L"setup of 智能映舟输入平台 7.9"),
      "command line: kdczxumd27 /LOG=\"C:\\logs\\install log.log\"",
      system_line,
      expected_system.is_64bit && expected_system.major >= 6 ? ", 64-bit," : ", 32-bit,",
      code_page,
      "install_dir: C:\\Program Files\\yingzu\\",
      "previous_dir: (none)",
      "mode: silent",
      "backup of the user's files: none",
      "install procedure into C:\\Program Files\\yingzu\\",
      "path files written",
      "installation directory ready",
      "network settings written, web address \"\"",
      "entry yingzu4.ime: ",
      "deployment pass 1: complete",
      "system file " + system_dir + "\\yingzu4.ime placed from C:\\Program Files\\yingzu\\",
      "system file " + system_dir + "\\yingdel.exe placed from C:\\Program Files\\yingzu\\",
      "ImmInstallIMEW: the IME is installed",
      "deployment pass 2: complete",
      as_utf8(L"registry value DisplayName = \"映舟五笔\": written"),
      "registry value yzyzsjgl = \"\"C:\\Program Files\\yingzu\\vivadidu.exe\" yz\": written",
      "install procedure complete",
  };
  for (const std::string& part : required) EXPECT_TRUE(has_line_with(lines, part)) << part;
  // Every entry of the payload, each verified against its digest.
  EXPECT_EQ(archive_entry_count(test_payload()),
            lines_with(lines, " bytes, written, digest verified"));
  EXPECT_EQ(0u, lines_with(lines, "NOT"));
  EXPECT_EQ(windows_64() ? 1u : 0u, lines_with(lines, "64-bit companion started, not waited for"));
  EXPECT_EQ("exit code 0", lines.back());
}

// /LOG without a path: a new log in %TEMP% at every run, none replacing another.
TEST(Deployment, ALogWithoutAPathGoesToTempUnderANewName) {
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  const auto logs = [&] {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + "yzsetup-*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(std::string(temp) + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const std::string& name : logs()) DeleteFileA(name.c_str());
  for (int run = 1; run <= 2; ++run) {
    start_clean();
    const watched_run silent = run_watched(L"setup.exe", L"kdczxumd27 /SUPPRESSMSGBOXES /log");
    EXPECT_EQ(0u, silent.exit_code);
    const std::vector<std::string> names = logs();
    ASSERT_EQ(static_cast<size_t>(run), names.size());
    for (const std::string& name : names) EXPECT_EQ("exit code 0", log_lines(name).back()) << name;
  }
}

// Without administrator rights (Windows 6 and later) an unattended run installs nothing,
// shows nothing, and its exit code does not claim success.
TEST(Deployment, MissingRightsAreAFailureForAnUnattendedRun) {
  start_clean();
  // A directory in the path file's place: it can be neither written nor read.
  ASSERT_TRUE(CreateDirectoryA(windows_path_file().c_str(), nullptr));
  const std::string log = std::string(logs_dir) + "rights.log";
  const watched_run run =
      run_watched(L"setup.exe", L"kdczxumd27 /SUPPRESSMSGBOXES /LOG=" + wide(log));
  RemoveDirectoryA(windows_path_file().c_str());
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(run.windows.empty()) << windows_text(run.windows);
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty());
  if (expected_system.major >= 6) {
    EXPECT_EQ(install_failed, run.exit_code);
    EXPECT_FALSE(directory_exists("C:\\Program Files\\yingzu"));
    EXPECT_TRUE(
        has_line_with(lines, as_utf8(L"message box \"智能映舟\": 本安装程序需要以管理员权限运行")));
    EXPECT_EQ("exit code 1603", lines.back());
  } else {
    // Windows 5.x asks for no rights: the installation runs.
    EXPECT_EQ(0u, run.exit_code);
    EXPECT_EQ("exit code 0", lines.back());
  }
}

// The window keeps a log too; the options of the silent mode change nothing there.
TEST(Deployment, TheWindowWritesTheLogAndIgnoresTheSilentOptions) {
  start_clean();
  const std::string log = std::string(logs_dir) + "window.log";
  const setup_run run = run_setup_program(
      L"setup.exe", L"/LOG=" + wide(log) + L" /SUPPRESSMSGBOXES /URL=http://www.example.org/");
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(0u, run.exit_code);
  EXPECT_EQ(1u, run.installer_windows.size()) << "the window, closed by the test";
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(has_line_with(lines, "/SUPPRESSMSGBOXES and /URL count only with the silent key: ignored"));
  EXPECT_TRUE(has_line_with(lines, "mode: window"));
  EXPECT_FALSE(has_line_with(lines, "install procedure")) << "closed before installing";
  EXPECT_EQ("exit code 0", lines.back());
}
