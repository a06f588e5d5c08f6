#include "deploy/net_settings.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/handles.h"
#include "core/install_dir.h"
#include "core/installer_state.h"
#include "deploy/installed_files.h"
#include "deploy/key_value.h"

namespace {

constexpr char edition_flag_file[] = "wbpybz.yzh";
constexpr char net_settings_file[] = "yznetsj.dat";

// The terminator is part of the flag file.
constexpr char pinyin_flag[] = "YZWBPYBZ=1";
constexpr char wubi_flag[] = "YZWBPYBZ=0";
static_assert(sizeof pinyin_flag == 11 && sizeof wubi_flag == 11, "the flag file is 11 bytes");

// The first address has no value of the installer's; the second is the user's site.
constexpr char net_settings_format[] =
    "YZNETURL1=%s\r\nYZNETURL2=%s\r\nYZNETTIME=1\r\nYZBJTIME=7\r\nYZWYTIME=3\r\nYZSJOFF=0"
    "\r\nYZNETTIME0=0\r\nYZBJTIME0=0\r\nYZNEONE=1\r\n";
constexpr char first_address[] = "";
constexpr char first_address_key[] = "YZNETURL1=";
constexpr char second_address_key[] = "YZNETURL2=";
// The stored settings are read this far; the addresses stand in their first lines.
constexpr DWORD stored_settings_read = 1000;
constexpr size_t net_settings_fixed_bytes = sizeof net_settings_format - 1 - 4;
static_assert(net_settings_fixed_bytes == 110, "the settings text is 110 bytes without addresses");

// The first stored_settings_read bytes of the settings file; 0 when there is none.
DWORD read_stored_settings(unsigned char (&text)[stored_settings_read]) {
  const installed_path path(net_settings_file);
  if (!path.fits()) return 0;
  unique_file file = open_for_reading(path.get());
  DWORD got = 0;
  if (!file || !ReadFile(file.get(), text, sizeof text, &got, nullptr)) return 0;
  return got;
}

}  // namespace

void write_net_settings() {
  default_install_dir();

  const installed_path flag_path(edition_flag_file);
  if (flag_path.fits()) {
    const char* flag = state.edition == 1 ? pinyin_flag : wubi_flag;
    write_whole_file(flag_path.get(), flag, sizeof pinyin_flag);
  }

  const installed_path path(net_settings_file);
  if (path.fits()) {
    // The address is bounded by its buffer even if it was left unterminated.
    char address[sizeof state.website_address + 1];
    const size_t length = strnlen(state.website_address, sizeof state.website_address);
    std::memcpy(address, state.website_address, length);
    address[length] = 0;
    char text[net_settings_fixed_bytes + sizeof address];
    const int written =
        std::snprintf(text, sizeof text, net_settings_format, first_address, address);
    if (written > 0 && static_cast<size_t>(written) < sizeof text)
      write_whole_file(path.get(), text, static_cast<size_t>(written));
  }
}

void load_stored_website_address() {
  default_install_dir();
  static_assert(sizeof state.website_address == key_value_capacity, "a value fits the address");
  unsigned char text[stored_settings_read];
  const DWORD length = read_stored_settings(text);
  // This installer writes the user's address as the second key and leaves the first empty.
  find_key_value(text, length, first_address_key, state.website_address);
  if (state.website_address[0] == 0)
    find_key_value(text, length, second_address_key, state.website_address);
}

void prefill_website_address(HWND website_edit) {
  load_stored_website_address();
  SetWindowTextA(website_edit, state.website_address);
}
