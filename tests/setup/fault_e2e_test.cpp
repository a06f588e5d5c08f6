// setup.exe as users meet it when things go wrong: a disk that fills up, a damaged or
// cut-off payload, files held by other programs, path files that name nothing real. Each
// run is the real program in the prefix; what counts is the exit code, the boxes, and
// that nothing of the user's is lost and nothing lands where it does not belong.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_walk.h"
#include "tests/deploy/test_files.h"
#include "tests/setup/install_check.h"
#include "tests/setup/setup_test_support.h"

namespace {

constexpr DWORD install_failed = 1603;
const char damaged_dir[] = "C:\\damaged\\";

void start_clean() {
  wait_for_companion();
  remove_tree("C:\\Program Files\\yingzu");
  DeleteFileA(windows_path_file().c_str());
  DeleteFileA("C:\\yingzu\\yingpath.yzh");
}

// A copy of setup.exe in C:\damaged whose payload resource the test changes.
std::string setup_copy() {
  CreateDirectoryA(damaged_dir, nullptr);
  const std::string copy = std::string(damaged_dir) + "setup.exe";
  const std::wstring bin = test_bin_dir();
  CopyFileW((bin + L"setup.exe").c_str(), std::wstring(copy.begin(), copy.end()).c_str(), FALSE);
  return copy;
}

// Replaces the payload resource; with nothing, the program keeps no resource at all.
bool replace_payload(const std::string& exe, const std::string* bytes) {
  HANDLE update = BeginUpdateResourceA(exe.c_str(), bytes == nullptr);
  if (!update) return false;
  if (!bytes) return EndUpdateResourceA(update, FALSE) != 0;
  const WORD zh_cn = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  void* data = bytes ? const_cast<char*>(bytes->data()) : nullptr;
  const DWORD size = bytes ? static_cast<DWORD>(bytes->size()) : 0;
  if (!UpdateResourceA(update, "YZZ", "RUZAVAR", zh_cn, data, size)) {
    EndUpdateResourceA(update, TRUE);
    return false;
  }
  return EndUpdateResourceA(update, FALSE) != 0;
}

// Where each entry of the payload begins, by name.
struct entry_place {
  std::string name;
  size_t header;  // offset of its "YF"
  size_t data;    // offset of its zlib stream
  size_t csize;
};
std::vector<entry_place> entry_places(const std::string& payload) {
  std::vector<entry_place> places;
  archive_walk walk;
  const byte_span span{reinterpret_cast<const unsigned char*>(payload.data()), payload.size()};
  if (!begin_walk(span, &walk)) return places;
  archive_entry entry;
  size_t at = walk.offset;
  while (next_entry(&walk, &entry) == entry_status::ok) {
    char name[17];
    copy_entry_name(entry, name, sizeof name);
    places.push_back({name, at, static_cast<size_t>(entry.data.data - span.data), entry.csize});
    at = walk.offset;
  }
  return places;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names = directory_names(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The setup's GBK messages as the ANSI box shows them under this system's code page.
std::wstring unpack_failure_text(const std::string& entry) {
  return as_ansi_box_text("没有成功解压复制" + entry + "文件！请重新下载安装。");
}

// The boxes of setup.exe itself: what the 64-bit companion it starts says is left out.
std::vector<seen_box> setup_boxes(const std::vector<seen_box>& boxes) {
  std::vector<seen_box> own;
  for (const seen_box& box : boxes)
    if (box.text != companion_success_text) own.push_back(box);
  return own;
}

bool box_with_text(const std::vector<seen_box>& boxes, const std::wstring& text) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const seen_box& b) { return b.text == text; });
}

std::string boxes_text(const std::vector<seen_box>& boxes) {
  std::string all;
  for (const seen_box& b : boxes) {
    char text[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, b.text.c_str(), -1, text, sizeof text - 1, nullptr, nullptr);
    all += std::string("[") + text + "] ";
  }
  return all;
}

bool any_box_containing(const std::vector<seen_box>& boxes, const std::wstring& part) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const seen_box& b) { return b.text.find(part) != std::wstring::npos; });
}

const std::wstring incomplete_text =
    as_ansi_box_text("文件解压不完整，请到智能映舟网站http://www.yingzu.com/重新下载安装。");

}  // namespace

