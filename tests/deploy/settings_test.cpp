// The product's first settings: the 200-byte record, the installation stamp, the key
// lookup of the settings files and the website field filled from the stored settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "archive/archive_writer.h"
#include "core/installer_state.h"
#include "deploy/key_value.h"
#include "deploy/net_settings.h"
#include "deploy/settings_record.h"
#include "tests/deploy/test_files.h"

namespace {

const std::string dir = "C:\\settings\\";
const std::string record_path = dir + "yzszsj43.yzh";

class Settings : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(dir.c_str(), nullptr);
    ASSERT_TRUE(is_directory(dir));
    DeleteFileA(record_path.c_str());
    std::strcpy(state.install_dir, dir.c_str());
    state.data_state = no_backup;
    state.edition = 1;
    state.oem_code_page = 936;
    state.status_window_mode = 1;
  }
};

// The record as its non-zero bytes; every other byte must be 0.
using record_bytes = std::map<int, int>;

bytes record_of(const record_bytes& non_zero, int fill = 0) {
  bytes record(200, static_cast<unsigned char>(fill));
  for (const auto& [offset, value] : non_zero) record[offset] = static_cast<unsigned char>(value);
  return record;
}

// The built-in record: all 0 but byte 8 and the ones.
const record_bytes default_record = {{8, 0x36}, {9, 1},  {10, 1}, {12, 1}, {15, 1},
                                     {19, 1},   {22, 1}, {24, 1}, {36, 1}, {41, 1},
                                     {43, 1},   {54, 1}, {58, 1}};

const record_bytes pinyin_936_mode_1 = {{8, 0x36}, {80, 10}, {1, 1},  {9, 1},  {10, 1},
                                        {12, 1},   {15, 1},  {19, 1}, {24, 1}, {25, 1},
                                        {41, 1},   {43, 1},  {58, 1}, {75, 1}};

record_bytes with(record_bytes base, const record_bytes& changes) {
  for (const auto& [offset, value] : changes) {
    if (value == 0)
      base.erase(offset);
    else
      base[offset] = value;
  }
  return base;
}

TEST_F(Settings, RecordFromTheBuiltInDefault) {
  struct record_case {
    const char* title;
    int edition;
    unsigned code_page;
    int mode;
    record_bytes expected;
  } cases[] = {
      {"Pinyin, 936, two-line window", 1, 936, 1, pinyin_936_mode_1},
      {"single-line window", 1, 936, 2, with(pinyin_936_mode_1, {{0, 1}})},
      // The product numbers the two windows 4 and the Windows-style window 3.
      {"two windows", 1, 936, 3, with(pinyin_936_mode_1, {{0, 4}, {21, 1}})},
      {"Windows-style window", 1, 936, 4, with(pinyin_936_mode_1, {{0, 3}, {21, 1}})},
      {"a mode the dialog never gives", 1, 936, 7, pinyin_936_mode_1},
      {"traditional Chinese: byte 15 is 1 anyway", 1, 950, 1, pinyin_936_mode_1},
      {"Wubi (the silent mode's edition)", 0, 936, 2,
       with(default_record, {{0, 1}, {1, 1}, {54, 0}})},
  };
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.title);
    DeleteFileA(record_path.c_str());
    state.edition = c.edition;
    state.oem_code_page = c.code_page;
    state.status_window_mode = c.mode;
    write_settings_record();
    EXPECT_EQ(record_of(c.expected), read_bytes_or_empty(record_path));
  }
}

