// extract_archive over crafted archives: what it returns, which entries it reports, and
// that it writes only into the target directory and leaves old files alone when an entry
// fails before writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "archive/word_list.h"
#include "tests/archive/test_support.h"

namespace {

// Shared entries for the cases below; each entry_fixture carries a name and content, plus the
// fields a case may override: digest, csize, stream and tag.
const entry_fixture a_txt{"a.txt", "alpha"};
const entry_fixture c_txt{"c.txt", "gamma gamma gamma"};
const entry_fixture d_txt{"d.txt", "delta"};

// Copies a fixture under another name and keeps its overrides, so one faulty entry can be reused
// under several names.
entry_fixture with_name(entry_fixture fixture, const std::string& name) {
  fixture.name = name;
  return fixture;
}

// One row of the table: the title, the archive bytes, the expected return value, the names
// reported as failed in order, and the files expected in the target with their contents.
struct extract_case {
  const char* title;
  std::string archive;
  bool result;
  std::vector<std::string> failures;
  std::vector<std::pair<std::string, std::string>> written;
};

std::vector<extract_case> extract_cases() {
  // The digest is taken from other text, so the data unpacks but the check refuses it.
  entry_fixture bad_digest{"b.txt", "beta"};
  bad_digest.digest = md5_text("not beta");
  entry_fixture c_long = c_txt;
  // The compressed size is one byte more than the stream holds, so the entry claims a byte past
  // the archive's end.
  c_long.csize = static_cast<uint32_t>(zlib_stream(c_txt.content).size() + 1);
  entry_fixture c_huge = c_txt;
  // The largest 32-bit size: the walk must fail this entry and stop, so d.txt after it is never
  // written.
  c_huge.csize = 0xFFFFFFFFu;
  entry_fixture c_damaged = c_txt;
  // The length is given so the literal is taken whole; only the unpacking step can fail this
  // entry, which the result test reports as not unpacked.
  c_damaged.stream = std::string("\x78\x9c garbage that is no deflate stream", 36);
  entry_fixture e_txt{"e.txt", ""};
  entry_fixture e_other_digest{"e.txt", ""};
  // The same empty content as e_txt, but under the digest of other text.
  e_other_digest.digest = md5_text("e");
  entry_fixture b_wrong_tag = with_name(c_txt, "b.txt");
  // An entry with the wrong tag stops the walk without being reported, so c after it is never
  // reached.
  b_wrong_tag.tag = "XF";
  entry_fixture missing_digest{"b.txt", "beta"};
  missing_digest.digest = std::string(34, '\0');
  entry_fixture lower_digest{"b.txt", "beta"};
  lower_digest.digest = md5_text("beta");
  // The same hex digits in small letters: the digest comparison is case-exact, so this entry
  // fails.
  std::transform(lower_digest.digest->begin(), lower_digest.digest->end(),
                 lower_digest.digest->begin(),
                 [](char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c; });

  // Encoded single entries for building archives by hand with archive_bytes, which takes the
  // layout byte, the promised entry count and the raw entries.
  const std::string a = current_entry(a_txt), c = current_entry(c_txt), d = current_entry(d_txt);
  // Sixteen bytes with no terminator, a name that runs to the end of its field.
  const std::string unterminated(16, 'u');
  const std::vector<std::string> hostile = {
      "..\\x", "a/b",    "c:x",  "",       unterminated, "../up.txt", "..\\up.txt", "..",
      ".",     "x\x01y", "\xC0", "ok\xC0", "CON",        "nul.txt",   "Com1.bin"};
  std::string hostile_entries;
  std::vector<std::string> hostile_failures;
  // Each hostile name gets a copy of a_txt and is expected as a failure under its first 16 bytes;
  // the count passed to archive_bytes below adds one for the c.txt that follows them.
  for (const std::string& name : hostile) {
    hostile_entries += current_entry(with_name(a_txt, name));
    hostile_failures.push_back(name.substr(0, 16));
  }

  const std::string word_text = "中国; 人; abc; 北京; ";
  // The expected file: the same separators with two of the words dropped, followed by the trailer
  // the word-list code appends.
  const std::string compacted =
      std::string("中国; ; ; 北京; ") + "YING" + std::string("\xB5\x07\0\0\x02\0\0\0", 8);

  // Each row reads as title, archive, expected result, reported failures and files written. The
  // rows cover both layouts, truncation at each field, size and stream faults, empty files,
  // hostile names, GBK names and the word-library special case.
  return {
      {"count 0", current_archive({}), true, {}, {}},
      {"all good",
       current_archive({a_txt, c_txt}),
       true,
       {},
       {{"a.txt", "alpha"}, {"c.txt", c_txt.content}}},
      {"digest mismatch keeps the old file and goes on",
       current_archive({a_txt, bad_digest, c_txt}),
       false,
       {"b.txt"},
       {{"a.txt", "alpha"}, {"c.txt", c_txt.content}}},
      {"empty digest field", current_archive({missing_digest}), false, {"b.txt"}, {}},
      {"digest in small letters", current_archive({lower_digest}), false, {"b.txt"}, {}},
      {"legacy layout: no digest",
       legacy_archive({a_txt, with_name(c_txt, "b.txt")}),
       true,
       {},
       {{"a.txt", "alpha"}, {"b.txt", c_txt.content}}},
      {"any second byte but 0 is legacy",
       archive_bytes('7', 1, legacy_entry(a_txt)),
       true,
       {},
       {{"a.txt", "alpha"}}},
      {"bad tag stops the walk silently",
       archive_bytes('0', 3, a + current_entry(b_wrong_tag) + c),
       false,
       {},
       {{"a.txt", "alpha"}}},
      {"archive ends where count promises more",
       archive_bytes('0', 2, a),
       false,
       {},
       {{"a.txt", "alpha"}}},
      {"header cut short",
       archive_bytes('0', 2, a + c.substr(0, 30)),
       false,
       {"c.txt"},
       {{"a.txt", "alpha"}}},
      {"name cut short",
       archive_bytes('0', 2, a + c.substr(0, 5)),
       false,
       {"c.t"},
       {{"a.txt", "alpha"}}},
      {"data cut short",
       archive_bytes('0', 2, a + c.substr(0, c.size() - 1)),
       false,
       {"c.txt"},
       {{"a.txt", "alpha"}}},
      {"csize one past the end stops the walk",
       archive_bytes('0', 3, a + current_entry(c_long)),
       false,
       {"c.txt"},
       {{"a.txt", "alpha"}}},
      {"csize 0xFFFFFFFF",
       archive_bytes('0', 3, a + current_entry(c_huge) + d),
       false,
       {"c.txt"},
       {{"a.txt", "alpha"}}},
      {"legacy csize past the end",
       archive_bytes('Z', 2, legacy_entry(a_txt) + legacy_entry(c_long)),
       false,
       {"c.txt"},
       {{"a.txt", "alpha"}}},
      {"damaged stream fails alone",
       current_archive({a_txt, c_damaged, d_txt}),
       false,
       {"c.txt"},
       {{"a.txt", "alpha"}, {"d.txt", "delta"}}},
      // The writer stores an empty file so; the user's empty word lists are such files.
      {"empty content under the digest of no data is an empty file",
       current_archive({e_txt, d_txt}),
       true,
       {},
       {{"e.txt", ""}, {"d.txt", "delta"}}},
      {"empty content under another digest fails",
       current_archive({e_other_digest, d_txt}),
       false,
       {"e.txt"},
       {{"d.txt", "delta"}}},
      {"legacy: empty content fails, there is no digest to vouch for it",
       legacy_archive({e_txt, d_txt}),
       false,
       {"e.txt"},
       {{"d.txt", "delta"}}},
      {"hostile names write nothing",
       archive_bytes('0', static_cast<uint32_t>(hostile.size() + 1), hostile_entries + c),
       false,
       hostile_failures,
       {{"c.txt", c_txt.content}}},
      {"unterminated legacy name",
       archive_bytes('Z', 2,
                     legacy_entry(with_name(a_txt, std::string(14, 'n'))) + legacy_entry(c_txt)),
       false,
       {std::string(14, 'n')},
       {{"c.txt", c_txt.content}}},
      {"word library is compacted",
       current_archive({{"yingcyzk.bak", word_text}}),
       true,
       {},
       {{"yingcyzk.bak", compacted}}},
      {"compacted word library stays as it is",
       current_archive({{"yingcyzk.bak", compacted}}),
       true,
       {},
       {{"yingcyzk.bak", compacted}}},
      // A trail byte 0x5C is part of its character, not a "\\".
      {"GBK names, trail byte 0x5C included",
       current_archive({{"冷色瓷面.yzz", "skin"}, {"\x95\x5C\xD5\x5C.txt", "five c"}}),
       true,
       {},
       {{"冷色瓷面.yzz", "skin"}, {"\x95\x5C\xD5\x5C.txt", "five c"}}},
      {"only that exact name is compacted",
       current_archive({{"YINGCYZK.BAK", word_text}}),
       true,
       {},
       {{"YINGCYZK.BAK", word_text}}},
  };
}

// Both readers: in the caller's scratch, and in memory sized to each entry.
TEST(ExtractArchive, CraftedArchives) {
  // Each row runs twice, once through the reader that works in the caller's scratch and once
  // through the one that sizes memory per entry; both must agree on every row.
  for (bool sized : {false, true})
  for (const extract_case& test : extract_cases()) {
    SCOPED_TRACE(std::string(test.title) + (sized ? " (sized)" : " (scratch)"));
    temp_dir root;
    // The target ends with the separator, so entry names are joined by plain concatenation below.
    const std::string target = root / "target" + test_separator;
    ASSERT_TRUE(make_dir(root / "target"));
    // One file beside the target and two inside it: outside.txt must survive hostile names,
    // old.txt must survive every case, and b.txt must survive unless a row writes it. Together
    // they show that failed entries leave old files as they were.
    write_file(root / "outside.txt", "outside");
    write_file(target + "old.txt", "old");
    write_file(target + "b.txt", "old b");
    std::vector<unsigned char> scratch(work_buffer_size);
    recorded_failures().clear();

    const bool result =
        sized ? extract_archive_sized(span_of(test.archive), target.c_str(), record_failure)
              : extract_archive(span_of(test.archive),
                                mutable_byte_span{scratch.data(), scratch.size()},
                                target.c_str(), record_failure);
    EXPECT_EQ(test.result, result);
    // Failures must match in order as well as in content.
    EXPECT_EQ(test.failures, recorded_failures());

    // The whole tree under root is compared, so any stray file, inside the target or outside it,
    // fails the case.
    std::vector<std::string> expected_tree = {"outside.txt", "target", "target/b.txt",
                                              "target/old.txt"};
    for (const auto& [name, content] : test.written) {
      expected_tree.push_back("target/" + name);
      EXPECT_EQ(content, read_file(target + name).value_or("<missing>")) << name;
    }
    std::sort(expected_tree.begin(), expected_tree.end());
    // Sorting and removing duplicates lets a written b.txt appear once next to the one that
    // already existed.
    expected_tree.erase(std::unique(expected_tree.begin(), expected_tree.end()),
                        expected_tree.end());
    EXPECT_EQ(expected_tree, list_tree(root.path()));
    EXPECT_EQ("outside", read_file(root / "outside.txt").value_or(""));
    EXPECT_EQ("old", read_file(target + "old.txt").value_or(""));
    const bool b_written = std::any_of(test.written.begin(), test.written.end(),
                                       [](const auto& w) { return w.first == "b.txt"; });
    if (!b_written) {
      EXPECT_EQ("old b", read_file(target + "b.txt").value_or(""));
    }
  }
}

TEST(ExtractArchive, ArchiveShorterThanItsHeaderFailsWithoutReports) {
  const std::string whole = current_archive({a_txt});
  temp_dir target;
  std::vector<unsigned char> scratch(4096);
  // Every prefix shorter than 10 bytes is cut inside the header: extraction fails, nothing is
  // reported and nothing is written.
  for (size_t size = 0; size < 10; ++size) {
    recorded_failures().clear();
    const std::string cut = whole.substr(0, size);
    EXPECT_FALSE(extract_archive(span_of(cut), mutable_byte_span{scratch.data(), scratch.size()},
                                 target.path().c_str(), record_failure))
        << size;
    EXPECT_TRUE(recorded_failures().empty());
  }
  EXPECT_TRUE(list_tree(target.path()).empty());
}

// The scratch holds the name at 0, the data at 100 and its digest text at 110 + n; an
// entry may take the scratch size less 144, and nothing is written past the scratch.
TEST(ExtractArchive, ScratchLayoutAndLimit) {
  constexpr size_t scratch_size = 1000;
  // With a 1000-byte scratch an entry of 856 bytes fits and one of 857 does not: 100 bytes for the
  // name, 10 after the data, and 34 for the digest text make 110 + 856 + 34 = 1000.
  const std::string fits(scratch_size - 144, 'f');
  const std::string too_big(scratch_size - 143, 't');
  const std::string archive = current_archive({{"fits.bin", fits}, {"toobig.bin", too_big}});
  temp_dir target;
  // The 64 bytes past the span passed in are filled with 0xCC and must be unchanged afterwards.
  std::vector<unsigned char> scratch(scratch_size + 64, 0xCC);
  recorded_failures().clear();
  EXPECT_FALSE(extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch_size},
                               target.path().c_str(), record_failure));
  // Only the oversized entry is reported; the entry before it is written whole.
  EXPECT_EQ(std::vector<std::string>{"toobig.bin"}, recorded_failures());
  EXPECT_EQ(fits, read_file(target / "fits.bin").value_or(""));
  EXPECT_FALSE(file_exists(target / "toobig.bin"));
  for (size_t i = scratch_size; i < scratch.size(); ++i) ASSERT_EQ(0xCC, scratch[i]) << i;

  // After the one good entry alone the layout is there to see.
  const std::string single = current_archive({{"fits.bin", fits}});
  // A null failure callback is accepted.
  ASSERT_TRUE(extract_archive(span_of(single), mutable_byte_span{scratch.data(), scratch_size},
                              target.path().c_str(), nullptr));
  EXPECT_STREQ("fits.bin", reinterpret_cast<const char*>(scratch.data()));
  EXPECT_EQ(fits, std::string(reinterpret_cast<const char*>(scratch.data()) + 100, fits.size()));
  // The digest text starts at 110 + 856 = 966 and is terminated, so it compares as a C string.
  EXPECT_EQ(md5_text(fits),
            std::string(reinterpret_cast<const char*>(scratch.data()) + 110 + fits.size()));
}

