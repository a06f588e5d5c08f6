/*
 * Reads the two command-line keys and turns them into a startup path, recording the silent mode in
 * the shared installer state. The registration key wins over the silent key. choose_run_mode must
 * run before anything that reads state.os_major or state.wow64_dir, because it refreshes them
 * through is_64bit_windows.
 */
#include "setup/run_mode.h"

#include <cstdio>
#include <cstring>

#include "archive/contains_text.h"
#include "core/installer_state.h"
#include "core/windows_version.h"

namespace {

constexpr char silent_key[] = "kdczxumd27";
constexpr char register_key[] = "regyz32";

}  // namespace

bool asks_for_registration(const char* command_line) {
  return contains_text(command_line, register_key);
}

bool asks_for_silent_mode(const char* command_line) {
  // A line that holds both keys is not silent, because the registration check runs first and
  // vetoes the silent key.
  return !asks_for_registration(command_line) && contains_text(command_line, silent_key);
}

startup_path choose_run_mode(const char* command_line) {
  const bool register_flag = asks_for_registration(command_line);
  if (asks_for_silent_mode(command_line)) state.run_mode = run_silent;
  // Always asked, so that os_major and wow64_dir are fresh for what follows.
  const bool windows_64 = is_64bit_windows();
  // Without 64-bit Windows the registration key falls through to the silent or window path.
  if (windows_64 && register_flag) return startup_path::register_companion;
  return state.run_mode == run_silent ? startup_path::silent : startup_path::interactive;
}

directory_argument parse_regyz32_argument(const char* command_line) {
  return directory_from_argument(command_line, state.install_dir);
}
