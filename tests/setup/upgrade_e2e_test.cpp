// The user's own files through upgrades that do not go as planned, setup.exe started as a
// user starts it: a run ended at any moment (as a power cut, a forced restart or a killed
// "hung" installer ends it) and then tried again; files far larger than the work buffer;
// a backup planted with thousands of entries.
//   setup_upgrade_tests MAJOR.MINOR BITS
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/harness/setup_session.h"
#include "tests/setup/install_check.h"
#include "tests/setup/setup_test_support.h"
#include "tests/setup/test_archive.h"

namespace {

const POINT ok_button = {90, 257};
const std::string dir = installed_dir;
const std::string backup = dir + "yingback.yzz";
const std::string backup_being_written = dir + "yingback.tmp";
const std::string pending_mark = dir + "yingback.pnd";
// The restore's failures and an entry's failure are GBK texts in the ANSI box: a box shows
// them as the system's code page reads them (garbled under 950, as on a real Windows).
std::wstring as_shown(const char* gbk) {
  wchar_t text[256] = {};
  MultiByteToWideChar(CP_ACP, 0, gbk, -1, text, 255);
  return text;
}
const std::wstring restore_failed_sentence = as_shown("原有数据文件没有成功复制，原有数据不能使用！");
const std::wstring entry_failed_words = as_shown("没有成功解压复制");

std::string text_of_size(size_t size, const std::string& line) {
  std::string text;
  text.reserve(size + line.size() + 16);
  for (size_t i = 0; text.size() < size; ++i) text += line + std::to_string(i) + "\r\n";
  text.resize(size);
  return text;
}

using file_list = std::vector<std::pair<std::string, std::string>>;
// The backup an upgrade long ago left: its older files must never come back.
std::string stale_backup;

// The user's phrases, word lists and settings: files the payload brings fresh copies of,
// from its first (yingdwdw.txt) to its last (ftpyzdym.txt), and one it does not. Their
// lengths are the user's own, unlike any the payload's copies have: the moments of a run
// are told by lengths alone, since a test that opened the files would hold them against
// the installation.
file_list users_files(size_t large_size = 8u << 20) {
  return {
      {"yzszsj43.yzh", std::string(200, '\x05')},
      {"yingdwdw.txt", text_of_size(4099, "我的短语 ")},
      {"yingzdym.yzh", text_of_size(large_size, "我自己造的词 ")},
      {"yzpyzdym.yzh", text_of_size(4101, "the user's own Pinyin phrases ")},
      {"yzwbpy.txt", text_of_size(4103, "the user's own Wubi and Pinyin list ")},
      {"yingynhz.txt", text_of_size(4105, "user's rare characters ")},
      {"yingzdfh.yzh", text_of_size(4107, "user's symbols ")},
      {"ftpyzdym.txt", text_of_size(4109, "使用者的繁體詞組 ")},
      {"userck.txt", "user's own word list"},
  };
}

// A file's length, or -1 when there is none; the file is not opened.
long long length_of(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void start_clean() {
  remove_tree("C:\\Program Files\\yingzu");
  DeleteFileA(windows_path_file().c_str());
  DeleteFileA("C:\\yingzu\\yingpath.yzh");
}

// An earlier installation that the path file names, with the user's files, and the backup
// of an upgrade long ago.
void make_earlier_installation(const file_list& files) {
  start_clean();
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  ASSERT_TRUE(write_file(windows_path_file(), dir));
  const std::string stale = dir + "yingdwdw.txt";
  ASSERT_TRUE(write_file(stale, "an old phrase of 7.8"));
  stale_backup = make_test_archive(backup, {stale});
  ASSERT_FALSE(stale_backup.empty());
  for (const auto& [name, content] : files) ASSERT_TRUE(write_file(dir + name, content));
}

void expect_users_files_back(const file_list& files) {
  for (const auto& [name, content] : files) {
    const std::string now = read_file(dir + name);
    EXPECT_TRUE(now == content) << name << " is not the user's (" << now.size() << " bytes)";
  }
}

// Every process of the installation ends at once, as at a power cut: setup.exe and the
// companion it may have started.
void end_the_installation(HANDLE setup) {
  TerminateProcess(setup, 1);
  WaitForSingleObject(setup, 10000);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(INVALID_HANDLE_VALUE, snapshot);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"setupw64.exe") != 0) continue;
    HANDLE companion = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!companion) continue;
    TerminateProcess(companion, 1);
    WaitForSingleObject(companion, 10000);
    CloseHandle(companion);
  }
  CloseHandle(snapshot);
}

// Where a run is ended: a moment told by what the disk shows, and what must hold there.
struct phase {
  const char* title;
  bool window;  // the run is the window left on its splash page, else the silent mode
  bool (*reached)(const file_list& files, bool* seen_before);
  bool (*confirms)(const file_list& files);
};

bool differs(const file_list& files, const char* name) {
  for (const auto& [file, content] : files)
    if (file == name) return length_of(dir + file) != static_cast<long long>(content.size());
  return false;
}