// Entries far beyond the work buffer, as the user's phrase lists and word libraries grow:
// each comes back whole in memory of its own, the word library compacted; a stream cut
// short still fails.
TEST(ExtractArchive, SizedEntriesOfAnyLengthComeBackWhole) {
  // Five megabytes of pseudo-random bytes from a fixed seed, so every run unpacks the same data.
  std::string random(5 << 20, '\0');
  unsigned seed = 7;
  for (char& c : random) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  std::string phrases;
  while (phrases.size() < (9u << 20)) phrases += "我的短语 " + std::to_string(phrases.size()) + "\r\n";
  std::string words;
  while (words.size() < (3u << 20)) words += "中国; 人; 北京; ";
  // A megabyte of phrases whose stream is cut to 5000 bytes: the sized reader must report it and
  // write no file.
  entry_fixture cut{"cut.txt", phrases.substr(0, 1 << 20)};
  cut.stream = zlib_stream(cut.content).substr(0, 5000);
  const std::string archive = current_archive(
      {{"random.bin", random}, {"yingdwdw.txt", phrases}, {"yingcyzk.bak", words}, cut});
  temp_dir target;
  recorded_failures().clear();
  // extract_archive_sized takes no scratch, so entries of several megabytes fit.
  EXPECT_FALSE(extract_archive_sized(span_of(archive), target.path().c_str(), record_failure));
  EXPECT_EQ(std::vector<std::string>{"cut.txt"}, recorded_failures());
  EXPECT_TRUE(read_file(target / "random.bin") == random);
  EXPECT_TRUE(read_file(target / "yingdwdw.txt") == phrases);
  // The expected library: the words with room for the trailer, compacted in place by
  // compact_word_list, then cut to its result plus the trailer.
  std::string compacted = words + std::string(word_list_trailer_size, '\0');
  compacted.resize(compact_word_list(reinterpret_cast<unsigned char*>(compacted.data()),
                                     words.size()) +
                   word_list_trailer_size);
  // This guards that compaction really shrank the text, so the comparison below is not trivially
  // equal.
  ASSERT_LT(compacted.size(), words.size());
  EXPECT_TRUE(read_file(target / "yingcyzk.bak") == compacted);
  EXPECT_FALSE(file_exists(target / "cut.txt"));
}

