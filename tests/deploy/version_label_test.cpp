// patch_version_label on real files: which labels become 7.9, and that nothing it cannot
// handle whole is ever cut or created.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/handles.h"
#include "core/installer_state.h"
#include "deploy/version_label.h"
#include "tests/deploy/test_files.h"

namespace {

const std::string test_dir = "C:\\label_test\\";
// Files of exactly this many bytes are relabelled whole; one byte more and the file is left as it
// is.
constexpr size_t label_file_limit = 131072;

// Global, so its bytes outlive each test; SetUp points state.work_buffer at it again because
// DoesNothingWithoutAWorkBuffer sets that pointer to null.
std::vector<unsigned char> work_buffer(work_buffer_size, 0);

// The label is UTF-16: the eight-character name with a five-character version makes 26 bytes.
bytes label(const std::u16string& version) { return utf16(u"智能映舟输入平台" + version); }
bytes filler(size_t n) { return bytes(n, 'x'); }
bytes concat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& part : parts) append(&out, part);
  return out;
}
bytes cut(bytes data, size_t drop) {
  data.resize(data.size() - drop);
  return data;
}

class VersionLabel : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(test_dir.c_str(), nullptr);
    state.work_buffer = work_buffer.data();
  }
  std::string path(const char* name) { return test_dir + name; }
};

struct label_case {
  const char* name;
  bytes before;
  bytes after;
};

std::vector<label_case> label_cases() {
  const bytes old_label = label(u"  6.3"), new_label = label(u"  7.9");
  const std::string gbk_label = "智能映舟输入平台  6.3";
  // The first label of the first case starts at offset 32 and the second at 32 + 26 + 2 + 17 = 77,
  // so labels are found at any byte offset. A space must follow the name, the next character may
  // be anything, and only 6.3 and 6.7 become 7.9. In the low-bytes case 0x0136 becomes 0x0137 and
  // 0x0133 becomes 0x0139, each keeping its high byte 0x01.
  return {
      {"6.3 at an even and an odd offset",
       concat({filler(32), old_label, filler(2), filler(17), old_label, filler(40)}),
       concat({filler(32), new_label, filler(2), filler(17), new_label, filler(40)})},
      {"6.7 as the companion carries it", concat({filler(8), label(u"  6.7"), filler(8)}),
       concat({filler(8), new_label, filler(8)})},
      {"7.9 already", concat({filler(5), new_label, filler(5)}), concat({filler(5), new_label, filler(5)})},
      {"6.5 is no older build", concat({filler(6), label(u"  6.5")}), concat({filler(6), label(u"  6.5")})},
      {"the GBK form is not the label", bytes(gbk_label.begin(), gbk_label.end()),
       bytes(gbk_label.begin(), gbk_label.end())},
      {"any character after the space", label(u" V6.3"), label(u" V7.9")},
      {"no space after the name", label(u"V 6.3"), label(u"V 6.3")},
      {"only the low bytes are compared and written",
       concat({utf16(u"智能映舟输入平台"), utf16(std::u16string{0x0020, 0x4E00, 0x0136, 0x012E, 0x0133})}),
       concat({utf16(u"智能映舟输入平台"), utf16(std::u16string{0x0020, 0x4E00, 0x0137, 0x012E, 0x0139})})},
      {"labels back to back", concat({old_label, old_label, old_label}),
       concat({new_label, new_label, new_label})},
      {"a label that ends the file", concat({filler(3), old_label}), concat({filler(3), new_label})},
      {"the minor digit's high byte is not needed", concat({filler(3), cut(old_label, 1)}),
       concat({filler(3), cut(new_label, 1)})},
      {"an empty file", bytes(), bytes()},
  };
}

