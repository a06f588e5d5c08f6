// The user's own files across an upgrade: backup_user_data packs an earlier installation
// into yingback.yzz, restore_user_data brings it back over fresh files. Real files in the
// prefix, the real boxes.
#include "deploy/user_data.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_walk.h"
#include "archive/archive_writer.h"
#include "archive/word_list.h"
#include "core/installer_state.h"
#include "tests/deploy/test_files.h"
#include "tests/harness/message_boxes.h"

namespace {

std::vector<unsigned char> work_buffer(work_buffer_size, 0);

const char restore_failed_sentence[] = "原有数据文件没有成功复制，原有数据不能使用！\r\n";
const char shortfall_line[] = "有文件没有成功解压，请重新下载安装！\r\n";

// The backup list, as entry names, for each edition.
const std::vector<std::string> pinyin_entries = {
    "yingpyck.bak", "yzszsj43.bak", "yfontset.bak", "ywbzlcz1.bak", "yzwbcmxz.bak", "yzdhzcm.bak",
    "yingdhz.bak",  "yzgbkhz.bak",  "yzszsj43.yzh", "yingdwdw.txt", "yingzdym.yzh", "yzpyzdym.yzh",
    "yzwbpy.txt",   "yingynhz.txt", "yingzdfh.yzh", "userck.txt",   "delck.txt",    "ftyzzdym.txt",
    "ftpyzdym.txt", "yingpymb.ov1", "yzgbkbh.yzh",  "yzszsj05.yzh", "yzszsj06.yzh"};
const std::vector<std::string> wubi_entries = {
    "yingcyzk.bak", "yzszsj43.bak", "yfontset.bak", "ywbzlcz1.bak", "yzwbcmxz.bak", "yzdhzcm.bak",
    "yingdhz.bak",  "yzgbkhz.bak",  "yzszsj43.yzh", "yingdwdw.txt", "yingzdym.yzh", "yzpyzdym.yzh",
    "yzwbpy.txt",   "yingynhz.txt", "yingzdfh.yzh", "userck.txt",   "delck.txt",    "ftyzzdym.txt",
    "ftpyzdym.txt", "ywb.ov1",      "yingpymb.ov1", "yzgbkbh.yzh",  "yzszsj05.yzh", "yzszsj06.yzh"};

// The file an entry is saved from: a group 1 ".bak" entry holds the ".yzh" of its name.
std::string source_of(const std::string& entry) {
  const size_t dot = entry.rfind(".bak");
  return dot == std::string::npos ? entry : entry.substr(0, dot) + ".yzh";
}

bytes text_bytes(const std::string& text) { return bytes(text.begin(), text.end()); }

// What the user has made of each file: phrases and settings of their own; the word
// libraries hold one-character words, which the compaction drops.
bytes users_content(const std::string& name) {
  std::string text;
  if (name == "yingpyck.yzh" || name == "yingcyzk.yzh") {
    for (int i = 0; i < 200; ++i) text += "中国; 人; 北京; 我们" + std::to_string(i) + "; ";
  } else {
    for (int i = 0; i < 20; ++i)
      text += "the user's own " + name + " line " + std::to_string(i) + "\r\n";
  }
  return text_bytes(text);
}

bytes fresh_content(const std::string& name) { return text_bytes("fresh " + name + " of 7.9"); }

// Every file an earlier installation of either edition may hold.
void write_earlier_installation(const std::string& dir) {
  for (const std::vector<std::string>* list : {&pinyin_entries, &wubi_entries})
    for (const std::string& entry : *list)
      ASSERT_TRUE(write_bytes(dir + source_of(entry), users_content(source_of(entry))));
}

// The entries of an archive file in their order, unpacked.
std::vector<unpacked_entry> entries_of(const std::string& path) {
  return unpack_all(read_bytes_or_empty(path));
}

std::vector<std::string> names_of(const std::vector<unpacked_entry>& entries) {
  std::vector<std::string> names;
  for (const unpacked_entry& e : entries) names.push_back(e.name);
  return names;
}

bytes compacted(bytes text) {
  text.resize(text.size() + word_list_trailer_size);
  const size_t kept = compact_word_list(text.data(), text.size() - word_list_trailer_size);
  text.resize(kept + word_list_trailer_size);
  return text;
}

void remove_directory(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string path = dir + found.cFileName;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

std::string fresh_dir(const std::string& dir) {
  remove_directory(dir);
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

class UserData : public testing::Test {
 protected:
  void SetUp() override {
    old_ = fresh_dir("C:\\old install\\");
    std::strcpy(state.previous_dir, old_.c_str());
    std::strcpy(state.install_dir, old_.c_str());
    state.edition = 1;
    state.run_mode = run_interactive;
    state.data_state = no_backup;
    state.work_buffer = work_buffer.data();
  }
  void TearDown() override { state.work_buffer = nullptr; }

  std::string archive() const { return old_ + "yingback.yzz"; }

  // The payload's unpacking over the earlier installation: fresh files everywhere.
  void install_fresh_files(const std::string& dir, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      ASSERT_TRUE(write_bytes(dir + entry, fresh_content(entry)));
      ASSERT_TRUE(write_bytes(dir + source_of(entry), fresh_content(source_of(entry))));
    }
  }

  std::string old_;
};

TEST_F(UserData, FullEarlierInstallationIsSavedInTheListsOrder) {
  write_earlier_installation(old_);
  for (int edition : {1, 2}) {
    SCOPED_TRACE(edition);
    state.edition = edition;
    const std::vector<std::string>& expected = edition == 1 ? pinyin_entries : wubi_entries;
    EXPECT_EQ(1, backup_user_data());
    const std::vector<unpacked_entry> entries = entries_of(archive());
    EXPECT_EQ(expected, names_of(entries));
    for (const unpacked_entry& entry : entries) {
      EXPECT_EQ(users_content(source_of(entry.name)), entry.data) << entry.name;
      // The group 1 copies stay beside the files.
      if (entry.name.find(".bak") != std::string::npos) {
        EXPECT_EQ(users_content(source_of(entry.name)), read_bytes_or_empty(old_ + entry.name));
      }
    }
  }
}

TEST_F(UserData, OldBackupIsReplaced) {
  write_earlier_installation(old_);
  ASSERT_TRUE(write_bytes(old_ + "vivadidu.exe", text_bytes("MZ")));
  ASSERT_TRUE(append_to_archive(archive().c_str(), (old_ + "vivadidu.exe").c_str()));
  EXPECT_EQ(1, backup_user_data());
  EXPECT_EQ(pinyin_entries, names_of(entries_of(archive())));
}

// An upgrade stopped after the payload overwrote the user's files leaves the backup as
// their only copy: later backups keep it as it is until the restore has brought it back.
TEST_F(UserData, PendingBackupIsKeptUntilItsDataIsBack) {
  write_earlier_installation(old_);
  ASSERT_EQ(1, backup_user_data());
  const bytes saved = read_bytes_or_empty(archive());
  mark_restore_pending();
  install_fresh_files(old_, pinyin_entries);

  // The next start, window or silent, finds the fresh files and must not save them.
  EXPECT_EQ(1, backup_user_data());
  EXPECT_EQ(saved, read_bytes_or_empty(archive()));
  EXPECT_TRUE(is_file(old_ + "yingback.pnd"));

  box_recorder boxes;
  EXPECT_TRUE(restore_user_data());
  EXPECT_EQ(users_content("yingdwdw.txt"), read_bytes_or_empty(old_ + "yingdwdw.txt"));
  EXPECT_FALSE(is_file(old_ + "yingback.pnd"));

  // Back in place, the files are saved anew at the next start.
  ASSERT_TRUE(write_bytes(old_ + "yingdwdw.txt", text_bytes("a phrase added since")));
  EXPECT_EQ(1, backup_user_data());
  EXPECT_NE(saved, read_bytes_or_empty(archive()));
  for (const unpacked_entry& entry : entries_of(archive())) {
    if (entry.name == "yingdwdw.txt") {
      EXPECT_EQ(text_bytes("a phrase added since"), entry.data);
    }
  }
}

// The archive is written whole under another name and only then put in place: what a killed
// run left half written is never taken for a backup, and an archive that cannot be replaced
// fails the backup instead of mixing old entries with new ones.
TEST_F(UserData, BackupIsWrittenWholeOrNotAtAll) {
  write_earlier_installation(old_);
  const bytes half_written = text_bytes("Y0 cut short by a killed run");
  ASSERT_TRUE(write_bytes(old_ + "yingback.tmp", half_written));
  EXPECT_EQ(1, backup_user_data());
  EXPECT_FALSE(is_file(old_ + "yingback.tmp"));
  EXPECT_EQ(pinyin_entries, names_of(entries_of(archive())));

  // A mark whose archive is gone protects nothing: it goes, and a backup is made.
  ASSERT_TRUE(write_bytes(old_ + "yingback.pnd", text_bytes("yingback.yzz\r\n")));
  ASSERT_TRUE(DeleteFileA(archive().c_str()));
  EXPECT_EQ(1, backup_user_data());
  EXPECT_FALSE(is_file(old_ + "yingback.pnd"));
  EXPECT_EQ(pinyin_entries, names_of(entries_of(archive())));

  const bytes old_archive = read_bytes_or_empty(archive());
  HANDLE held = CreateFileA(archive().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  ASSERT_TRUE(write_bytes(old_ + "yingdwdw.txt", text_bytes("changed")));
  EXPECT_EQ(0, backup_user_data());
  CloseHandle(held);
  EXPECT_EQ(old_archive, read_bytes_or_empty(archive()));
  EXPECT_FALSE(is_file(old_ + "yingback.tmp"));
}

// A missing file is skipped and every other file is still saved; the user has data to
// keep as long as one file of groups 1 and 2 was saved.
TEST_F(UserData, MissingFilesAreSkipped) {
  struct missing_case {
    const char* title;
    std::vector<std::string> removed;  // files deleted from the earlier installation
    std::vector<std::string> absent;   // entries not in the archive
    int result;
  } cases[] = {
      {"the word library of group 1", {"yingpyck.yzh"}, {"yingpyck.bak"}, 1},
      {"the settings record, both entries", {"yzszsj43.yzh"}, {"yzszsj43.bak", "yzszsj43.yzh"}, 1},
      {"a phrase file of group 2", {"yingdwdw.txt"}, {"yingdwdw.txt"}, 1},
      {"a list of group 3", {"userck.txt"}, {"userck.txt"}, 1},
      // Either group alone is something of the user's to keep.
      {"only groups 1 and 3",
       {"yzszsj43.yzh", "yingdwdw.txt", "yingzdym.yzh", "yzpyzdym.yzh", "yzwbpy.txt",
        "yingynhz.txt", "yingzdfh.yzh"},
       {"yzszsj43.bak", "yzszsj43.yzh", "yingdwdw.txt", "yingzdym.yzh", "yzpyzdym.yzh",
        "yzwbpy.txt", "yingynhz.txt", "yingzdfh.yzh"},
       1},
      {"only groups 2 and 3",
       {"yingpyck.yzh", "yzszsj43.yzh", "yfontset.yzh", "ywbzlcz1.yzh", "yzwbcmxz.yzh",
        "yzdhzcm.yzh", "yingdhz.yzh", "yzgbkhz.yzh"},
       {"yingpyck.bak", "yzszsj43.bak", "yfontset.bak", "ywbzlcz1.bak", "yzwbcmxz.bak",
        "yzdhzcm.bak", "yingdhz.bak", "yzgbkhz.bak", "yzszsj43.yzh"},
       1},
      {"only a file of group 3", {}, {}, 0},
  };
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.title);
    old_ = fresh_dir(old_);
    write_earlier_installation(old_);
    std::vector<std::string> expected;
    if (c.result == 0) {
      for (const std::string& entry : pinyin_entries)
        if (entry != "yzgbkbh.yzh") DeleteFileA((old_ + source_of(entry)).c_str());
    } else {
      for (const std::string& name : c.removed) ASSERT_TRUE(DeleteFileA((old_ + name).c_str()));
      for (const std::string& entry : pinyin_entries)
        if (std::find(c.absent.begin(), c.absent.end(), entry) == c.absent.end())
          expected.push_back(entry);
    }
    EXPECT_EQ(c.result, backup_user_data());
    if (c.result == 1) {
      EXPECT_EQ(expected, names_of(entries_of(archive())));
    } else {
      EXPECT_FALSE(is_file(archive())) << "nothing of the user's: no archive to offer";
    }
  }
}

TEST_F(UserData, OlderBakIsSavedWhenTheFileIsGone) {
  write_earlier_installation(old_);
  ASSERT_TRUE(DeleteFileA((old_ + "yfontset.yzh").c_str()));
  ASSERT_TRUE(write_bytes(old_ + "yfontset.bak", text_bytes("an older font set")));
  EXPECT_EQ(1, backup_user_data());
  for (const unpacked_entry& entry : entries_of(archive()))
    if (entry.name == "yfontset.bak") {
      EXPECT_EQ(text_bytes("an older font set"), entry.data);
    }
  EXPECT_EQ(pinyin_entries, names_of(entries_of(archive())));
}

TEST_F(UserData, NothingListedGivesNoBackup) {
  ASSERT_TRUE(write_bytes(old_ + "unrelated.txt", text_bytes("not the user's phrases")));
  EXPECT_EQ(0, backup_user_data());
  EXPECT_FALSE(is_file(archive()));
}

// No path file was found: there is no earlier installation, and nothing is touched, not
// even in the current directory.
TEST_F(UserData, NoEarlierDirectoryTouchesNothing) {
  const std::string cwd = fresh_dir("C:\\current\\");
  ASSERT_TRUE(SetCurrentDirectoryA(cwd.c_str()));
  write_earlier_installation(cwd);
  state.previous_dir[0] = 0;
  EXPECT_EQ(0, backup_user_data());
  EXPECT_FALSE(is_file(cwd + "yingback.yzz"));
  EXPECT_FALSE(is_file(cwd + "yingpyck.bak"));
  SetCurrentDirectoryA("C:\\");
}

void expect_restored_box(const std::vector<seen_box>& boxes, int count) {
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(L"成功恢复了" + std::to_wstring(count) + L"个原有数据文件！", boxes[0].text);
  EXPECT_EQ(L"智能映舟", boxes[0].caption);
  EXPECT_TRUE(boxes[0].has_ok);
  EXPECT_FALSE(boxes[0].has_cancel || boxes[0].has_yes);
}

// Yes to the question after the payload was unpacked: every saved file comes back byte for
// byte over the fresh one, the Wubi word library in the compacted form the unpacking
// gives it, and the check counts it as restored.
TEST_F(UserData, RestoreBringsEverySavedFileBack) {
  for (int edition : {1, 2}) {
    SCOPED_TRACE(edition);
    state.edition = edition;
    old_ = fresh_dir(old_);
    write_earlier_installation(old_);
    const std::vector<std::string>& entries = edition == 1 ? pinyin_entries : wubi_entries;
    ASSERT_EQ(1, backup_user_data());
    install_fresh_files(old_, entries);
    state.data_state = keep_old_data;
    box_recorder boxes;
    restore_user_data();
    expect_restored_box(boxes.boxes(), static_cast<int>(entries.size()));
    for (const std::string& entry : entries) {
      const bytes saved = users_content(source_of(entry));
      EXPECT_EQ(entry == "yingcyzk.bak" ? compacted(saved) : saved,
                read_bytes_or_empty(old_ + entry))
          << entry;
    }
  }
}

// The user's lists are often empty: an empty file comes back empty, and nothing fails.
TEST_F(UserData, EmptyUserListsAreRestored) {
  write_earlier_installation(old_);
  ASSERT_TRUE(write_bytes(old_ + "userck.txt", bytes()));
  ASSERT_TRUE(write_bytes(old_ + "delck.txt", bytes()));
  ASSERT_EQ(1, backup_user_data());
  install_fresh_files(old_, pinyin_entries);
  box_recorder boxes;
  restore_user_data();
  expect_restored_box(boxes.boxes(), static_cast<int>(pinyin_entries.size()));
  EXPECT_TRUE(is_file(old_ + "userck.txt"));
  EXPECT_EQ(0u, read_bytes_or_empty(old_ + "userck.txt").size());
}

TEST_F(UserData, RestoreIntoAnotherDirectoryCopiesTheArchive) {
  write_earlier_installation(old_);
  ASSERT_EQ(1, backup_user_data());
  const std::string fresh = fresh_dir("C:\\new install\\");
  std::strcpy(state.install_dir, fresh.c_str());
  install_fresh_files(fresh, pinyin_entries);
  box_recorder boxes;
  restore_user_data();
  expect_restored_box(boxes.boxes(), static_cast<int>(pinyin_entries.size()));
  EXPECT_EQ(read_bytes_or_empty(archive()), read_bytes_or_empty(fresh + "yingback.yzz"));
  for (const std::string& entry : pinyin_entries)
    EXPECT_EQ(users_content(source_of(entry)), read_bytes_or_empty(fresh + entry)) << entry;
  // The earlier directory keeps its files and its archive.
  EXPECT_EQ(users_content("yingdwdw.txt"), read_bytes_or_empty(old_ + "yingdwdw.txt"));
}

TEST_F(UserData, ShortArchiveRestoresNothingSilently) {
  for (size_t length : {size_t(10), size_t(99)}) {
    SCOPED_TRACE(length);
    old_ = fresh_dir(old_);
    write_earlier_installation(old_);
    ASSERT_EQ(1, backup_user_data());
    bytes cut = read_bytes_or_empty(archive());
    cut.resize(length);
    ASSERT_TRUE(write_bytes(archive(), cut));
    install_fresh_files(old_, pinyin_entries);
    box_recorder boxes;
    EXPECT_TRUE(restore_user_data());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(fresh_content("yingdwdw.txt"), read_bytes_or_empty(old_ + "yingdwdw.txt"));
  }
}

// The user said Yes, but the backup is gone or cannot be read: the user is told why, in the
// box that tells of files that did not come back, and the backup stays pending.
TEST_F(UserData, ArchiveThatCannotBeReadIsTold) {
  struct case_ {
    const char* title;
    bool remove;  // else held open by another program, with no sharing
    const char* reason;
  } cases[] = {
      {"missing", true, "找不到原有数据的备份文件C:\\old install\\yingback.yzz。"},
      {"held", false, "原有数据的备份文件C:\\old install\\yingback.yzz无法读取。"},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.title);
    old_ = fresh_dir(old_);
    write_earlier_installation(old_);
    ASSERT_EQ(1, backup_user_data());
    mark_restore_pending();
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.remove)
      ASSERT_TRUE(DeleteFileA(archive().c_str()));
    else
      held = CreateFileA(archive().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    box_recorder boxes;
    EXPECT_FALSE(restore_user_data());
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    ASSERT_EQ(1u, boxes.boxes().size());
    EXPECT_EQ(as_ansi_box_text(std::string(c.reason) + "\r\n\r\n" + restore_failed_sentence),
              boxes.boxes()[0].text);
    EXPECT_EQ(as_ansi_box_text("智能映舟"), boxes.boxes()[0].caption);
    EXPECT_TRUE(is_file(old_ + "yingback.pnd"));
  }
}