const phase phases[] = {
    {"during the backup", false,
     [](const file_list&, bool*) {
       return file_exists(backup_being_written) ||
              length_of(backup) != static_cast<long long>(stale_backup.size());
     },
     [](const file_list& files) { return !differs(files, "yingdwdw.txt"); }},
    {"after the backup, on the splash page", true,
     [](const file_list&, bool*) {
       return !file_exists(backup_being_written) &&
              length_of(backup) > static_cast<long long>(stale_backup.size());
     },
     [](const file_list& files) { return !file_exists(pending_mark) && !differs(files, "yingdwdw.txt"); }},
    {"after the payload overwrote the first of the user's files", false,
     [](const file_list& files, bool*) { return differs(files, "yingdwdw.txt"); },
     [](const file_list&) { return file_exists(pending_mark); }},
    {"after the payload overwrote the last of the user's files", false,
     [](const file_list& files, bool*) { return differs(files, "ftpyzdym.txt"); },
     [](const file_list& files) { return file_exists(pending_mark) && differs(files, "yingdwdw.txt"); }},
    {"during the restore", false,
     [](const file_list& files, bool* overwritten) {
       // The restore puts the phrases back before the large word list.
       if (differs(files, "ftpyzdym.txt")) *overwritten = true;
       return *overwritten && !differs(files, "yingdwdw.txt");
     },
     [](const file_list&) { return file_exists(pending_mark); }},
};

// Starts the run of the phase and ends it there. False when the run ended by itself first.
void interrupt(const phase& p, const file_list& files) {
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(start_program(L"setup.exe", p.window ? L"" : L"kdczxumd27", &process));
  process_box_watcher boxes(process.dwProcessId);
  bool seen_before = false;
  bool reached = false;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 120000) {
    if (p.reached(files, &seen_before)) {
      reached = true;
      break;
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(1);
  }
  end_the_installation(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  boxes.stop();
  for (const seen_box& box : boxes.boxes()) ADD_FAILURE() << "a box: " << box.text;
  ASSERT_TRUE(reached) << "the run never reached the moment";
  ASSERT_TRUE(p.confirms(files)) << "the run was ended elsewhere than " << p.title;
}

// A silent run as an administrator's tool starts it: exit code and setup.exe's own boxes
// (the companion's success box, on 64-bit Windows, is not the setup's).
program_run run_silently() {
  program_run run = run_program(L"setup.exe", L"kdczxumd27", {}, 300000);
  wait_for_companion();
  std::vector<seen_box> own;
  for (const seen_box& box : run.boxes)
    if (box.text != companion_success_text) own.push_back(box);
  run.boxes = own;
  return run;
}

// The window from the splash page to its end, as a person keeping the old data (or not)
// clicks it: the texts of setup.exe's boxes in order.
std::vector<std::wstring> install_through_the_window(int answer, DWORD* exit_code) {
  setup_session s;
  std::vector<std::wstring> texts;
  if (!s.window()) return texts;
  s.click(ok_button);
  s.click(ok_button);
  s.click(ok_button);
  const std::wstring skin_dialog =
      GetOEMCP() == 950 ? L"智能映舟皮膚及窗口模式選擇" : L"智能映舟皮肤及窗口模式选择";
  bool left_done_page = false;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 300000) {
    HWND box = nullptr;
    seen_box seen;
    if (s.next_box(&box, &seen, 300)) {
      texts.push_back(seen.text);
      answer_box(box, seen.has_yes ? answer : IDOK);
      continue;
    }
    HWND dialog = s.dialog(skin_dialog, 50);
    if (dialog && GetDlgItem(dialog, 105)) {
      s.click_control(GetDlgItem(dialog, 105));
      continue;
    }
    if (!left_done_page && s.tryout_field() && IsWindowVisible(s.tryout_field())) {
      s.click(ok_button);
      s.click(ok_button);
      left_done_page = true;
      continue;
    }
    if (s.exited(exit_code, 50)) break;
  }
  return texts;
}

bool contains(const std::vector<std::wstring>& texts, const std::wstring& part) {
  for (const std::wstring& text : texts)
    if (text.find(part) != std::wstring::npos) return true;
  return false;
}

enum class retry { silently, through_the_window, after_opening_and_closing_the_window };

void retry_and_expect_everything_back(retry how, const file_list& files) {
  if (how == retry::after_opening_and_closing_the_window) {
    setup_session s;
    ASSERT_NE(nullptr, s.window());
    Sleep(1000);
    ASSERT_TRUE(s.click_close_box());
    DWORD exit_code = 99;
    ASSERT_TRUE(s.exited(&exit_code));
    EXPECT_TRUE(file_exists(pending_mark) || !differs(files, "yingdwdw.txt"));
  }
  if (how == retry::through_the_window) {
    DWORD exit_code = 99;
    const std::vector<std::wstring> texts = install_through_the_window(IDYES, &exit_code);
    EXPECT_EQ(0u, exit_code);
    EXPECT_TRUE(contains(texts, L"是否保留")) << "the question";
    EXPECT_TRUE(contains(texts, L"个原有数据文件！")) << "the restore's success";
    EXPECT_FALSE(contains(texts, restore_failed_sentence));
  } else {
    const program_run run = run_silently();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(0u, run.exit_code);
    EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? std::wstring() : run.boxes[0].text);
  }
  expect_users_files_back(files);
  EXPECT_FALSE(file_exists(pending_mark)) << "a completed run leaves nothing pending";
  EXPECT_FALSE(file_exists(backup_being_written));
}