TEST(ExtractArchive, ScratchTooSmallForAnyEntryFailsEach) {
  const std::string archive = current_archive({a_txt, c_txt});
  temp_dir target;
  // 143 bytes is one less than the 144 the layout needs around the data, too small for any entry.
  std::vector<unsigned char> scratch(143);
  recorded_failures().clear();
  EXPECT_FALSE(extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch.size()},
                               target.path().c_str(), record_failure));
  EXPECT_EQ((std::vector<std::string>{"a.txt", "c.txt"}), recorded_failures());
  // Failed entries leave no file behind, not even an empty one.
  EXPECT_TRUE(list_tree(target.path()).empty());
}

// A composed path that would not fit its buffer fails the entry instead of being cut.
TEST(ExtractArchive, TargetPathThatDoesNotFitFails) {
  temp_dir root;
  std::string deep = root.path();
  // Windows makes no directory whose path is longer than 248 characters.
  while (deep.size() < 248) {
    // Each step adds at most 60 characters and stops at 247, so every directory made stays within
    // the limit; deep ends at 248 bytes with its separator, making "a" 249 bytes and
    // "abcdefgh.txt" 260.
    deep += std::string(std::max<size_t>(1, std::min<size_t>(60, 247 - deep.size())), 'd');
    ASSERT_TRUE(make_dir(deep));
    deep += test_separator;
  }
  // deep + "a" fits in 259 bytes and a terminator, deep + "abcdefgh.txt" does not.
  ASSERT_LE(deep.size() + 1, max_path_bytes - 1);
  ASSERT_GT(deep.size() + 12, max_path_bytes - 1);
  const std::string archive = current_archive({{"abcdefgh.txt", "long"}, {"a", "short"}});
  std::vector<unsigned char> scratch(4096);
  recorded_failures().clear();
  EXPECT_FALSE(extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch.size()},
                               deep.c_str(), record_failure));
  // Only the long name fails; the short entry after it is still written, so the walk goes on.
  EXPECT_EQ(std::vector<std::string>{"abcdefgh.txt"}, recorded_failures());
  EXPECT_EQ("short", read_file(deep + "a").value_or(""));
  EXPECT_FALSE(file_exists(deep + "abcdefgh.txt"));
}