// Flips a digit of the stored digest of the entry of that name.
bool spoil_digest(const std::string& path, const std::string& name) {
  bytes archive = read_bytes_or_empty(path);
  archive_walk walk;
  if (!begin_walk(byte_span{archive.data(), archive.size()}, &walk)) return false;
  archive_entry entry;
  while (next_entry(&walk, &entry) == entry_status::ok) {
    if (std::strcmp(reinterpret_cast<const char*>(entry.name_field), name.c_str()) != 0) continue;
    const size_t at = static_cast<size_t>(entry.digest - archive.data());
    archive[at] = archive[at] == '0' ? '1' : '0';
    return write_bytes(path, archive);
  }
  return false;
}

TEST_F(UserData, DamagedEntryIsNamedInTheReport) {
  write_earlier_installation(old_);
  ASSERT_EQ(1, backup_user_data());
  ASSERT_TRUE(spoil_digest(archive(), "yingzdym.yzh"));
  install_fresh_files(old_, pinyin_entries);
  mark_restore_pending();
  box_recorder boxes;
  EXPECT_FALSE(restore_user_data());
  // One box names every file that did not come back.
  ASSERT_EQ(1u, boxes.boxes().size());
  const std::string report =
      std::string("yingzdym.yzh....") + shortfall_line + "\r\n\r\n" + restore_failed_sentence;
  EXPECT_EQ(as_ansi_box_text(report), boxes.boxes()[0].text);
  EXPECT_EQ(as_ansi_box_text("智能映舟"), boxes.boxes()[0].caption);
  // The backup is still the only copy of that file.
  EXPECT_TRUE(is_file(old_ + "yingback.pnd"));
  // The fresh file stays; every other file came back.
  EXPECT_EQ(fresh_content("yingzdym.yzh"), read_bytes_or_empty(old_ + "yingzdym.yzh"));
  EXPECT_EQ(users_content("yingdwdw.txt"), read_bytes_or_empty(old_ + "yingdwdw.txt"));
}

