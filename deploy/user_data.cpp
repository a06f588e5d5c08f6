#include "deploy/user_data.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "archive/archive_reader.h"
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

constexpr char restore_failed_tail[] = "\r\n\r\n原有数据文件没有成功复制，原有数据不能使用！\r\n";
constexpr char restore_caption[] = "智能映舟";
constexpr wchar_t restored_format[] = L"成功恢复了%d个原有数据文件！";
constexpr wchar_t restored_caption[] = L"智能映舟";

// Where the restore's check works in work_buffer: its report from 0, with room left for
// the closing sentence; the (empty) exclusion list at 4096.
constexpr size_t exclusion_offset = 4096;
constexpr size_t restore_report_capacity = exclusion_offset - sizeof restore_failed_tail;
static_assert(restore_report_capacity >= verify_report_room, "the report has its closing line");

// A backup archive this short holds no entry worth unpacking.
constexpr DWORD least_backup_bytes = 100;
// The restore reads the whole archive; anything larger is no backup of ours.
constexpr DWORD most_backup_bytes = 64u << 20;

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

// The backup archive in memory, released when it goes.
struct loaded_archive {
  locked_global_memory memory;
  DWORD size = 0;
  bool load(const char* path) {
    unique_file file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file.get(), &length) || length.QuadPart > most_backup_bytes) return false;
    const DWORD expected = static_cast<DWORD>(length.QuadPart);
    memory = locked_global_memory(GMEM_MOVEABLE | GMEM_ZEROINIT, expected + 200);
    if (!memory) return false;
    if (!ReadFile(file.get(), memory.data(), expected, &size, nullptr)) size = 0;
    return size >= least_backup_bytes;
  }
  byte_span bytes() const {
    return byte_span{static_cast<const unsigned char*>(memory.data()), size};
  }
};

void show_restore_failed(char* report) {
  std::strcat(report, restore_failed_tail);
  show_message(report, restore_caption, MB_OK);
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
  if (!archive.ok) return 0;
  // Every run starts a new archive.
  remove_file(archive.text);

  bool kept_something = false;
  for (size_t i = 0; i < backup_list_size; ++i) {
    const backup_file& file = backup_list[i];
    if (!listed_for(file, state.edition == 1)) continue;
    bool saved = false;
    if (!save_file(archive.text, file, &saved)) {
      remove_file(archive.text);
      return 0;
    }
    if (saved && file.group != backup_group::optional) kept_something = true;
  }
  // Without anything of the user's the archive would only be offered for nothing.
  if (!kept_something) remove_file(archive.text);
  return kept_something ? 1 : 0;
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

  loaded_archive archive;
  if (!archive.load(here.text)) return true;

  extract_archive(archive.bytes(), mutable_byte_span{state.work_buffer, work_buffer_size},
                  state.install_dir, show_unpack_failure, is_backup_entry_name, log_unpacked_entry);

  char* report = reinterpret_cast<char*>(state.work_buffer);
  char* exclusions = report + exclusion_offset;
  exclusions[0] = 0;
  const int intact = verify_archive(archive.bytes(), state.install_dir, report,
                                    restore_report_capacity, exclusions, is_backup_entry_name);
  if (report[0] != 0) {
    show_restore_failed(report);
    return false;
  }
  if (state.run_mode != run_silent) show_restored(intact);
  return true;
}
