#include "setup/run_mode.h"

#include <cstdio>
#include <cstring>

#include "archive/contains_text.h"
#include "core/installer_state.h"
#include "core/windows_version.h"

namespace {

constexpr char silent_key[] = "kdczxumd27";
constexpr char register_key[] = "regyz32";
constexpr char register_argument[] = "regyz32=";

}  // namespace

startup_path choose_run_mode(const char* command_line) {
  const bool register_flag = contains_text(command_line, register_key);
  if (!register_flag && contains_text(command_line, silent_key)) state.run_mode = run_silent;
  // Always asked, so that os_major and wow64_dir are fresh for what follows.
  const bool windows_64 = is_64bit_windows();
  if (windows_64 && register_flag) return startup_path::register_companion;
  return state.run_mode == run_silent ? startup_path::silent : startup_path::interactive;
}

bool is_full_directory_path(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const bool letter = (p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z');
  if (!letter || p[1] != ':' || p[2] != '\\') return false;
  for (p += 3; *p; ++p) {
    // GBK and Big5 trail bytes are 0x40 and above: none of the forbidden ASCII.
    if (*p < 0x20 || std::strchr("<>:\"|?*/", *p)) return false;
  }
  return true;
}

directory_argument parse_regyz32_argument(const char* command_line) {
  const char* key = std::strchr(command_line, 'r');
  if (!key) return directory_argument::absent;
  const size_t key_length = sizeof register_argument - 1;
  // strncmp stops at the terminator, so a key cut off by the end of the line fails here.
  if (std::strncmp(key, register_argument, key_length) != 0) return directory_argument::absent;
  char dir[text_capacity];
  size_t n = 0;
  for (const char* c = key + key_length; *c; ++c) {
    if (*c == '"') continue;
    // A directory longer than the path files hold is no directory to record.
    if (n + 1 == sizeof dir) return directory_argument::refused;
    dir[n++] = *c;
  }
  while (n > 0 && dir[n - 1] == ' ') --n;
  dir[n] = 0;
  if (!is_full_directory_path(dir)) return directory_argument::refused;
  std::memcpy(state.install_dir, dir, n + 1);
  return directory_argument::taken;
}