TEST(ExtractArchive, DirectoryWithoutFinalSeparatorIsJoinedWithOne) {
  temp_dir root;
  ASSERT_TRUE(make_dir(root / "dest"));
  const std::string archive = current_archive({a_txt});
  std::vector<unsigned char> scratch(4096);
  // The directory is passed without a final separator; the file must still land inside dest, not
  // beside it as desta.txt.
  ASSERT_TRUE(extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch.size()},
                              (root / "dest").c_str(), nullptr));
  EXPECT_EQ((std::vector<std::string>{"dest", "dest/a.txt"}), list_tree(root.path()));
}

// Without a callback, the false result is the only sign of a failed entry.
TEST(ExtractArchive, FailureWithoutCallbackIsStillReportedByTheResult) {
  entry_fixture bad = a_txt;
  bad.digest = md5_text("x");
  const std::string archive = current_archive({bad});
  temp_dir target;
  std::vector<unsigned char> scratch(4096);
  EXPECT_FALSE(extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch.size()},
                               target.path().c_str(), nullptr));
}

// The filter used below accepts only a.txt and d.txt, by exact, case-sensitive name.
bool only_user_files(const char* name) {
  return std::strcmp(name, "a.txt") == 0 || std::strcmp(name, "d.txt") == 0;
}

