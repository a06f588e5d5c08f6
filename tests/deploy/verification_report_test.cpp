// The last look at an installation: the counts, the probes and the report box, on real
// directories of the prefix.
#include "deploy/verification_report.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/installer_state.h"
#include "tests/deploy/test_files.h"
#include "tests/harness/message_boxes.h"

namespace {

const std::string dir = "C:\\report dir\\";

// Empties a directory whose path ends in a backslash, depth first; each entry is made plain so a
// read-only one can still be removed, and failures are ignored.
void clear_directory(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + name;
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        clear_directory(child + "\\");
        RemoveDirectoryA(child.c_str());
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
}

// Twenty bytes is the size ProbeResults shows probe_file accepting as success, so files written
// with it pass their check, while 19 bytes does not.
bytes twenty_bytes() { return bytes(20, 'w'); }

// A complete installation: the libraries, the module and fillers up to `files` files.
void make_installation(int files) {
  // These three are checked in this order and reported as FR1, FR2 and FR3, as the cases that
  // delete or shorten each one show.
  const char* needed[] = {"yingcyzk.yzh", "yingpyck.yzh", "yingzu4.ime"};
  for (const char* name : needed) ASSERT_TRUE(write_bytes(dir + name, twenty_bytes()));
  // Fillers start at 3 so the total equals files, and their extensions cycle txt, yzh, bmp by i %
  // 3: make_installation(74) writes file03.txt up to file73.yzh.
  for (int i = 3; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%02d.%s", i,
                  i % 3 == 0   ? "txt"
                  : i % 3 == 1 ? "yzh"
                               : "bmp");
    ASSERT_TRUE(write_bytes(dir + name, bytes(5, 'f')));
  }
}

std::string report_text(const std::string& diagnosis, const std::string& codes) {
  return "智能映舟汉字输入系统7.9版安装情况报告。\r\n\r\n安装出现错误！错误为：" + diagnosis +
         "\r\n\r\n请到主页http://www.yingzu.com/重新下载安装！并解除杀毒软件对安装过程的拦截！"
         "\r\n\r\n" +
         codes;
}

class Report : public testing::Test {
 protected:
  void SetUp() override {
    // A case of PathCannotBeFound may stop before it resets the hidden or system mark, so the
    // directory is made plain again before reuse; CreateDirectoryA just fails when it exists.
    SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
    CreateDirectoryA(dir.c_str(), nullptr);
    clear_directory(dir);
    std::strcpy(state.install_dir, dir.c_str());
    // A fixed current directory lets the first test see it unchanged, and shows that probe_file
    // finds names through state.install_dir rather than the current directory.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  }
  void TearDown() override { SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL); }

  // Runs the report; the boxes it showed.
  std::vector<seen_box> run(int* result) {
    box_recorder boxes;
    *result = verification_report();
    return boxes.boxes();
  }
};

// 74 files, the three required ones among them, is the smallest set that passes, since 73 is
// reported as incomplete; here no box appears and the result is 0.
TEST_F(Report, CompleteInstallationShowsNothing) {
  make_installation(74);
  int result = -1;
  EXPECT_TRUE(run(&result).empty());
  EXPECT_EQ(0, result);
  // The look into the directories leaves the current directory where it was.
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, cwd);
  EXPECT_STREQ("C:\\", cwd);
}

// Each case starts from an empty directory and expects one OK-only box and result 1; the codes
// list each check passed up to the failing one: path score, F with the file count, then one FR
// entry per required file.
TEST_F(Report, FirstFailingCheckIsReported) {
  struct report_case {
    const char* title;
    void (*prepare)();
    std::string diagnosis;
    std::string codes;
  } cases[] = {
      {"73 files", [] { make_installation(73); }, "文件不完整！", "path--" + dir + "--14;F--73;"},
      {"a subdirectory is not counted",
       [] {
         make_installation(73);
         CreateDirectoryA((dir + "filer").c_str(), nullptr);
       },
       "文件不完整！", "path--" + dir + "--14;F--73;"},
      {"no Wubi library; the Pinyin one is missing too, only the first is told",
       [] {
         // 76 files less two deleted leaves 74, enough for the count; FR1--2 is
         // ERROR_FILE_NOT_FOUND and the report stops there, with no FR2.
         make_installation(76);
         DeleteFileA((dir + "yingcyzk.yzh").c_str());
         DeleteFileA((dir + "yingpyck.yzh").c_str());
       },
       "无五笔词库文件！", "path--" + dir + "--14;F--74;FR1--2;"},
      {"the Wubi library's .bak serves",
       [] {
         make_installation(76);
         DeleteFileA((dir + "yingcyzk.yzh").c_str());
         // The .bak brings the count to 75 and lets FR1 pass with 1400, so the failure moves on to
         // FR2.
         write_bytes(dir + "yingcyzk.bak", twenty_bytes());
         DeleteFileA((dir + "yingpyck.yzh").c_str());
       },
       "无拼音词库文件！", "path--" + dir + "--14;F--75;FR1--1400;FR2--2;"},
      {"a 19-byte module",
       [] {
         make_installation(74);
         // 19 * 256 is 0x1300, the short-file probe result as ProbeResults has it, which the codes
         // show as 1300.
         write_bytes(dir + "yingzu4.ime", bytes(19, 'm'));
       },
       "缺少文件！", "path--" + dir + "--14;F--74;FR1--1400;FR2--1400;FR3--1300;"},
  };
  for (const report_case& c : cases) {
    SCOPED_TRACE(c.title);
    clear_directory(dir);
    c.prepare();
    int result = -1;
    const std::vector<seen_box> boxes = run(&result);
    EXPECT_EQ(1, result);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(as_ansi_box_text(report_text(c.diagnosis, c.codes)), boxes[0].text);
    EXPECT_EQ(as_ansi_box_text("智能映舟"), boxes[0].caption);
    EXPECT_TRUE(boxes[0].has_ok);
    EXPECT_FALSE(boxes[0].has_cancel || boxes[0].has_yes);
  }
}

