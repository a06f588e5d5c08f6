/*
 * Turns an archive entry's outcome into text: a message box naming an entry that failed, and one
 * setup-log line per entry with a fixed phrase for each entry_result.
 */
#include "deploy/unpack_failure.h"

#include <cstdio>

#include "core/message_box.h"
#include "core/setup_log.h"

namespace {

constexpr char unpack_failure_format[] = "没有成功解压复制%s文件！请重新下载安装。";
constexpr char unpack_failure_caption[] = "智能映舟安装";

const char* result_text(entry_result result) {
  switch (result) {
    case entry_result::written_verified: return "written, digest verified";
    case entry_result::written: return "written (no digest in this archive layout)";
    case entry_result::cut_short: return "NOT written: the archive is cut short or damaged here";
    case entry_result::hostile_name: return "NOT written: its name is no plain file name";
    case entry_result::not_unpacked: return "NOT written: its data cannot be unpacked";
    case entry_result::digest_mismatch: return "NOT written: its data does not match its digest";
    case entry_result::not_written: return "NOT written: the file could not be created or written";
  }
  // Reached only for a value outside the listed cases; the log line then ends with an empty
  // reason.
  return "";
}

}  // namespace

void show_unpack_failure(const char* entry_name) {
  // An entry name is at most 16 bytes; the buffer holds any name a damaged archive yields.
  char text[sizeof unpack_failure_format + 64];
  // A null name shows as empty, and a name longer than the spare 64 bytes is cut by snprintf
  // rather than overrunning text.
  std::snprintf(text, sizeof text, unpack_failure_format, entry_name ? entry_name : "");
  show_message(text, unpack_failure_caption, MB_OK);
}

void log_unpacked_entry(const char* entry_name, size_t bytes, entry_result result) {
  // The byte count is cast to unsigned long to match %lu.
  log_line("entry %s: %lu bytes, %s", entry_name ? entry_name : "",
           static_cast<unsigned long>(bytes), result_text(result));
}