// Bytes flipped inside the payload of setup.exe, once in an entry's header, once in its
// compressed data, once in its digest: the entry is named, the rest goes on as far as the
// archive can still be read, nothing lands outside the installation, and the silent mode
// does not report success.
TEST(Faults, DamagedPayloadIsNamedAndNeverReportedAsInstalled) {
  const std::string payload = test_payload();
  const std::vector<entry_place> places = entry_places(payload);
  ASSERT_GT(places.size(), 40u);
  const entry_place& target = places[23];
  struct damage_case {
    const char* title;
    size_t offset;
    bool later_entries_unpacked;
  } cases[] = {
      // The length's highest byte: the entry reaches past the end, the walk stops there.
      {"header", target.header + 55, false},
      {"compressed data", target.data + target.csize / 2, true},
      {"digest", target.header + 18 + 5, true},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.title);
    start_clean();
    std::string damaged = payload;
    damaged[c.offset] = static_cast<char>(damaged[c.offset] ^ 0x5A);
    const std::string exe = setup_copy();
    ASSERT_TRUE(replace_payload(exe, &damaged));
    const std::vector<std::string> root_before = names_in("C:\\");
    const std::vector<std::string> programs_before = names_in("C:\\Program Files");

    const program_run run = run_program(std::wstring(exe.begin(), exe.end()), L"kdczxumd27");
    wait_for_companion();
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(install_failed, run.exit_code);
    EXPECT_TRUE(box_with_text(run.boxes, unpack_failure_text(target.name)))
        << target.name << ": " << boxes_text(run.boxes);
    EXPECT_TRUE(box_with_text(run.boxes, incomplete_text));
    const std::string dir = installed_dir;
    EXPECT_FALSE(file_exists(dir + target.name)) << "the damaged entry is not written";
    EXPECT_TRUE(file_exists(dir + places[5].name)) << "entries before it are";
    EXPECT_EQ(c.later_entries_unpacked, file_exists(dir + places[30].name));
    // Nothing beside the installation directory; the drive's path file stands in its
    // "yingzu" folder, which the rights probe makes.
    std::vector<std::string> programs_expected = programs_before;
    programs_expected.push_back("yingzu");
    std::sort(programs_expected.begin(), programs_expected.end());
    EXPECT_EQ(programs_expected, names_in("C:\\Program Files"));
    std::vector<std::string> root_expected = root_before;
    if (expected_system.major >= 6 &&
        std::find(root_expected.begin(), root_expected.end(), "yingzu") == root_expected.end())
      root_expected.push_back("yingzu");
    std::sort(root_expected.begin(), root_expected.end());
    EXPECT_EQ(root_expected, names_in("C:\\"));
  }
}

// The payload resource missing, or cut to a few bytes: the silent mode does nothing and
// fails; the window tells the user on the path page and installs nothing.
TEST(Faults, MissingOrCutPayloadInstallsNothing) {
  const std::string cut = test_payload().substr(0, 7);
  for (const std::string* bytes : {static_cast<const std::string*>(nullptr), &cut}) {
    SCOPED_TRACE(bytes ? "cut to 7 bytes" : "missing");
    start_clean();
    const std::string exe = setup_copy();
    ASSERT_TRUE(replace_payload(exe, bytes));
    ASSERT_EQ(bytes ? cut : std::string(), payload_of(std::wstring(exe.begin(), exe.end())));
    const program_run run = run_program(std::wstring(exe.begin(), exe.end()), L"kdczxumd27");
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(install_failed, run.exit_code);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_FALSE(directory_exists("C:\\Program Files\\yingzu"));
  }
}