// The backup archive lies in a directory the user, and any low-integrity process, can
// write. What it holds beyond the user's own files is never written with the installer's
// rights; it is counted as failed.
TEST_F(UserData, ForeignEntriesAreNotWritten) {
  write_earlier_installation(old_);
  ASSERT_EQ(1, backup_user_data());
  const std::string planted = fresh_dir("C:\\planted\\");
  for (const char* name : {"vivadidu.exe", "yingzu4.ime", "yingdel.exe"}) {
    ASSERT_TRUE(write_bytes(planted + name, text_bytes(std::string("planted ") + name)));
    ASSERT_TRUE(append_to_archive(archive().c_str(), (planted + name).c_str()));
  }
  install_fresh_files(old_, pinyin_entries);
  for (const char* name : {"vivadidu.exe", "yingzu4.ime"})
    ASSERT_TRUE(write_bytes(old_ + name, fresh_content(name)));
  box_recorder boxes;
  restore_user_data();
  EXPECT_EQ(fresh_content("vivadidu.exe"), read_bytes_or_empty(old_ + "vivadidu.exe"));
  EXPECT_EQ(fresh_content("yingzu4.ime"), read_bytes_or_empty(old_ + "yingzu4.ime"));
  EXPECT_FALSE(is_file(old_ + "yingdel.exe"));
  ASSERT_EQ(1u, boxes.boxes().size());
  const std::string report = std::string("vivadidu.exe....yingzu4.ime....yingdel.exe....") +
                             shortfall_line + "\r\n\r\n" + restore_failed_sentence;
  EXPECT_EQ(as_ansi_box_text(report), boxes.boxes()[0].text);
  // The user's own files came back all the same.
  EXPECT_EQ(users_content("yingdwdw.txt"), read_bytes_or_empty(old_ + "yingdwdw.txt"));
}