// Entries the filter refuses are neither written nor reported, and the result says that
// not every entry was written.
TEST(ExtractArchive, FilterKeepsOtherEntriesOut) {
  temp_dir target;
  write_file(target / "c.txt", "installed c");
  const std::string archive = current_archive({a_txt, c_txt, d_txt});
  std::vector<unsigned char> scratch(4096);
  recorded_failures().clear();
  // The filter refuses c.txt: the installed copy stays, no failure is reported, and the result is
  // still false.
  EXPECT_FALSE(extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch.size()},
                               target.path().c_str(), record_failure, only_user_files));
  EXPECT_TRUE(recorded_failures().empty());
  EXPECT_EQ("alpha", read_file(target / "a.txt").value_or(""));
  EXPECT_EQ("installed c", read_file(target / "c.txt").value_or(""));
  EXPECT_EQ("delta", read_file(target / "d.txt").value_or(""));
  const std::string accepted = current_archive({a_txt, d_txt});
  // With only accepted entries, the same filter yields true.
  EXPECT_TRUE(extract_archive(span_of(accepted), mutable_byte_span{scratch.data(), scratch.size()},
                              target.path().c_str(), record_failure, only_user_files));
}

TEST(ExtractArchive, ReplacesAnExistingFile) {
  temp_dir target;
  // The old file is longer than the new content, so a pass shows the file was replaced whole
  // rather than overwritten in place.
  write_file(target / "a.txt", "an older and longer alpha");
  const std::string archive = current_archive({a_txt});
  std::vector<unsigned char> scratch(4096);
  ASSERT_TRUE(extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch.size()},
                              target.path().c_str(), nullptr));
  EXPECT_EQ("alpha", read_file(target / "a.txt").value_or(""));
}

}  // namespace

