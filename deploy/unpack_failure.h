// What the user sees when one file of an archive could not be unpacked, and what the
// setup log says of every entry.
#pragma once

// Shows "没有成功解压复制<name>文件！请重新下载安装。" in the ANSI box, caption
// "智能映舟安装", OK. Fits entry_failure_fn, for extract_archive.
void show_unpack_failure(const char* entry_name);

#include <cstddef>

#include "archive/archive_reader.h"

// One log line for an entry: its name, the bytes written, verified or why it was not
// written. Fits entry_report_fn, for extract_archive.
void log_unpacked_entry(const char* entry_name, size_t bytes, entry_result result);
