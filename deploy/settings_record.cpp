#include "deploy/settings_record.h"

#include <cstdio>
#include <cstring>

#include "core/installer_state.h"
#include "deploy/installed_files.h"
#include "deploy/user_data.h"

namespace {

constexpr char settings_record_file[] = "yzszsj43.yzh";
constexpr char install_stamp_file[] = "install.yzh";
constexpr unsigned traditional_code_page = 950;

// What the product starts with when there is no record to read: all 0 but these.
constexpr unsigned char default_record_byte8 = 0x36;
constexpr int default_record_ones[] = {9, 10, 12, 15, 19, 22, 24, 36, 41, 43, 54, 58};

void fill_default_record(unsigned char (&record)[settings_record_size]) {
  std::memset(record, 0, sizeof record);
  record[8] = default_record_byte8;
  for (int offset : default_record_ones) record[offset] = 1;
}

// The record's status-window bytes 0 and 21 for each mode: the single-line window is 1,
// the two windows 4 and the Windows-style window 3 (the product numbers them so).
void set_status_window(unsigned char (&record)[settings_record_size], int mode) {
  switch (mode) {
    case 2:
      record[0] = 1, record[21] = 0;
      break;
    case 3:
      record[0] = 4, record[21] = 1;
      break;
    case 4:
      record[0] = 3, record[21] = 1;
      break;
    default:
      record[0] = 0, record[21] = 0;
      break;
  }
}

// The record as write_settings_record leaves it, from the bytes it read.
void adjust_settings_record(unsigned char (&record)[settings_record_size]) {
  if (state.oem_code_page == traditional_code_page) record[15] = 1;
  record[62] = record[63] = 0;
  record[1] = 1;
  record[43] = 1;
  record[54] = 0;
  const bool pinyin = state.edition == 1;
  record[36] = pinyin ? 0 : 1;
  if (pinyin) {
    record[19] = record[25] = record[75] = 1;
    record[22] = record[42] = 0;
    std::memset(record + 27, 0, 9);
    std::memset(record + 66, 0, 4);
    record[80] = 10;
  }
  set_status_window(record, state.status_window_mode);
}

}  // namespace

void write_settings_record() {
  // The user's own record comes back with the restore; without one in the backup the
  // fresh record is adjusted as for a first installation.
  if (state.data_state == keep_old_data && backup_holds(settings_record_file)) return;
  const installed_path path(settings_record_file);
  if (!path.fits()) return;

  unsigned char record[settings_record_size];
  fill_default_record(record);
  {
    unique_file file = open_for_reading(path.get());
    DWORD got = 0;
    if (file) ReadFile(file.get(), record, sizeof record, &got, nullptr);
  }
  adjust_settings_record(record);
  write_whole_file(path.get(), record, sizeof record);
}

int format_install_stamp(DWORD ticks, char (&out)[16]) {
  return std::snprintf(out, sizeof out, "%d", static_cast<int>(ticks));
}

void write_install_stamp() {
  const installed_path path(install_stamp_file);
  if (!path.fits()) return;
  char text[16];
  const int n = format_install_stamp(GetTickCount(), text);
  if (n > 0) write_whole_file(path.get(), text, static_cast<size_t>(n));
}