TEST_F(Settings, RecordKeepsTheBytesTheTableDoesNotName) {
  // A record of the product's own, every byte 0xAA.
  struct record_case {
    const char* title;
    int edition;
    unsigned code_page;
    record_bytes changed;  // bytes that differ from 0xAA afterwards
  } cases[] = {
      {"Wubi, 936: byte 15 keeps its value",
       2,
       936,
       {{0, 0}, {1, 1}, {21, 0}, {36, 1}, {43, 1}, {54, 0}, {62, 0}, {63, 0}}},
      {"Wubi, 950: byte 15 becomes 1",
       2,
       950,
       {{0, 0}, {1, 1}, {15, 1}, {21, 0}, {36, 1}, {43, 1}, {54, 0}, {62, 0}, {63, 0}}},
      // The Pinyin edition clears the runs 27 to 35 and 66 to 69 whole.
      {"Pinyin, 936",
       1,
       936,
       {{0, 0},  {1, 1},  {19, 1}, {21, 0}, {22, 0}, {25, 1}, {27, 0}, {28, 0}, {29, 0},
        {30, 0}, {31, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {42, 0}, {43, 1},
        {54, 0}, {62, 0}, {63, 0}, {66, 0}, {67, 0}, {68, 0}, {69, 0}, {75, 1}, {80, 10}}},
  };
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(write_bytes(record_path, bytes(200, 0xAA)));
    state.edition = c.edition;
    state.oem_code_page = c.code_page;
    write_settings_record();
    bytes expected(200, 0xAA);
    for (const auto& [offset, value] : c.changed)
      expected[offset] = static_cast<unsigned char>(value);
    EXPECT_EQ(expected, read_bytes_or_empty(record_path));
  }
}

TEST_F(Settings, ShortRecordReplacesOnlyTheDefaultsLeadingBytes) {
  ASSERT_TRUE(write_bytes(record_path, bytes(10, 0x77)));
  state.edition = 2;
  write_settings_record();
  // Wubi, 936, two-line window over the default whose first ten bytes the file replaced.
  bytes expected = record_of(with(default_record, {{54, 0}}));
  for (int i = 2; i < 10; ++i) expected[i] = 0x77;
  expected[1] = 1;
  EXPECT_EQ(expected, read_bytes_or_empty(record_path));
  EXPECT_EQ(200u, read_bytes_or_empty(record_path).size());
}

// The user keeps the old data: the record the backup holds comes back with the restore and
// is left alone; a backup without one (an earlier installation that had none) leaves the
// fresh record to be adjusted as on a first installation.
TEST_F(Settings, KeepingTheOldDataLeavesTheRecordToTheRestore) {
  const std::string earlier = "C:\\settings earlier\\";
  CreateDirectoryA(earlier.c_str(), nullptr);
  std::strcpy(state.previous_dir, earlier.c_str());
  const std::string archive = earlier + "yingback.yzz";
  // A record of the user's own, as little compressible as a real one: a backup of under
  // 100 bytes holds nothing the restore would bring back.
  bytes users(200);
  for (size_t i = 0; i < users.size(); ++i) users[i] = static_cast<unsigned char>(i * 37 + 11);
  for (bool holds_record : {true, false}) {
    SCOPED_TRACE(holds_record ? "the backup holds the record" : "the backup has no record");
    DeleteFileA(archive.c_str());
    const std::string saved = earlier + (holds_record ? "yzszsj43.yzh" : "yingdwdw.txt");
    ASSERT_TRUE(write_bytes(saved, users));
    ASSERT_TRUE(append_to_archive(archive.c_str(), saved.c_str()));
    // What the user declining the old data gives: the fresh record, adjusted.
    state.data_state = backup_made;
    ASSERT_TRUE(write_bytes(record_path, users));
    write_settings_record();
    const bytes adjusted = read_bytes_or_empty(record_path);
    ASSERT_NE(users, adjusted);

    state.data_state = keep_old_data;
    ASSERT_TRUE(write_bytes(record_path, users));
    write_settings_record();
    EXPECT_EQ(holds_record ? users : adjusted, read_bytes_or_empty(record_path));
  }
  state.previous_dir[0] = 0;
}

TEST(InstallStamp, SignedDecimalOfTheTickCount) {
  const std::pair<DWORD, const char*> cases[] = {
      {0, "0"},
      {123456, "123456"},
      {0x7FFFFFFF, "2147483647"},
      // 2^31 ms of uptime, about 24.9 days, and more: the count read as signed.
      {0x80000000u, "-2147483648"},
      {0xFFFFFFFFu, "-1"},
  };
  for (const auto& [ticks, text] : cases) {
    char out[16];
    EXPECT_EQ(static_cast<int>(std::strlen(text)), format_install_stamp(ticks, out));
    EXPECT_STREQ(text, out);
  }
}

