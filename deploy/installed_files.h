// Plain access to the files of the installation directory, as every settings writer and
// checker of the deployment needs it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "core/handles.h"

// state.install_dir (which ends with a backslash) followed by name; the empty text when the
// path does not fit.
struct installed_path {
  char text[MAX_PATH];
  explicit installed_path(const char* name);
  const char* get() const { return text; }
  bool fits() const { return text[0] != 0; }
};

// Creates or truncates the file and writes the bytes in one call. Silent: a file that
// cannot be created is not written.
void write_whole_file(const char* path, const void* data, size_t size);

// The file opened for reading, others may read and write it meanwhile.
unique_file open_for_reading(const char* path);