void interrupt_at_every_phase_then(retry how) {
  const file_list files = users_files();
  for (const phase& p : phases) {
    SCOPED_TRACE(p.title);
    make_earlier_installation(files);
    interrupt(p, files);
    if (testing::Test::HasFatalFailure()) return;
    retry_and_expect_everything_back(how, files);
  }
}

}  // namespace

TEST(InterruptedUpgrade, RetriedSilently) { interrupt_at_every_phase_then(retry::silently); }

TEST(InterruptedUpgrade, RetriedThroughTheWindowKeepingTheData) {
  interrupt_at_every_phase_then(retry::through_the_window);
}

TEST(InterruptedUpgrade, RetriedAfterTheWindowWasOpenedAndClosed) {
  interrupt_at_every_phase_then(retry::after_opening_and_closing_the_window);
}

// The user who declines the old data after an interrupted upgrade gets the fresh files,
// and the backup waits for nothing any more.
TEST(InterruptedUpgrade, NoInTheWindowLeavesNothingPending) {
  const file_list files = users_files(1u << 20);
  make_earlier_installation(files);
  interrupt(phases[3], files);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  DWORD exit_code = 99;
  const std::vector<std::wstring> texts = install_through_the_window(IDNO, &exit_code);
  EXPECT_EQ(0u, exit_code);
  EXPECT_TRUE(contains(texts, L"是否保留"));
  EXPECT_FALSE(contains(texts, L"个原有数据文件！"));
  EXPECT_TRUE(differs(files, "yingdwdw.txt")) << "the payload's phrases";
  EXPECT_FALSE(file_exists(pending_mark));
}

// Phrase lists and word libraries grow with use: 3, 12 and 64 MB files come back byte for
// byte, silently and through the window, without a box of failure.
TEST(LargeUserFiles, ComeBackWhole) {
  file_list files = users_files(12u << 20);
  files.push_back({"yzpyzdym.yzh", text_of_size(64u << 20, "拼音自造词 ")});
  files.push_back({"yingdwdw.txt", text_of_size(3u << 20, "我的短语 ")});
  files.erase(files.begin() + 1);  // the short yingdwdw.txt, replaced above
  files.erase(files.begin() + 2);  // the short yzpyzdym.yzh
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "through the window" : "silently");
    make_earlier_installation(files);
    if (window) {
      DWORD exit_code = 99;
      const std::vector<std::wstring> texts = install_through_the_window(IDYES, &exit_code);
      EXPECT_EQ(0u, exit_code);
      EXPECT_TRUE(contains(texts, L"个原有数据文件！"));
      EXPECT_FALSE(contains(texts, restore_failed_sentence));
      EXPECT_FALSE(contains(texts, entry_failed_words));
    } else {
      const program_run run = run_silently();
      EXPECT_EQ(0u, run.exit_code);
      EXPECT_TRUE(run.boxes.empty());
    }
    expect_users_files_back(files);
    EXPECT_FALSE(file_exists(pending_mark));
  }
}

// The installation directory is writable at low integrity: a planted backup of 20,000
// entries under the backup list's names, each with a wrong digest, brings one box that
// tells of them all, and the installation ends.
TEST(PlantedBackup, ThousandsOfBadEntriesBringOneBox) {
  start_clean();
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  ASSERT_TRUE(write_file(windows_path_file(), dir));
  const char* names[] = {"yingdwdw.txt", "yingzdym.yzh", "yzwbpy.txt", "userck.txt"};
  for (const char* name : names) ASSERT_TRUE(write_file(dir + name, std::string("planted ") + name));
  std::vector<std::string> paths;
  for (const char* name : names) paths.push_back(dir + name);
  std::string archive = make_test_archive(dir + "planted.yzz", paths);
  ASSERT_FALSE(archive.empty());
  for (unsigned i = 0; i < 4; ++i) ASSERT_TRUE(spoil_entry_digest(archive, i));
  const std::string entries = archive.substr(10);
  std::string planted = archive.substr(0, 10);
  for (int i = 0; i < 5000; ++i) planted += entries;
  const unsigned count = 20000, total = static_cast<unsigned>(planted.size());
  for (int b = 0; b < 4; ++b) {
    planted[2 + b] = static_cast<char>(total >> (8 * b));
    planted[6 + b] = static_cast<char>(count >> (8 * b));
  }
  ASSERT_TRUE(write_file(backup, planted));
  ASSERT_TRUE(write_file(pending_mark, "yingback.yzz\r\n"));

  const program_run run = run_silently();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(1603u, run.exit_code);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_NE(std::wstring::npos, run.boxes[0].text.find(L"yingdwdw.txt...."));
  EXPECT_NE(std::wstring::npos, run.boxes[0].text.find(restore_failed_sentence));
  // The installation itself went through.
  EXPECT_TRUE(file_exists(dir + "yingzu4.ime"));
}
