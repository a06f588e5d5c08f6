// verify_archive: installed files against an archive, with the exclusion text and the
// legacy size rule, and a report that never overflows its buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "tests/archive/test_support.h"

namespace {

// The closing line every failing report ends with. The tables compare reports byte for byte, so
// its line ending counts, and its size sets the least report room checked further down.
const std::string shortfall = "有文件没有成功解压，请重新下载安装！\r\n";

// One table row: the archive bytes, the files written under the install directory before the call,
// the exclusion text handed over as it is (nullptr included), the expected return value and the
// expected report.
struct verify_case {
  const char* title;
  std::string archive;
  std::vector<std::pair<std::string, std::string>> installed;
  const char* exclusions;
  // Expected return value, a count of entries that passed. Excluded entries count too, so the row
  // with only a.txt installed beside an excluded entry expects 2.
  int passed;
  std::string report;
};

std::vector<verify_case> verify_cases() {
  const entry_fixture a{"a.txt", "alpha"}, b{"b.txt", "beta"};
  const entry_fixture viva{"vivadidu.exe", "MZ manager"};
  // Names separated by spaces, with a trailing space. Any entry named here passes whether its file
  // is missing or different.
  static const char payload_exclusions[] =
      "ying320.ime ying321.ime ying640.ime ying641.ime yzszsj43.yzh setupw64.exe "
      "yingcyzk.bak vivadidu.exe yinglum6.exe ";
  entry_fixture bad_tag = b;
  // An entry tag other than the "YF" the writer puts down. The reader stops at it, so the row
  // expects a.txt counted, no name for the bad entry and only the closing line.
  bad_tag.tag = "YG";
  entry_fixture legacy_big{"big.bin", std::string(3000, 'q')};
  // The legacy rule compares sizes only: a file passes when it holds at least as many bytes as the
  // entry's compressed stream, whatever those bytes are. The two rows below use big_csize and
  // big_csize - 1 bytes of 'x' to pin that boundary.
  const uint32_t big_csize = static_cast<uint32_t>(zlib_stream(legacy_big.content).size());
  entry_fixture c_long{"c.txt", "gamma"};
  // Claims 1000 stream bytes, more than the archive holds after it. The entry fails and is named,
  // and b.txt behind it is never checked, so the count stays 1 and b.txt is absent from the
  // report.
  c_long.csize = 1000;
  // extract_archive writes the word library compacted; "人" is dropped, the trailer added.
  const std::string words = "中国; 人; abc; 北京; ";
  const std::string compacted = std::string("中国; ; ; 北京; ") + "YING" +
                                std::string("\xB5\x07\0\0\x02\0\0\0", 8);
  const entry_fixture word_library{"yingcyzk.bak", words};
  // The ../a.txt row fails even though the name is excluded and a matching a.txt sits one level
  // up. The three-byte header yields only the closing line. yingcyzk.bak passes with either its
  // saved text or its compacted form, but not with the compacted form of other words. yingpyck.bak
  // is taken only as saved.
  return {
      {"count 0", current_archive({}), {}, "", 0, ""},
      {"all intact", current_archive({a, b}), {{"a.txt", "alpha"}, {"b.txt", "beta"}}, "", 2, ""},
      {"one differs",
       current_archive({a, b}),
       {{"a.txt", "alpha"}, {"b.txt", "BETA"}},
       "",
       1,
       "b.txt...." + shortfall},
      {"missing files", current_archive({a, b}), {}, "", 0, "a.txt....b.txt...." + shortfall},
      {"excluded entry passes though missing",
       current_archive({a, viva}),
       {{"a.txt", "alpha"}},
       payload_exclusions,
       2,
       ""},
      {"excluded entry passes though different",
       current_archive({viva}),
       {{"vivadidu.exe", "another build"}},
       payload_exclusions,
       1,
       ""},
      {"null exclusions exclude nothing",
       current_archive({viva}),
       {},
       nullptr,
       0,
       "vivadidu.exe...." + shortfall},
      {"legacy: at least csize bytes pass",
       legacy_archive({legacy_big}),
       {{"big.bin", std::string(big_csize, 'x')}},
       "",
       1,
       ""},
      {"legacy: fewer than csize bytes fail",
       legacy_archive({legacy_big}),
       {{"big.bin", std::string(big_csize - 1, 'x')}},
       "",
       0,
       "big.bin...." + shortfall},
      {"legacy ignores exclusions",
       legacy_archive({legacy_big}),
       {},
       "big.bin",
       0,
       "big.bin...." + shortfall},
      {"bad tag: shortfall line without names",
       archive_bytes('0', 2, current_entry(a) + current_entry(bad_tag)),
       {{"a.txt", "alpha"}},
       "",
       1,
       shortfall},
      {"entry past the end fails and stops",
       archive_bytes('0', 3, current_entry(a) + current_entry(c_long) + current_entry(b)),
       {{"a.txt", "alpha"}, {"c.txt", "gamma"}, {"b.txt", "beta"}},
       "",
       1,
       "c.txt...." + shortfall},
      {"hostile name never passes",
       current_archive({{"../a.txt", "alpha"}}),
       {},
       "../a.txt",
       0,
       "../a.txt...." + shortfall},
      {"header too short", "Y0\x05", {}, "", 0, shortfall},
      {"word library: its compacted form is intact",
       current_archive({word_library}),
       {{"yingcyzk.bak", compacted}},
       "",
       1,
       ""},
      {"word library: the saved form itself is intact",
       current_archive({word_library}),
       {{"yingcyzk.bak", words}},
       "",
       1,
       ""},
      {"word library: the compacted form of other words is not",
       current_archive({word_library}),
       {{"yingcyzk.bak", std::string("中国; ; ; 上海; ") + compacted.substr(compacted.size() - 12)}},
       "",
       0,
       "yingcyzk.bak...." + shortfall},
      {"only the word library is taken in compacted form",
       current_archive({{"yingpyck.bak", words}}),
       {{"yingpyck.bak", compacted}},
       "",
       0,
       "yingpyck.bak...." + shortfall},
  };
}

TEST(VerifyArchive, Cases) {
  for (const verify_case& test : verify_cases()) {
    SCOPED_TRACE(test.title);
    // A fresh directory per row, so files written for one row cannot make another row pass.
    temp_dir root;
    // Ends in the separator because the files below are written as dir plus name, and the
    // directory goes to verify_archive in that same form.
    const std::string dir = root / "install" + test_separator;
    ASSERT_TRUE(make_dir(root / "install"));
    // What a hostile name would point at, were it joined.
    write_file(root / "a.txt", "alpha");
    for (const auto& [name, content] : test.installed) write_file(dir + name, content);
    char report[4096];
    // Filled with 'X' so that a clean pass must itself write the terminator; an untouched buffer
    // would not equal the empty expected report.
    std::memset(report, 'X', sizeof report);
    EXPECT_EQ(test.passed, verify_archive(span_of(test.archive), dir.c_str(), report, sizeof report,
                                          test.exclusions));
    EXPECT_EQ(test.report, std::string(report));
  }
}

// Failing names that do not fit are left out, the closing line always fits when the
// buffer can hold it, and nothing is written past the buffer.
TEST(VerifyArchive, ReportStaysInsideItsBuffer) {
  std::vector<entry_fixture> entries;
  // Fifty entries and no installed files, so every entry fails. file0.txt to file9.txt, each with
  // its four dots, take 13 bytes.
  for (int i = 0; i < 50; ++i) entries.push_back({"file" + std::to_string(i) + ".txt", "x"});
  const std::string archive = current_archive(entries);
  temp_dir dir;
  // Capacities on both sides of the closing line: none, a lone terminator, too little for the
  // line, the line without its terminator, the line with it, and line plus terminator one byte
  // short of a 13-byte name.
  for (const size_t capacity : {size_t(0), size_t(1), size_t(20), shortfall.size(),
                                shortfall.size() + 1, shortfall.size() + 13, size_t(100)}) {
    SCOPED_TRACE(capacity);
    // Sixteen guard bytes past the stated capacity catch any write beyond it.
    std::vector<char> report(capacity + 16, 'X');
    EXPECT_EQ(0, verify_archive(span_of(archive), dir.path().c_str(), report.data(), capacity, ""));
    for (size_t i = capacity; i < report.size(); ++i) ASSERT_EQ('X', report[i]) << i;
    // With no room there is not even a terminator to read.
    if (capacity == 0) continue;
    const std::string text(report.data());
    // Being shorter than the capacity shows the terminator fits inside it.
    EXPECT_LT(text.size(), capacity);
    // The line is required only when it and its terminator both fit. At exactly the line's size
    // the check stops at the bounds above.
    if (capacity > shortfall.size()) {
      ASSERT_GE(text.size(), shortfall.size());
      EXPECT_EQ(shortfall, text.substr(text.size() - shortfall.size()));
    }
  }
  // Room for exactly one "fileN.txt...." (13 bytes) besides the line and the terminator.
  std::vector<char> report(shortfall.size() + 14);
  verify_archive(span_of(archive), dir.path().c_str(), report.data(), report.size(), "");
  // file0.txt comes first in archive order, and the room left after it holds no second 13-byte
  // name.
  EXPECT_EQ("file0.txt...." + shortfall, std::string(report.data()));
}

// Filter handed to verify_archive; it accepts only the name a.txt.
bool only_a(const char* name) { return std::strcmp(name, "a.txt") == 0; }

TEST(VerifyArchive, EntriesTheFilterRefusesFail) {
  const std::string archive = current_archive({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  temp_dir dir;
  write_file(dir / "a.txt", "alpha");
  write_file(dir / "b.txt", "beta");
  char report[256];
  // b.txt is installed intact and listed in the exclusions, yet the filter refuses it, so it fails
  // and only a.txt counts.
  EXPECT_EQ(1, verify_archive(span_of(archive), dir.path().c_str(), report, sizeof report, "b.txt",
                              only_a));
  EXPECT_EQ("b.txt...." + shortfall, std::string(report));
}

// The least room a caller gives: a failure still ends with the closing line, so a failed
// check is never taken for a clean one.
TEST(VerifyArchive, LeastReportRoomHoldsTheClosingLine) {
  // The least room is the closing line plus its terminator.
  ASSERT_EQ(shortfall.size() + 1, verify_report_room);
  const std::string archive = current_archive({{"a.txt", "alpha"}});
  temp_dir dir;
  // a.txt is not installed, so the check fails. Its name cannot fit beside the line, so the line
  // comes back alone.
  std::vector<char> report(verify_report_room, 'X');
  EXPECT_EQ(0, verify_archive(span_of(archive), dir.path().c_str(), report.data(), report.size(),
                              ""));
  EXPECT_EQ(shortfall, std::string(report.data()));
}

TEST(VerifyArchive, NullReportIsAllowed) {
  const std::string archive = current_archive({{"a.txt", "alpha"}});
  temp_dir dir;
  // With no report buffer and zero room, the count is still returned; a.txt is missing, so it is
  // 0.
  EXPECT_EQ(0, verify_archive(span_of(archive), dir.path().c_str(), nullptr, 0, ""));
}

}  // namespace