TEST_F(VersionLabel, RelabelsOnlyOlderBuilds) {
  int index = 0;
  for (const label_case& c : label_cases()) {
    SCOPED_TRACE(c.name);
    // A fresh file name per case keeps one case from reading another's result.
    const std::string file = path(("case" + std::to_string(index++) + ".ime").c_str());
    ASSERT_TRUE(write_bytes(file, c.before));
    patch_version_label(file.c_str());
    bytes now;
    ASSERT_TRUE(read_bytes(file, &now)) << "the file must still be there";
    EXPECT_EQ(c.after, now);
  }
}

// The work buffer holds whatever the previous file left there: a label cut off before its
// minor digit must not be completed by stale bytes past the end of the file.
TEST_F(VersionLabel, LeavesALabelCutBeforeItsMinorDigit) {
  const bytes whole = concat({filler(7), label(u"  6.3")});
  // Cutting 2 bytes drops the minor digit with its high byte, while the 1-byte cut above still
  // gets relabelled; the memcpy puts the whole 33-byte text, 7 + 26, in the buffer first.
  const bytes cut_short = cut(whole, 2);
  std::memcpy(state.work_buffer, whole.data(), whole.size());
  const std::string file = path("cut.ime");
  ASSERT_TRUE(write_bytes(file, cut_short));
  patch_version_label(file.c_str());
  EXPECT_EQ(cut_short, read_bytes_or_empty(file));
}

TEST_F(VersionLabel, CreatesNoMissingFile) {
  const std::string file = path("missing.ime");
  // Removes any file an earlier run left, so the check sees only what the call does.
  DeleteFileA(file.c_str());
  patch_version_label(file.c_str());
  EXPECT_FALSE(is_file(file));
}

TEST_F(VersionLabel, TreatsAFileOfTheLimitWhole) {
  const bytes old_label = label(u"  6.3");
  // One label at each end of a 131072-byte file: both being relabelled shows the file is read up
  // to its last byte.
  const bytes before = concat({old_label, filler(label_file_limit - 2 * old_label.size()), old_label});
  ASSERT_EQ(label_file_limit, before.size());
  const std::string file = path("limit.ime");
  ASSERT_TRUE(write_bytes(file, before));
  patch_version_label(file.c_str());
  const bytes new_label = label(u"  7.9");
  EXPECT_EQ(concat({new_label, filler(label_file_limit - 2 * new_label.size()), new_label}),
            read_bytes_or_empty(file));
}

TEST_F(VersionLabel, LeavesALongerFileAsItIs) {
  // 131073 bytes with a label at the start: the unchanged result shows such a file is skipped, not
  // relabelled in its first part.
  const bytes before = concat({label(u"  6.3"), filler(label_file_limit + 1 - label(u"  6.3").size())});
  ASSERT_EQ(label_file_limit + 1, before.size());
  const std::string file = path("long.ime");
  ASSERT_TRUE(write_bytes(file, before));
  patch_version_label(file.c_str());
  EXPECT_EQ(before, read_bytes_or_empty(file));
}

// A file held by a program that lets others read it but not write it is never cut.
TEST_F(VersionLabel, LeavesAFileItCannotWriteBackUntouched) {
  const bytes before = concat({filler(100), label(u"  6.3"), filler(100)});
  const std::string held = path("held.ime");
  ASSERT_TRUE(write_bytes(held, before));
  {
    // The holder shares only reading, so opening the file for writing fails and its bytes must
    // come back unchanged, not cut or emptied; the inner block ends the hold before the read-back.
    unique_file holder(CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    patch_version_label(held.c_str());
  }
  EXPECT_EQ(before, read_bytes_or_empty(held));
}

TEST_F(VersionLabel, DoesNothingWithoutAWorkBuffer) {
  const bytes before = label(u"  6.3");
  const std::string file = path("nobuffer.ime");
  ASSERT_TRUE(write_bytes(file, before));
  // With no buffer the call changes nothing; SetUp restores the pointer for the next test.
  state.work_buffer = nullptr;
  patch_version_label(file.c_str());
  EXPECT_EQ(before, read_bytes_or_empty(file));
}

}  // namespace