// The user's files held open, without sharing, by another program (this test) while the
// silent upgrade runs: they cannot be replaced; the setup says which, fails, and the
// user's bytes are all still there.
TEST(Faults, FilesHeldByAnotherProgramStayAsTheyWere) {
  start_clean();
  const std::string dir = installed_dir;
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  ASSERT_TRUE(write_file(windows_path_file(), dir));
  const std::vector<std::pair<std::string, std::string>> held_files = {
      {dir + "yingcyzk.bak", "the user's Wubi word library"},
      {dir + "yingpyck.dat", "the user's Pinyin word library"},
      {dir + "yzszsj43.yzh", std::string(200, '\x05')},
      {system_dir_path() + "\\yingdel.exe", "an earlier uninstaller"},
  };
  std::vector<HANDLE> handles;
  for (const auto& [path, content] : held_files) {
    ASSERT_TRUE(write_file(path, content)) << path;
    handles.push_back(
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(INVALID_HANDLE_VALUE, handles.back()) << path;
  }
  const program_run run = run_program(L"setup.exe", L"kdczxumd27");
  const std::vector<seen_box> companion = wait_for_companion();
  for (HANDLE h : handles) CloseHandle(h);

  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(install_failed, run.exit_code);
  EXPECT_TRUE(box_with_text(run.boxes, unpack_failure_text("yingcyzk.bak")));
  EXPECT_TRUE(box_with_text(run.boxes, unpack_failure_text("yzszsj43.yzh")));
  EXPECT_TRUE(
      any_box_containing(run.boxes, as_ansi_box_text("yingdel.exe文件，请退出安装程序并手动删除")));
  for (const auto& [path, content] : held_files) EXPECT_EQ(content, read_file(path)) << path;
  // Everything else arrived.
  EXPECT_TRUE(file_exists(dir + "yingzu4.ime"));
  EXPECT_TRUE(file_exists(dir + "yingdwdw.txt"));
}

// The path file of the Windows directory names no earlier installation: nothing is
// written where it points, no crash, and the installation goes to the default directory.
TEST(Faults, PathFileThatNamesNothingRealTouchesNothing) {
  const std::string long_path = "C:\\" + std::string(194, 'p') + "\\";
  const std::string garbage("\x01\xFF\\..\\\x80\x00\x7F:*?", 12);
  struct path_case {
    const char* title;
    std::string content;
  } cases[] = {
      {"garbage", garbage},
      {"a path of 199 bytes", long_path},
      {"a drive that does not exist", "Q:\\yingzu\\"},
      {"an empty file", ""},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.title);
    start_clean();
    ASSERT_TRUE(write_file(windows_path_file(), c.content));
    const std::vector<std::string> root_before = names_in("C:\\");
    const program_run run = run_program(L"setup.exe", L"kdczxumd27");
    wait_for_companion();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(0u, run.exit_code);
    EXPECT_TRUE(setup_boxes(run.boxes).empty()) << boxes_text(run.boxes);
    EXPECT_TRUE(file_exists(std::string(installed_dir) + "yingzu4.ime"));
    EXPECT_FALSE(file_exists(std::string(installed_dir) + "yingback.yzz"));
    std::vector<std::string> root_after = names_in("C:\\");
    // The drive's own copy of the path file is the only thing new at the root.
    root_after.erase(std::remove(root_after.begin(), root_after.end(), "yingzu"), root_after.end());
    std::vector<std::string> expected = root_before;
    expected.erase(std::remove(expected.begin(), expected.end(), "yingzu"), expected.end());
    EXPECT_EQ(expected, root_after);
  }
}

// The installation directory on a small disk that fills up while the payload is unpacked
// (a tmpfs the harness mounts on C:\Program Files\yingzu for this run alone), over an
// earlier installation with the user's own files.
TEST(FullDisk, FailsAndLosesNothingOfTheUsers) {
  const std::string dir = installed_dir;
  ULARGE_INTEGER free_bytes, total_bytes;
  ASSERT_TRUE(GetDiskFreeSpaceExA(dir.c_str(), &free_bytes, &total_bytes, nullptr));
  ASSERT_LT(total_bytes.QuadPart, 1u << 20) << "the installation directory is not the small disk";
  wait_for_companion();
  ASSERT_TRUE(write_file(windows_path_file(), dir));
  const std::vector<std::pair<std::string, std::string>> users = {
      {"yingdwdw.txt", "我的短语\r\n"},
      {"yingzdym.yzh", std::string(3000, 'z')},
      {"yzszsj43.yzh", std::string(200, '\x09')},
  };
  for (const auto& [name, content] : users) ASSERT_TRUE(write_file(dir + name, content));

  const program_run run = run_program(L"setup.exe", L"kdczxumd27", {}, 240000);
  wait_for_companion();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(install_failed, run.exit_code);
  EXPECT_TRUE(box_with_text(run.boxes, incomplete_text));
  EXPECT_FALSE(any_box_containing(setup_boxes(run.boxes), as_ansi_box_text("成功恢复")))
      << "no success is reported";
  // Each of the user's files is as it was, or kept in the backup archive.
  const std::string backup = read_file(dir + "yingback.yzz");
  std::vector<unsigned char> work(2097152);
  for (const auto& [name, content] : users) {
    if (read_file(dir + name) == content) continue;
    const size_t n = extract_entry_length(
        byte_span{reinterpret_cast<const unsigned char*>(backup.data()), backup.size()},
        name.c_str(), mutable_byte_span{work.data(), work.size()});
    EXPECT_EQ(content, std::string(reinterpret_cast<const char*>(work.data()) + 100, n)) << name;
  }
}
