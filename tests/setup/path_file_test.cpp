// The path files as the product's programs find them on disk.
#include "setup/path_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/installer_state.h"
#include "core/windows_version.h"
#include "tests/setup/setup_test_support.h"

namespace {

// Where the second copy is expected on Windows 6 and later when the lookup finds no other drive;
// with D: present it goes to d:\\yingzu instead, as the drive test shows.
const char drive_copy[] = "c:\\yingzu\\yingpath.yzh";

class PathFile : public testing::Test {
 protected:
  // Each test starts with neither path file present. The drive copy is deleted before its folder
  // because RemoveDirectoryA removes only an empty folder.
  void SetUp() override {
    state = installer_state{};
    is_64bit_windows();
    DeleteFileA(windows_path_file().c_str());
    DeleteFileA(drive_copy);
    RemoveDirectoryA("c:\\yingzu");
  }
};

}  // namespace

TEST_F(PathFile, HoldsTheDirectoryAndNothingElse) {
  std::strcpy(state.install_dir, "C:\\Program Files\\yingzu\\");
  write_path_files();
  const std::string expected = "C:\\Program Files\\yingzu\\";
  const std::string written = read_file(windows_path_file());
  // The path text is 24 characters, so the file holds it exactly, with no terminator or line end.
  EXPECT_EQ(24u, written.size());
  EXPECT_EQ(expected, written);
  if (expected_system.major >= 6) {
    EXPECT_EQ(expected, read_file(drive_copy));
  } else {
    EXPECT_FALSE(file_exists(drive_copy)) << "Windows 5.x has one path file";
    EXPECT_FALSE(directory_exists("c:\\yingzu"));
  }
}

// The backslash is appended only when missing, and an empty directory becomes a lone backslash. A
// 199-character name has no room to grow: its last d gives way to the backslash, so the result
// stays at 199 characters.
TEST_F(PathFile, AppendsTheBackslashToInstallDirItself) {
  struct append_case {
    std::string install_dir;
    std::string written;
  } cases[] = {
      {"D:\\My Files", "D:\\My Files\\"},
      {"D:\\x\\", "D:\\x\\"},
      {"", "\\"},
      {std::string(199, 'd'), std::string(198, 'd') + "\\"},
  };
  for (const append_case& c : cases) {
    // The terminator is copied with the text, so nothing from the previous case stays behind in
    // install_dir.
    std::memcpy(state.install_dir, c.install_dir.c_str(), c.install_dir.size() + 1);
    write_path_files();
    // write_path_files rewrites state.install_dir itself, not only the files.
    EXPECT_EQ(c.written, state.install_dir);
    EXPECT_EQ(c.written, read_file(windows_path_file()));
    if (expected_system.major >= 6) {
      EXPECT_EQ(c.written, read_file(drive_copy));
    }
  }
}

TEST_F(PathFile, SecondCopyGoesToTheFirstFixedDriveFromGDown) {
  // On Windows 5.x no second copy is made, even with D: present.
  if (expected_system.major < 6) {
    ASSERT_TRUE(map_drive('d'));
    std::strcpy(state.install_dir, "C:\\Program Files\\yingzu\\");
    write_path_files();
    EXPECT_FALSE(directory_exists("d:\\yingzu"));
    EXPECT_TRUE(unmap_drive('d'));
    return;
  }
  // With D: present, the copy goes to d:\\yingzu. It follows neither the install directory's drive
  // E: nor C:.
  ASSERT_TRUE(map_drive('d'));
  ASSERT_FALSE(directory_exists("d:\\yingzu"));
  std::strcpy(state.install_dir, "E:\\apps\\yingzu\\");
  write_path_files();
  EXPECT_EQ("E:\\apps\\yingzu\\", read_file("d:\\yingzu\\yingpath.yzh"));
  EXPECT_FALSE(file_exists(drive_copy));
  EXPECT_TRUE(unmap_drive('d'));
}

// Reading leaves the target as it was when the file is missing, and empties it when the file is
// empty.
TEST_F(PathFile, ReadFillsTheTargetOrLeavesIt) {
  // No file: unchanged.
  std::strcpy(state.previous_dir, "unchanged");
  read_path_file(state.previous_dir);
  EXPECT_STREQ("unchanged", state.previous_dir);

  ASSERT_TRUE(write_file(windows_path_file(), "E:\\old\\yingzu\\"));
  read_path_file(state.previous_dir);
  EXPECT_STREQ("E:\\old\\yingzu\\", state.previous_dir);

  ASSERT_TRUE(write_file(windows_path_file(), ""));
  read_path_file(state.previous_dir);
  EXPECT_STREQ("", state.previous_dir);
}

TEST_F(PathFile, ALongerFileIsCutAndNeverWritesPastTheTarget) {
  ASSERT_TRUE(write_file(windows_path_file(), std::string(300, 'L')));
  // system_dir is filled with S beforehand and must come out unchanged, which marks that the read
  // writes nothing into it.
  std::memset(state.system_dir, 'S', sizeof state.system_dir);
  read_path_file(state.previous_dir);
  // A 300-character file is cut to text_capacity - 1 characters, which leaves room for the
  // terminator.
  EXPECT_EQ(std::string(text_capacity - 1, 'L'), state.previous_dir);
  EXPECT_EQ(std::string(sizeof state.system_dir, 'S'),
            std::string(state.system_dir, sizeof state.system_dir));
}

// With a directory at the path file's name, the read leaves the target alone and the write leaves
// the directory in place. The directory is removed at the end so the next SetUp can delete the
// file again.
TEST_F(PathFile, ADirectoryInItsPlaceCanBeNeitherReadNorWritten) {
  ASSERT_TRUE(CreateDirectoryA(windows_path_file().c_str(), nullptr));
  std::strcpy(state.previous_dir, "unchanged");
  read_path_file(state.previous_dir);
  EXPECT_STREQ("unchanged", state.previous_dir);
  std::strcpy(state.install_dir, "C:\\Program Files\\yingzu\\");
  write_path_files();
  EXPECT_TRUE(directory_exists(windows_path_file()));
  EXPECT_TRUE(RemoveDirectoryA(windows_path_file().c_str()));
}
