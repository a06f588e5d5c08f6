/*
 * Joins install_dir with a file name into a fixed MAX_PATH buffer, and wraps CreateFileA for
 * whole-file writes and shared reads in unique_file handles.
 */
#include "deploy/installed_files.h"

#include <cstdio>

#include "core/installer_state.h"

installed_path::installed_path(const char* name) {
  const int n = std::snprintf(text, sizeof text, "%s%s", state.install_dir, name);
  // Example: a joined length of 260 or more, or an encoding error, leaves the empty text, so
  // fits() is false and callers skip the file.
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) text[0] = 0;
}

void write_whole_file(const char* path, const void* data, size_t size) {
  // Share mode 0 keeps other programs from opening the file while it is written.
  unique_file file(
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD put = 0;
  WriteFile(file.get(), data, static_cast<DWORD>(size), &put, nullptr);
}

unique_file open_for_reading(const char* path) {
  return unique_file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}
