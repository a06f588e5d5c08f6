/*
 * Places a file into a system directory, and on failure logs it and tells the user in one message
 * box. system_copy tries an overwrite first, then moves the old file aside with rename_aside and
 * copies again. uninstaller_copy makes only the first attempt. Both build the real path from
 * copy_dir but log and show the path under shown_dir.
 */
#include "deploy/system_copy.h"

#include <windows.h>

#include <cstdio>

#include "archive/file_ops.h"
#include "core/message_box.h"
#include "core/setup_log.h"

namespace {

constexpr char copy_failed_format[] =
    "没有成功复制%s文件，请退出安装程序并手动删除该文件后重新安装！";
constexpr char copy_failed_caption[] = "智能映舟(映舟五笔)安装";

// A directory whose name could not be read is no directory: never the drive's root.
bool system_path(char* out, size_t capacity, const char* dir, const char* name) {
  // An empty dir gives no path, so name never lands at the drive root; a path cut short by
  // capacity also gives false.
  if (dir[0] == 0) return false;
  const int written = std::snprintf(out, capacity, "%s\\%s", dir, name);
  return written >= 0 && static_cast<size_t>(written) < capacity;
}

bool copy_over(const char* source, const char* target) {
  // Leaving only the archive bit clears read-only, so the overwriting CopyFileA is not refused for
  // that reason.
  SetFileAttributesA(target, FILE_ATTRIBUTE_ARCHIVE);
  return CopyFileA(source, target, FALSE) != 0;
}

void show_copy_failed(const system_target& target, const char* name) {
  char shown[MAX_PATH];
  if (!system_path(shown, sizeof shown, target.shown_dir, name)) shown[0] = 0;
  // The format's own size plus MAX_PATH leaves room for any shown path that system_path accepts.
  char text[sizeof copy_failed_format + MAX_PATH];
  std::snprintf(text, sizeof text, copy_failed_format, shown);
  show_message(text, copy_failed_caption, MB_OK);
}

}  // namespace

bool system_copy(const char* source, const system_target& target, const char* name) {
  char path[MAX_PATH];
  if (system_path(path, sizeof path, target.copy_dir, name)) {
    if (copy_over(source, path)) {
      log_line("system file %s placed from %s", path, source);
      return true;
    }
    // Once the file in use is renamed, its name is free for the second, plain copy below.
    rename_aside(path);
    if (CopyFileA(source, path, FALSE)) {
      log_line("system file %s placed from %s, the one in use moved aside", path, source);
      return true;
    }
  }
  log_line("system file %s\\%s NOT placed from %s", target.shown_dir, name, source);
  show_copy_failed(target, name);
  return false;
}

bool uninstaller_copy(const char* source, const system_target& target, const char* name) {
  char path[MAX_PATH];
  if (system_path(path, sizeof path, target.copy_dir, name) && copy_over(source, path)) {
    log_line("system file %s placed from %s", path, source);
    return true;
  }
  log_line("system file %s\\%s NOT placed from %s", target.shown_dir, name, source);
  show_copy_failed(target, name);
  return false;
}