// Each entry's result, as the setup log tells it: written and verified, or why not.
namespace {

// A function-local static, so the list exists on first use; each test clears it before extracting.
std::vector<std::string>& recorded_results() {
  static std::vector<std::string> results;
  return results;
}

void record_result(const char* name, size_t bytes, entry_result result) {
  // The texts are indexed by the value of entry_result, so their order must follow the order of
  // its values.
  static const char* const texts[] = {"verified", "written", "cut short", "hostile name",
                                      "not unpacked", "digest mismatch", "not written"};
  recorded_results().push_back(std::string(name) + " " + std::to_string(bytes) + " " +
                               texts[static_cast<int>(result)]);
}

}  // namespace

// Every entry is reported, not only failures. A verified entry gives its unpacked size (5 for
// alpha) and a failed one gives 0. The legacy layout, which has no digest, says written instead of
// verified.
TEST(ExtractArchive, EveryEntryIsReportedWithItsResult) {
  entry_fixture bad_digest{"b.txt", "beta"};
  bad_digest.digest = md5_text("not beta");
  entry_fixture damaged = with_name(c_txt, "c.txt");
  damaged.stream = std::string("\x78\x9c garbage that is no deflate stream", 36);
  entry_fixture cut = with_name(d_txt, "e.txt");
  cut.csize = 0xFFFFFFFFu;
  struct report_case {
    const char* title;
    std::string archive;
    std::vector<std::string> results;
  } cases[] = {
      {"current layout",
       current_archive({a_txt, bad_digest, damaged, with_name(a_txt, "..\\x"), d_txt, cut}),
       {"a.txt 5 verified", "b.txt 0 digest mismatch", "c.txt 0 not unpacked",
        "..\\x 0 hostile name", "d.txt 5 verified", "e.txt 0 cut short"}},
      {"legacy layout", legacy_archive({a_txt}), {"a.txt 5 written"}},
  };
  for (const report_case& c : cases) {
    SCOPED_TRACE(c.title);
    temp_dir root;
    std::vector<unsigned char> scratch(work_buffer_size);
    recorded_results().clear();
    recorded_failures().clear();
    // The return value is ignored, since only the sequence of reports is checked; the filter is
    // null, so every entry is attempted.
    extract_archive(span_of(c.archive), mutable_byte_span{scratch.data(), scratch.size()},
                    (root.path() + test_separator).c_str(), record_failure, nullptr, record_result);
    EXPECT_EQ(c.results, recorded_results());
  }
}