TEST_F(Report, PathCannotBeFound) {
  struct path_case {
    const char* title;
    std::string install_dir;
    DWORD attributes;  // of the report directory
    int score;
  } cases[] = {
      {"no such directory", "C:\\no such dir\\", FILE_ATTRIBUTE_NORMAL, 0},
      {"hidden", dir, FILE_ATTRIBUTE_HIDDEN, 11},
      // Wine keeps no read-only mark on a directory; a system directory scores the same.
      {"system", dir, FILE_ATTRIBUTE_SYSTEM, 11},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.title);
    clear_directory(dir);
    // 80 files keep every later check passing, so only the path check fails and the codes stop
    // after the path score, with no F or FR entries.
    make_installation(80);
    SetFileAttributesA(dir.c_str(), c.attributes);
    std::strcpy(state.install_dir, c.install_dir.c_str());
    EXPECT_EQ(c.score, count_installed_files().dir_score);
    int result = -1;
    const std::vector<seen_box> boxes = run(&result);
    EXPECT_EQ(1, result);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(
        as_ansi_box_text(report_text(
            "检测不到安装路径！", "path--" + c.install_dir + "--" + std::to_string(c.score) + ";")),
        boxes[0].text);
    SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(Report, CountsByNameInAnyCase) {
  for (const char* name :
       {"NOTES.TXT", "a.txt.old", "b.yzh", "C.YZH", "both.yzh.txt", "plain", "d.bmp"})
    ASSERT_TRUE(write_bytes(dir + name, bytes(1, 'x')));
  CreateDirectoryA((dir + "sub.txt").c_str(), nullptr);
  // Drops the final backslash; the check after the count shows count_installed_files puts it back,
  // and the score stays 14.
  state.install_dir[std::strlen(state.install_dir) - 1] = 0;  // no final backslash
  const installed_file_counts counts = count_installed_files();
  EXPECT_STREQ(dir.c_str(), state.install_dir);
  EXPECT_EQ(14, counts.dir_score);
  EXPECT_EQ(3, counts.txt_count);
  EXPECT_EQ(2, counts.yzh_count);
  EXPECT_EQ(2, counts.other_count);
}

TEST_F(Report, ProbeResults) {
  ASSERT_TRUE(write_bytes(dir + "twenty.bin", twenty_bytes()));
  ASSERT_TRUE(write_bytes(dir + "more.bin", bytes(500, 'm')));
  ASSERT_TRUE(write_bytes(dir + "short.bin", bytes(7, 's')));
  ASSERT_TRUE(write_bytes(dir + "empty.bin", bytes()));
  unsigned char scratch[20];
  // The names are relative while the current directory is C:\, yet the files are found in the
  // install directory; all calls share one 20-byte scratch.
  EXPECT_EQ(probe_success, probe_file("twenty.bin", scratch));
  EXPECT_EQ(0x1400u, probe_file("more.bin", scratch));
  // A file shorter than 20 bytes yields its length times 256, here 1792, and an empty one 0, while
  // the 500-byte file gives 0x1400 and not success.
  EXPECT_EQ(7u * 256, probe_file("short.bin", scratch));
  EXPECT_EQ(0u, probe_file("empty.bin", scratch));
  EXPECT_EQ(static_cast<unsigned>(ERROR_FILE_NOT_FOUND), probe_file("missing.bin", scratch));
}

}  // namespace
