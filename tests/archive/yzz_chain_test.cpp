// The real yzz binary, as a release engineer runs it: pack, list, verify, unpack, and its
// error lines. YZZ_PATH is the tool built alongside.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/archive/test_support.h"

namespace {

struct run_result {
  int status;
  std::string out, err;
};

// Paths here are ASCII or UTF-8 (the shell's); file contents are whatever the test writes.
run_result run_yzz(const temp_dir& dir, const std::string& arguments) {
  // Each run overwrites the same two capture files in the test's directory, so a run_result holds
  // only the latest call's output.
  const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  // The binary path and both redirect targets are single-quoted here, but the arguments are pasted
  // in unchanged, so every caller quotes its own paths inside them.
  const std::string command =
      std::string("'") + YZZ_PATH + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  // std::system returns a wait status. WIFEXITED/WEXITSTATUS turn it into the tool's exit code,
  // and a run that ended any other way, such as by a signal, becomes -1. A capture file that
  // cannot be read counts as empty output.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out).value_or(""),
          read_file(err).value_or("")};
}

// Splits on '\n' with getline, so a final newline adds no empty line and empty text gives no
// lines: "a\nb\n" becomes {"a", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test gets its own fixture, so work and the four source files written in SetUp are fresh for
// every test.
class YzzChain : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(make_dir(work / "src"));
    write_file(src("a.txt"), "alpha\n");
    std::string binary;
    // The content is 70000 bytes of non-text data: each byte is (i * 7919) >> 3 cut to a char. For
    // i = 1, 7919 >> 3 is 989, and 989 - 3 * 256 leaves 221.
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) >> 3);
    write_file(src("binary.bin"), binary);
    // A GBK literal: the name is converted to UTF-8 on the way to the disk.
    write_file(src("冷色瓷面.yzz"), "skin archive bytes");
    // A word library with mixed Chinese and ASCII fields. Unpacking changes it, so the round-trip
    // checks compare it by size alone, 28 bytes.
    write_file(src("yingcyzk.bak"), "中国; 人; abc; 北京; ");
  }
  std::string src(const std::string& name) const { return work / "src" + "/" + name; }
  // Every path is quoted separately. The GBK-named file is given by its UTF-8 spelling because
  // that is the name it has on disk.
  std::string sources() const {
    return "'" + src("a.txt") + "' '" + src("binary.bin") + "' '" + work / "src/" +
           u8"冷色瓷面.yzz" + "' '" + src("yingcyzk.bak") + "'";
  }
  temp_dir work;
};

TEST_F(YzzChain, PackListVerifyUnpack) {
  const std::string archive = work / "payload.yzz";
  // Packing must succeed with nothing on stderr; the status check prints stderr if it fails.
  run_result r = run_yzz(work, "pack '" + archive + "' " + sources());
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);

  r = run_yzz(work, "list '" + archive + "'");
  ASSERT_EQ(0, r.status) << r.err;
  // The list lines are checked against the archive's own layout. Entries start at offset 10, and
  // each has a 56-byte header whose u32 at offset 52 is the stored size, followed by that many
  // bytes. If the first entry stored 20 bytes, the second would start at 10 + 56 + 20 = 86.
  const std::string bytes = read_file(archive).value();
  const std::vector<std::string> lines = lines_of(r.out);
  // names are the literals SetUp wrote the files under and are used to read the sources back;
  // shown are the spellings list must print.
  const char* names[] = {"a.txt", "binary.bin", "冷色瓷面.yzz", "yingcyzk.bak"};
  const char* shown[] = {"a.txt", "binary.bin", u8"冷色瓷面.yzz", "yingcyzk.bak"};
  ASSERT_EQ(4u, lines.size()) << r.out;
  size_t at = 10;
  for (size_t i = 0; i < 4; ++i) {
    const std::string csize = std::to_string(u32_at(bytes, at + 52));
    // Each line must be the name, a tab, the stored size from the header, a tab, and the MD5 of
    // the original source file.
    EXPECT_EQ(
        std::string(shown[i]) + "\t" + csize + "\t" + md5_text(read_file(src(names[i])).value()),
        lines[i]);
    at += 56 + u32_at(bytes, at + 52);
  }

  const std::string out = work / "out";
  r = run_yzz(work, "unpack '" + archive + "' '" + out + "'");
  ASSERT_EQ(0, r.status) << r.err;
  // Only these three must come back byte for byte, because the word library is changed on the way
  // out.
  for (const char* name : {"a.txt", "binary.bin", "冷色瓷面.yzz"})
    EXPECT_EQ(read_file(src(name)).value(), read_file(out + "/" + name).value_or("<missing>"))
        << name;
  // The word library is compacted on the way, as the setup does.
  EXPECT_EQ(28u, read_file(out + "/yingcyzk.bak").value_or("").size());

  // The compacted word library counts as intact: it is what unpacking makes of the entry.
  r = run_yzz(work, "verify '" + archive + "' '" + out + "'");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("4 of 4 entries passed\n", r.out);

  // Overwriting one unpacked file must make verify exit 1, print that entry's name with a message,
  // and pass 3 of 4.
  write_file(out + "/binary.bin", "changed since");
  r = run_yzz(work, "verify '" + archive + "' '" + out + "'");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(std::string("binary.bin....") + u8"有文件没有成功解压，请重新下载安装！" + "\n" +
                "3 of 4 entries passed\n",
            r.out);
  // The excluded name is given with a trailing space inside the quotes, and it must still match:
  // the excluded entry counts as passed, giving 4 of 4 and status 0.
  r = run_yzz(work, "verify --exclude 'binary.bin ' '" + archive + "' '" + out + "'");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("4 of 4 entries passed\n", r.out);
}

