#include "deploy/user_data.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "archive/archive_reader.h"
#include "archive/archive_walk.h"
#include "archive/archive_writer.h"
#include "archive/entry_name.h"
#include "archive/file_ops.h"
#include "core/handles.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/setup_log.h"
#include "deploy/backup_list.h"
#include "deploy/unpack_failure.h"

namespace {

constexpr char backup_archive[] = "yingback.yzz";
// The backup is written whole under this name before it takes the archive's place.
constexpr char backup_being_written[] = "yingback.tmp";
// Beside the archive while it is the only copy of the user's data.
constexpr char restore_pending_mark[] = "yingback.pnd";
constexpr char restore_pending_text[] = "yingback.yzz\r\n";

constexpr char restore_failed_tail[] = "\r\n\r\n原有数据文件没有成功复制，原有数据不能使用！\r\n";
constexpr char restore_caption[] = "智能映舟";
constexpr wchar_t restored_format[] = L"成功恢复了%d个原有数据文件！";
constexpr wchar_t restored_caption[] = L"智能映舟";
// Why the restore could not even start, told in the same box as failed files.
constexpr char archive_missing_format[] = "找不到原有数据的备份文件%s。";
constexpr char archive_unreadable_format[] = "原有数据的备份文件%s无法读取。";
constexpr char archive_no_memory_format[] = "内存不足，无法读取原有数据的备份文件%s。";

// Where the restore's check works in work_buffer: its report from 0, with room left for
// the closing sentence; the (empty) exclusion list at 4096.
constexpr size_t exclusion_offset = 4096;
constexpr size_t restore_report_capacity = exclusion_offset - sizeof restore_failed_tail;
static_assert(restore_report_capacity >= verify_report_room, "the report has its closing line");
static_assert(restore_report_capacity >= sizeof archive_no_memory_format + MAX_PATH,
              "a reason with its path fits the report");

// A backup archive this short holds no entry worth unpacking.
constexpr DWORD least_backup_bytes = 100;

struct dir_path {
  char text[MAX_PATH];
  bool ok;
  dir_path(const char* dir, const char* name) : ok(join_path(dir, name, text, sizeof text)) {
    if (!ok) text[0] = 0;
  }
};

bool is_directory(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_file(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Saves one file of the list; false when the archive could not take it.
bool save_file(const char* archive, const backup_file& file, bool* saved) {
  const dir_path source(state.previous_dir, file.name);
  const dir_path entry(state.previous_dir, file.entry);
  if (!source.ok || !entry.ok) return true;
  // An older .bak is saved when the file itself is gone; the copy's result does not matter.
  if (file.group == backup_group::through_copy) CopyFileA(source.text, entry.text, FALSE);
  const char* saved_from = file.group == backup_group::through_copy ? entry.text : source.text;
  switch (append_file_to_archive(archive, saved_from)) {
    case append_outcome::appended:
      log_line("backup: saved %s", saved_from);
      *saved = true;
      return true;
    case append_outcome::archive_failed:
      log_line("backup: the archive could not take %s: no backup", saved_from);
      return false;
    case append_outcome::refused:
    case append_outcome::source_skipped:
      return true;
  }
  return true;
}

// Packs the list into the archive at path; the result is backup_user_data's.
int pack_backup_list(const char* path) {
  bool kept_something = false;
  for (size_t i = 0; i < backup_list_size; ++i) {
    const backup_file& file = backup_list[i];
    if (!listed_for(file, state.edition == 1)) continue;
    bool saved = false;
    if (!save_file(path, file, &saved)) return 0;
    if (saved && file.group != backup_group::optional) kept_something = true;
  }
  return kept_something ? 1 : 0;
}

// The backup archive, read where it lies through a mapping: an archive of any size the
// user's files make, without a copy in memory.
enum class load_result { loaded, missing, unreadable, no_memory, too_short };

struct mapped_archive {
  unique_file file;
  unique_kernel_handle mapping;
  unique_mapped_view view;
  size_t size = 0;

  load_result load(const char* path) {
    file.reset(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                 ? load_result::missing
                 : load_result::unreadable;
    }
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file.get(), &length)) return load_result::unreadable;
    if (length.QuadPart < static_cast<LONGLONG>(least_backup_bytes)) return load_result::too_short;
    if (static_cast<unsigned long long>(length.QuadPart) > SIZE_MAX) return load_result::no_memory;
    mapping.reset(CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return load_result::unreadable;
    view.reset(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
    if (!view) return load_result::no_memory;
    size = static_cast<size_t>(length.QuadPart);
    return load_result::loaded;
  }
  byte_span bytes() const { return byte_span{static_cast<const unsigned char*>(view.get()), size}; }
};

void show_restore_failed(char* report) {
  std::strcat(report, restore_failed_tail);
  show_message(report, restore_caption, MB_OK);
}

void show_restore_impossible(load_result why, const char* path, char* report) {
  const char* format = why == load_result::missing     ? archive_missing_format
                       : why == load_result::no_memory ? archive_no_memory_format
                                                       : archive_unreadable_format;
  std::snprintf(report, restore_report_capacity, format, path);
  show_restore_failed(report);
}

void show_restored(int count) {
  wchar_t text[sizeof restored_format / sizeof restored_format[0] + 16];
  std::swprintf(text, sizeof text / sizeof text[0], restored_format, count);
  show_message(text, restored_caption, MB_OK);
}

}  // namespace

bool is_backup_entry_name(const char* name) { return is_backup_entry_for(name, state.edition == 1); }

int backup_user_data() {
  if (state.previous_dir[0] == 0 || !is_directory(state.previous_dir)) return 0;
  const dir_path archive(state.previous_dir, backup_archive);
  const dir_path written(state.previous_dir, backup_being_written);
  const dir_path mark(state.previous_dir, restore_pending_mark);
  if (!archive.ok || !written.ok || !mark.ok) return 0;
  if (is_file(mark.text)) {
    // The only copy of the user's data: it is what this run restores.
    if (is_file(archive.text)) {
      log_line("backup: %s is still waiting for its restore and is kept as it is", archive.text);
      return 1;
    }
    remove_file(mark.text);
  }

  // What a killed run left half written is no backup.
  if (remove_file(written.text) != 0 && is_file(written.text)) return 0;
  const int result = pack_backup_list(written.text);
  if (result == 0) {
    remove_file(written.text);
    // Without anything of the user's an older archive would only be offered for nothing.
    remove_file(archive.text);
    return 0;
  }
  SetFileAttributesA(archive.text, FILE_ATTRIBUTE_NORMAL);
  if (!MoveFileExA(written.text, archive.text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    log_line("backup: %s could not replace the older archive: no backup", written.text);
    remove_file(written.text);
    return 0;
  }
  return 1;
}

void mark_restore_pending() {
  const dir_path mark(state.previous_dir, restore_pending_mark);
  if (state.previous_dir[0] == 0 || !mark.ok) return;
  unique_file file(CreateFileA(mark.text, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    log_line("backup: the mark %s could not be written", mark.text);
    return;
  }
  DWORD written = 0;
  WriteFile(file.get(), restore_pending_text, sizeof restore_pending_text - 1, &written, nullptr);
  // It must outlast a power cut that comes while the user's files are being overwritten.
  FlushFileBuffers(file.get());
}

void clear_restore_pending() {
  const dir_path mark(state.previous_dir, restore_pending_mark);
  if (state.previous_dir[0] != 0 && mark.ok) remove_file(mark.text);
}

bool backup_holds(const char* entry_name) {
  const dir_path kept(state.previous_dir, backup_archive);
  if (state.previous_dir[0] == 0 || !kept.ok) return false;
  mapped_archive archive;
  if (archive.load(kept.text) != load_result::loaded) return false;
  archive_walk walk;
  if (!begin_walk(archive.bytes(), &walk)) return false;
  archive_entry entry;
  while (next_entry(&walk, &entry) == entry_status::ok) {
    char name[sizeof(entry_header::name) + 1];
    copy_entry_name(entry, name, sizeof name);
    if (std::strcmp(name, entry_name) == 0) return true;
  }
  return false;
}

bool restore_user_data() {
  if (!state.work_buffer) return true;
  const dir_path kept(state.previous_dir, backup_archive);
  const dir_path here(state.install_dir, backup_archive);
  if (!here.ok) return true;
  // Byte for byte, as the path file stored the directory.
  if (kept.ok && state.previous_dir[0] != 0 &&
      std::strcmp(state.install_dir, state.previous_dir) != 0)
    CopyFileA(kept.text, here.text, FALSE);

  char* report = reinterpret_cast<char*>(state.work_buffer);
  mapped_archive archive;
  const load_result loaded = archive.load(here.text);
  if (loaded == load_result::too_short) {
    clear_restore_pending();
    return true;
  }
  if (loaded != load_result::loaded) {
    log_line("restore: %s cannot be read", here.text);
    show_restore_impossible(loaded, here.text, report);
    return false;
  }

  // Failed entries are named once, in the check's report: an archive planted with
  // thousands of them must not bring thousands of boxes.
  extract_archive_sized(archive.bytes(), state.install_dir, nullptr, is_backup_entry_name,
                        log_unpacked_entry);

  char* exclusions = report + exclusion_offset;
  exclusions[0] = 0;
  const int intact = verify_archive(archive.bytes(), state.install_dir, report,
                                    restore_report_capacity, exclusions, is_backup_entry_name);
  if (report[0] != 0) {
    show_restore_failed(report);
    return false;
  }
  clear_restore_pending();
  if (state.run_mode != run_silent) show_restored(intact);
  return true;
}
