/*
 * On Windows 6 and later, writes a known text as install_dir into the path files, reads it back,
 * then restores the saved install_dir and writes the files again. Before Windows 6 it returns
 * false without writing anything.
 */
#include "setup/administrator_probe.h"

#include <cstring>

#include "core/installer_state.h"
#include "core/windows_version.h"
#include "setup/path_file.h"

namespace {

constexpr char probe_text[] = "yingisadmin";

}  // namespace

bool administrator_probe() {
  read_path_file(state.previous_dir);
  is_64bit_windows();
  if (state.os_major < 6) return false;

  char saved[text_capacity];
  std::memcpy(saved, state.install_dir, sizeof saved);
  std::memcpy(state.install_dir, probe_text, sizeof probe_text);
  write_path_files();

  state.install_dir[0] = 0;
  read_path_file(state.install_dir);
  char read_back[text_capacity];
  std::memcpy(read_back, state.install_dir, sizeof read_back);

  std::memcpy(state.install_dir, saved, sizeof saved);
  write_path_files();

  const size_t n = std::strlen(read_back);
  // One trailing backslash is dropped before the comparison, so true means the text read back
  // differs from the one written.
  if (n > 0 && read_back[n - 1] == '\\') read_back[n - 1] = 0;
  return std::strcmp(read_back, probe_text) != 0;
}