TEST_F(YzzChain, LegacyPackListsNoDigests) {
  const std::string skin = work / "skin.yzz";
  ASSERT_EQ(0, run_yzz(work, "pack --legacy '" + skin + "' '" + src("a.txt") + "'").status);
  // A legacy archive starts with "YZ". For a single entry, the size that list prints is the u32 at
  // byte 26, and a "-" stands in the digest column.
  EXPECT_EQ("YZ", read_file(skin).value().substr(0, 2));
  const run_result r = run_yzz(work, "list '" + skin + "'");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("a.txt\t" + std::to_string(u32_at(read_file(skin).value(), 26)) + "\t-\n", r.out);
  EXPECT_EQ(0, run_yzz(work, "unpack '" + skin + "' '" + work / "skin_out" + "'").status);
  EXPECT_EQ("alpha\n", read_file(work / "skin_out/a.txt").value_or(""));
  // Appending to it as the current layout is refused.
  EXPECT_EQ(1, run_yzz(work, "pack '" + skin + "' '" + src("binary.bin") + "'").status);
}

TEST_F(YzzChain, ErrorsAreOneLineAndExitNonZero) {
  run_result r = run_yzz(work, "list '" + work / "missing.yzz" + "'");
  EXPECT_EQ(1, r.status);
  // A missing archive gives exactly one stderr line with the path and exit status 1.
  EXPECT_EQ("yzz: cannot read " + work / "missing.yzz\n", r.err);

  // A damaged archive: the second entry reaches past the end.
  const std::string damaged = work / "damaged.yzz";
  // The second entry is cut to 40 bytes, less than a 56-byte entry header, so it reaches past the
  // end of the file.
  write_file(damaged, archive_bytes('0', 2,
                                    current_entry({"a.txt", "alpha"}) +
                                        current_entry({"b.txt", "beta"}).substr(0, 40)));
  r = run_yzz(work, "unpack '" + damaged + "' '" + work / "d_out" + "'");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("yzz: cannot unpack entry \"b.txt\"\n", r.err);
  // The entry before the damaged one must already be written when unpacking stops.
  EXPECT_EQ("alpha", read_file(work / "d_out/a.txt").value_or(""));
  r = run_yzz(work, "list '" + damaged + "'");
  EXPECT_EQ(1, r.status);
  // list prints the intact entry on stdout and a single error line on stderr.
  EXPECT_EQ(1u, lines_of(r.out).size());
  EXPECT_EQ(1u, lines_of(r.err).size());

  // A hostile name is listed escaped and refused.
  const std::string hostile = work / "hostile.yzz";
  // With a backslash taken as a separator, this name would resolve to work/evil, next to h_out.
  // The last check confirms nothing is written there.
  write_file(hostile, current_archive({{"..\\evil", "x"}}));
  r = run_yzz(work, "unpack '" + hostile + "' '" + work / "h_out" + "'");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("yzz: cannot unpack entry \"..\\evil\"\n", r.err);
  EXPECT_FALSE(file_exists(work / "evil"));

  write_file(work / "thirteen_.txt", "x");
  // Packing this file must fail with a single stderr line and must leave no partial p.yzz behind.
  r = run_yzz(work, "pack '" + work / "p.yzz" + "' '" + work / "thirteen_.txt" + "'");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(1u, lines_of(r.err).size());
  EXPECT_FALSE(file_exists(work / "p.yzz"));

  // An unknown command exits with 2, apart from the 1 used for failed operations.
  EXPECT_EQ(2, run_yzz(work, "frobnicate").status);
}

}  // namespace