TEST_F(Settings, InstallStampIsTheTickCountWithoutLineEnd) {
  const DWORD before = GetTickCount();
  write_install_stamp();
  const DWORD after = GetTickCount();
  const bytes stamp = read_bytes_or_empty(dir + "install.yzh");
  const std::string text(stamp.begin(), stamp.end());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(std::string::npos, text.find_first_not_of("-0123456789")) << text;
  const long long written = std::strtoll(text.c_str(), nullptr, 10);
  EXPECT_GE(written, static_cast<long long>(static_cast<int>(before)));
  EXPECT_LE(written, static_cast<long long>(static_cast<int>(after)));
}

std::string value_of(const std::string& text, const char* key, size_t* end = nullptr) {
  char value[key_value_capacity];
  std::memset(value, 'X', sizeof value);
  const size_t at =
      find_key_value(reinterpret_cast<const unsigned char*>(text.data()), text.size(), key, value);
  if (end) *end = at;
  return value;
}

TEST(FindKeyValue, Cases) {
  struct key_case {
    std::string text;
    const char* key;
    std::string value;
    size_t end;
  } cases[] = {
      {"X=1 YZNETURL1=a b", "YZNETURL1=", "a", 15},
      {"X=1 Y=2", "YZNETURL1=", "", 7},
      {"YZNETURL1=\r\nYZNETURL2=b", "YZNETURL1=", "", 10},
      {"AYZNETURL1=x", "YZNETURL1=", "x", 12},
      {"YZNETURL1=" + std::string(300, 'v'), "YZNETURL1=", std::string(250, 'v'), 260},
      {"YZNETURL1=first YZNETURL1=second", "YZNETURL1=", "first", 15},
      {"yznetURL1=lower", "YZNETURL1=", "", 15},
      // GBK bytes belong to the value; a zero byte ends it.
      {"K=网址\x01rest", "K=", "网址", 6},
      {std::string("K=ab\0cd", 7), "K=", "ab", 4},
      {"YZNETURL", "YZNETURL1=", "", 8},
      {"", "K=", "", 0},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    size_t end = 0;
    EXPECT_EQ(c.value, value_of(c.text, c.key, &end));
    EXPECT_EQ(c.end, end);
  }
}

// The website field of the window: an ANSI edit filled from yznetsj.dat.
class Prefill : public Settings {
 protected:
  void SetUp() override {
    Settings::SetUp();
    edit_ = CreateWindowExA(0, "EDIT", " ", WS_POPUP, 0, 0, 230, 20, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, edit_);
    DeleteFileA((dir + "yznetsj.dat").c_str());
  }
  void TearDown() override { DestroyWindow(edit_); }
  std::string field() const {
    char text[512] = {};
    GetWindowTextA(edit_, text, sizeof text);
    return text;
  }
  HWND edit_ = nullptr;
};

TEST_F(Prefill, FieldShowsTheStoredAddress) {
  struct prefill_case {
    const char* title;
    std::string file;  // empty: no file
    std::string field;
  } cases[] = {
      {"no settings yet", "", ""},
      {"the first key holds an address", "YZNETURL1=http://a.gov.cn/\r\nYZNETURL2=\r\n",
       "http://a.gov.cn/"},
      // What this installer writes: the user's address under the second key.
      {"the address typed at an earlier installation",
       "YZNETURL1=\r\nYZNETURL2=http://www.example.cn/\r\nYZNETTIME=1\r\n",
       "http://www.example.cn/"},
      {"the first key wins", "YZNETURL1=one\r\nYZNETURL2=two\r\n", "one"},
      {"a key past the first 1000 bytes is not read", std::string(1000, ' ') + "YZNETURL2=late\r\n",
       ""},
  };
  for (const prefill_case& c : cases) {
    SCOPED_TRACE(c.title);
    SetWindowTextA(edit_, "left over");
    if (c.file.empty())
      DeleteFileA((dir + "yznetsj.dat").c_str());
    else
      ASSERT_TRUE(write_bytes(dir + "yznetsj.dat", bytes(c.file.begin(), c.file.end())));
    prefill_website_address(edit_);
    EXPECT_EQ(c.field, field());
    EXPECT_EQ(c.field, std::string(state.website_address));
  }
}

TEST_F(Prefill, AddressSurvivesAWriteAndAPrefill) {
  std::strcpy(state.website_address, "http://www.yz.gov.cn/");
  write_net_settings();
  state.website_address[0] = 0;
  prefill_website_address(edit_);
  EXPECT_EQ("http://www.yz.gov.cn/", field());
}

}  // namespace
