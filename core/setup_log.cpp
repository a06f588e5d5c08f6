#include "core/setup_log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "core/handles.h"

namespace {

constexpr unsigned char byte_order_mark[] = {0xEF, 0xBB, 0xBF};
constexpr char new_log_format[] = "%syzsetup-%04u%02u%02u-%u.log";
// Enough numbers for every run of a day on one machine; beyond them the folder is full.
constexpr unsigned most_logs_a_day = 10000;
// A line holds the longest text the setup composes: a verification report of every entry.
constexpr size_t line_chars = 16384;

unique_file log_file;

// One process, one thread: the line is composed in place.
char ansi_text[line_chars];
wchar_t wide_text[line_chars];
char utf8_text[line_chars * 3 + 2];

unique_file create_log(const char* path, DWORD disposition) {
  return unique_file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool start_log(unique_file file) {
  if (!file) return false;
  DWORD written = 0;
  if (!WriteFile(file.get(), byte_order_mark, sizeof byte_order_mark, &written, nullptr) ||
      written != sizeof byte_order_mark)
    return false;
  log_file = std::move(file);
  return true;
}

// The first text_length characters of wide_text, behind the time, go out as one UTF-8 line.
void write_line(size_t text_length) {
  for (size_t i = 0; i < text_length; ++i)
    if (wide_text[i] < 0x20 || wide_text[i] == 0x7F) wide_text[i] = L' ';
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32];
  const int stamp_length =
      std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", now.wYear,
                    now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  if (stamp_length <= 0) return;
  std::memcpy(utf8_text, stamp, static_cast<size_t>(stamp_length));
  const int converted =
      text_length == 0
          ? 0
          : WideCharToMultiByte(
                CP_UTF8, 0, wide_text, static_cast<int>(text_length), utf8_text + stamp_length,
                static_cast<int>(sizeof utf8_text) - stamp_length - 2, nullptr, nullptr);
  size_t length =
      static_cast<size_t>(stamp_length) + static_cast<size_t>(converted > 0 ? converted : 0);
  utf8_text[length++] = '\r';
  utf8_text[length++] = '\n';
  DWORD written = 0;
  WriteFile(log_file.get(), utf8_text, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace

bool open_setup_log(const char* path) {
  close_setup_log();
  if (!path || path[0] == 0) return false;
  return start_log(create_log(path, CREATE_ALWAYS));
}

bool open_new_setup_log(char* chosen, size_t capacity) {
  close_setup_log();
  if (capacity) chosen[0] = 0;
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return false;
  SYSTEMTIME today;
  GetLocalTime(&today);
  for (unsigned number = 1; number <= most_logs_a_day; ++number) {
    char path[MAX_PATH];
    const int length = std::snprintf(path, sizeof path, new_log_format, folder, today.wYear,
                                     today.wMonth, today.wDay, number);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path) return false;
    // CREATE_NEW never replaces a file; a name taken meanwhile by another run is skipped.
    unique_file file = create_log(path, CREATE_NEW);
    if (!file) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    if (!start_log(std::move(file))) return false;
    if (capacity) std::snprintf(chosen, capacity, "%s", path);
    return true;
  }
  return false;
}

bool setup_log_is_open() { return static_cast<bool>(log_file); }

void log_line(const char* format, ...) {
  if (!log_file) return;
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(ansi_text, sizeof ansi_text, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  const int wide_length = length == 0 ? 0
                                      : MultiByteToWideChar(CP_ACP, 0, ansi_text, -1, wide_text,
                                                            static_cast<int>(line_chars));
  write_line(wide_length > 0 ? static_cast<size_t>(wide_length - 1) : 0);
}

void log_wide_line(const wchar_t* format, ...) {
  if (!log_file) return;
  wide_text[line_chars - 1] = 0;
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vswprintf(wide_text, line_chars, format, arguments);
  va_end(arguments);
  // A text cut at the end of the buffer is still written, as far as it goes.
  write_line(length >= 0 ? static_cast<size_t>(length) : std::wcslen(wide_text));
}

void close_setup_log() { log_file.reset(); }