TEST_F(UserData, OnlyTheBackupListsNamesAreAccepted) {
  state.edition = 1;
  for (const std::string& entry : pinyin_entries) EXPECT_TRUE(is_backup_entry_name(entry.c_str()));
  for (const char* other : {"yingcyzk.bak", "ywb.ov1", "yingpyck.yzh", "vivadidu.exe",
                            "yingback.yzz", "YINGDWDW.TXT", ""})
    EXPECT_FALSE(is_backup_entry_name(other)) << other;
  state.edition = 0;
  EXPECT_TRUE(is_backup_entry_name("yingcyzk.bak"));
  EXPECT_TRUE(is_backup_entry_name("ywb.ov1"));
  EXPECT_FALSE(is_backup_entry_name("yingpyck.bak"));
}

TEST_F(UserData, SilentRestoreAnnouncesNoSuccess) {
  state.run_mode = run_silent;
  write_earlier_installation(old_);
  ASSERT_EQ(1, backup_user_data());
  install_fresh_files(old_, pinyin_entries);
  box_recorder boxes;
  restore_user_data();
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(users_content("yingdwdw.txt"), read_bytes_or_empty(old_ + "yingdwdw.txt"));
}

// Text of some 4 bits per byte: the writer compresses it to about half.
bytes half_compressible(size_t n, unsigned seed) {
  bytes out(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = static_cast<unsigned char>('a' + ((seed >> 16) & 15));
  }
  return out;
}

