/*
 * Writes the installer's registry entries under HKEY_LOCAL_MACHINE: the autostart command under
 * the Run subkey, the uninstall entry with its display name and uninstaller path, and a user-agent
 * token written after earlier tokens are deleted. The uninstall entry uses the wide API directly,
 * so its Chinese display names are stored as UTF-16; the other entries go through the
 * registry_access helpers. Each writer returns without writing when its parent key cannot be
 * opened.
 */
#include "integration/shell_entries.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "core/installer_state.h"
#include "core/setup_log.h"
#include "integration/registry_access.h"
#include "integration/registry_names.h"

namespace {

// The directory comes straight before the file name, so it must end with a backslash. The quotes
// keep a blank in the path inside one argument.
constexpr char autostart_format[] = "\"%svivadidu.exe\" yz";
constexpr wchar_t pinyin_display_name[] = L"映舟拼音";
constexpr wchar_t wubi_display_name[] = L"映舟五笔";
constexpr wchar_t uninstaller_format[] = L"%ls\\yingdel.exe";

// The digit that the token names put after "lumo" (index 4) and after that (index 5).
constexpr size_t major_digit = 4;
constexpr size_t minor_digit = 5;

// Wide counterpart of write_text: the byte count is the character count times sizeof(wchar_t),
// without the terminator.
bool write_wide_text(HKEY key, const wchar_t* name, const wchar_t* text) {
  const bool written =
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(std::wcslen(text) * sizeof(wchar_t))) == ERROR_SUCCESS;
  log_wide_line(L"registry value %ls = \"%ls\": %ls", name, text, written ? L"written" : L"NOT written");
  return written;
}

}  // namespace

bool compose_autostart_command(const char* install_dir, char* out, size_t size) {
  const int length = std::snprintf(out, size, autostart_format, install_dir);
  // snprintf returns the length it needed. A result equal to size or larger means the command was
  // cut, and the caller then writes no autostart value.
  return length >= 0 && static_cast<size_t>(length) < size;
}

void write_autostart_value(const char* command) {
  unique_key version = open_key(HKEY_LOCAL_MACHINE, current_version_key, KEY_READ);
  if (!version) return;
  unique_key run = create_key(version.get(), run_subkey);
  if (!run) return;
  // The result of the delete is not checked, so a value that does not exist yet does not stop the
  // write below.
  RegDeleteValueA(run.get(), autostart_value);
  write_text(run.get(), autostart_value, command);
}

void write_uninstall_entry() {
  // Edition 1 selects the pinyin name; any other value selects the wubi one.
  const wchar_t* display_name = state.edition == 1 ? pinyin_display_name : wubi_display_name;
  unique_key uninstall;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstall_key, 0, KEY_READ, uninstall.put()) != ERROR_SUCCESS) {
    uninstall.release();
    return;
  }
  unique_key entry;
  if (RegCreateKeyExW(uninstall.get(), uninstall_subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      entry.put(), nullptr) != ERROR_SUCCESS) {
    entry.release();
    log_wide_line(L"registry key %ls: NOT created", uninstall_subkey);
    return;
  }
  log_wide_line(L"registry key %ls: created or opened", uninstall_subkey);
  write_wide_text(entry.get(), display_name_value, display_name);
  wchar_t system_dir[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system_dir, MAX_PATH);
  // Zero means failure, and MAX_PATH or more is the size that would be needed. In both cases no
  // uninstall string is written, while the display name written above stays.
  if (length == 0 || length >= MAX_PATH) return;
  // The 16 extra characters hold the backslash, yingdel.exe and the terminator.
  wchar_t uninstaller[MAX_PATH + 16];
  std::swprintf(uninstaller, sizeof uninstaller / sizeof uninstaller[0], uninstaller_format, system_dir);
  write_wide_text(entry.get(), uninstall_string_value, uninstaller);
}

void write_user_agent_token() {
  unique_key user_agent = open_key(HKEY_LOCAL_MACHINE, user_agent_key, KEY_READ);
  if (!user_agent) return;
  unique_key platform = create_key(user_agent.get(), post_platform_subkey);
  if (!platform) return;
  // The token is a copy of first_version_token, so its two digit places can be changed in turn.
  // The first loop deletes minors 3 to 8 under that token's own major digit. The second loop sets
  // the major digit to 7 and deletes minors 0 to 9. Sixteen names are tried, and failed deletes
  // are ignored, before version_token is written with empty data.
  char token[sizeof first_version_token];
  std::snprintf(token, sizeof token, "%s", first_version_token);
  for (char minor = '3'; minor <= '8'; ++minor) {
    token[minor_digit] = minor;
    RegDeleteValueA(platform.get(), token);
  }
  token[major_digit] = '7';
  for (char minor = '0'; minor <= '9'; ++minor) {
    token[minor_digit] = minor;
    RegDeleteValueA(platform.get(), token);
  }
  write_text(platform.get(), version_token, "");
}
