// What only Windows shows: attributes, files in use, GBK names on disk under code page
// 936, and MD5 from advapi32.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "archive/file_ops.h"
#include "archive/md5_hex.h"
#include "tests/archive/test_support.h"

namespace {

std::wstring wide(const std::string& ansi) {
  std::wstring out(ansi.size() + 1, L'\0');
  const int n =
      MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &out[0], static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return out;
}

bool unpack(const std::string& archive, const std::string& dir) {
  std::vector<unsigned char> scratch(work_buffer_size);
  recorded_failures().clear();
  return extract_archive(span_of(archive), mutable_byte_span{scratch.data(), scratch.size()},
                         dir.c_str(), record_failure);
}

TEST(ArchiveWin32, RunsUnderCodePage936) { EXPECT_EQ(936u, GetACP()); }

TEST(ArchiveWin32, RemoveFileClearsReadOnlyHiddenAndSystem) {
  temp_dir dir;
  const std::string path = dir / "yingszsj.yzh";
  write_file(path, "settings");
  ASSERT_TRUE(SetFileAttributesA(
      path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_FALSE(DeleteFileA(path.c_str())) << "a read-only file resists a plain delete";
  EXPECT_EQ(0, remove_file(path.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

TEST(ArchiveWin32, ReadOnlyInstalledFileIsReplaced) {
  temp_dir dir;
  write_file(dir / "a.txt", "old");
  SetFileAttributesA((dir / "a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(unpack(current_archive({{"a.txt", "new"}}), dir.path()));
  EXPECT_EQ("new", read_file(dir / "a.txt").value_or(""));
  EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesA((dir / "a.txt").c_str()) &
                                        (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
}

// A program file of this test placed at path and mapped as the loader maps a module in
// use: it can be renamed but not deleted.
class mapped_image {
 public:
  explicit mapped_image(const std::string& path) {
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, sizeof self) || !CopyFileA(self, path.c_str(), FALSE))
      return;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    image_ = CreateFileMappingA(file, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
    CloseHandle(file);
    if (image_) view_ = MapViewOfFile(image_, FILE_MAP_READ, 0, 0, 0);
  }
  ~mapped_image() {
    if (view_) UnmapViewOfFile(view_);
    if (image_) CloseHandle(image_);
  }
  mapped_image(const mapped_image&) = delete;
  mapped_image& operator=(const mapped_image&) = delete;
  bool held() const { return view_ != nullptr; }

 private:
  HANDLE image_ = nullptr;
  void* view_ = nullptr;
};

// A loaded IME module: its image is mapped, so it cannot be deleted but can be renamed.
TEST(ArchiveWin32, ModuleInUseIsMovedAsideAndTheFreshFileWritten) {
  temp_dir dir;
  const std::string module = dir / "yingzu4.ime";
  mapped_image loaded(module);
  ASSERT_TRUE(loaded.held());
  const std::string module_bytes = read_file(module).value();

  EXPECT_EQ(-1, remove_file(module.c_str()));
  EXPECT_TRUE(unpack(current_archive({{"yingzu4.ime", "fresh module"}}), dir.path()));
  EXPECT_TRUE(recorded_failures().empty());
  EXPECT_EQ("fresh module", read_file(module).value_or(""));
  EXPECT_EQ(module_bytes, read_file(dir / "yingzu2.ime").value_or(""));
}

// A file in use moves aside, but never over a file of the same archive: the numbered
// siblings just unpacked stay, and with no free name left the entry fails and reports.
TEST(ArchiveWin32, FileInUseNeverTakesTheNameOfAnotherEntry) {
  temp_dir dir;
  mapped_image in_use(dir / "ying3.wav");
  ASSERT_TRUE(in_use.held());
  const std::string old_bytes = read_file(dir / "ying3.wav").value();
  EXPECT_FALSE(unpack(current_archive({{"ying1.wav", "one"}, {"ying2.wav", "two"},
                                       {"ying3.wav", "three"}}),
                      dir.path()));
  EXPECT_EQ(std::vector<std::string>{"ying3.wav"}, recorded_failures());
  EXPECT_EQ("one", read_file(dir / "ying1.wav").value_or(""));
  EXPECT_EQ("two", read_file(dir / "ying2.wav").value_or(""));
  EXPECT_EQ(old_bytes, read_file(dir / "ying3.wav").value_or(""));
  // A name in the other letter case is the same file.
  temp_dir other;
  mapped_image settings(other / "yzszsj03.yzh");
  ASSERT_TRUE(settings.held());
  EXPECT_FALSE(unpack(current_archive({{"YZSZSJ02.YZH", "2"}, {"yzszsj01.yzh", "1"},
                                       {"yzszsj03.yzh", "3"}}),
                      other.path()));
  EXPECT_EQ("2", read_file(other / "YZSZSJ02.YZH").value_or(""));
  EXPECT_EQ("1", read_file(other / "yzszsj01.yzh").value_or(""));
  // A stale file of an earlier move that is no entry of the archive gives way as before.
  temp_dir stale;
  mapped_image sound(stale / "ying3.wav");
  ASSERT_TRUE(sound.held());
  write_file(stale / "ying2.wav", "moved aside by an earlier run");
  EXPECT_TRUE(unpack(current_archive({{"ying3.wav", "three"}}), stale.path()));
  EXPECT_EQ("three", read_file(stale / "ying3.wav").value_or(""));
  EXPECT_NE("moved aside by an earlier run", read_file(stale / "ying2.wav").value_or(""));
}

// Windows moves no file that another handle holds without sharing: the entry fails and
// reports, and the old file stays as it was.
TEST(ArchiveWin32, FileHeldWithoutSharingFailsItsEntryAndStays) {
  temp_dir dir;
  const std::string path = dir / "yingzu4.ime";
  write_file(path, "old module");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);

  EXPECT_EQ(-1, remove_file(path.c_str()));
  EXPECT_EQ(-1, rename_aside(path.c_str()));
  EXPECT_FALSE(
      unpack(current_archive({{"yingzu4.ime", "fresh module"}, {"a.txt", "alpha"}}), dir.path()));
  EXPECT_EQ(std::vector<std::string>{"yingzu4.ime"}, recorded_failures());
  CloseHandle(held);

  EXPECT_EQ("old module", read_file(path).value_or(""));
  EXPECT_EQ("alpha", read_file(dir / "a.txt").value_or(""));
  EXPECT_FALSE(file_exists(dir / "yingzu2.ime"));
  EXPECT_FALSE(file_exists(dir / "yingzu1.ime"));
}

TEST(ArchiveWin32, GbkNameLandsUnderItsName) {
  temp_dir dir;
  const std::string name = "冷色瓷面.yzz";
  ASSERT_EQ(12u, name.size());
  EXPECT_TRUE(unpack(current_archive({{name, "skin"}}), dir.path()));

  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((wide(dir.path()) + L"*.yzz").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  EXPECT_EQ(std::wstring(L"冷色瓷面.yzz"), std::wstring(found.cFileName));
  EXPECT_FALSE(FindNextFileW(find, &found));
  FindClose(find);
  EXPECT_EQ("skin", read_file(dir / name).value_or(""));
}

TEST(ArchiveWin32, Md5ComesFromAdvapi32) {
  HMODULE advapi = LoadLibraryA("advapi32.dll");
  ASSERT_NE(nullptr, advapi);
  for (const char* name : {"MD5Init", "MD5Update", "MD5Final"})
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(advapi, name))) << name;
  FreeLibrary(advapi);
  char out[34];
  md5_hex("abc", 3, out);
  EXPECT_STREQ("900150983CD24FB0D6963F7D28E17F72", out);
}

}  // namespace