// The earlier installation on a disk that fills up while the backup is written (a tmpfs
// the harness mounts on C:\yzfull for this run alone).
TEST(BackupOnAFullDisk, GivesNoBackupAndLeavesNoArchive) {
  const std::string dir = "C:\\yzfull\\";
  ULARGE_INTEGER free_bytes, total_bytes;
  ASSERT_TRUE(GetDiskFreeSpaceExA(dir.c_str(), &free_bytes, &total_bytes, nullptr));
  ASSERT_LT(total_bytes.QuadPart, 1u << 20) << "C:\\yzfull is not the small disk of the harness";
  std::strcpy(state.previous_dir, dir.c_str());
  std::strcpy(state.install_dir, dir.c_str());
  state.edition = 1;
  write_earlier_installation(dir);
  // Two large files (the word library, with its .bak copy, and the user's phrases) that
  // the 800 KB disk holds, but not with their backup.
  const bytes library = half_compressible(200 << 10, 1);
  const bytes phrases = half_compressible(200 << 10, 2);
  ASSERT_TRUE(write_bytes(dir + "yingpyck.yzh", library));
  ASSERT_TRUE(write_bytes(dir + "yingdwdw.txt", phrases));

  EXPECT_EQ(0, backup_user_data());
  EXPECT_FALSE(is_file(dir + "yingback.yzz"));
  EXPECT_EQ(library, read_bytes_or_empty(dir + "yingpyck.yzh"));
  EXPECT_EQ(phrases, read_bytes_or_empty(dir + "yingdwdw.txt"));

  // With room enough the same installation is saved: the disk was what failed.
  ASSERT_TRUE(write_bytes(dir + "yingdwdw.txt", text_bytes("few phrases")));
  EXPECT_EQ(1, backup_user_data());
  EXPECT_TRUE(is_file(dir + "yingback.yzz"));
}

}  // namespace
