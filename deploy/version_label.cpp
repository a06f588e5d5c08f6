#include "deploy/version_label.h"

#include <windows.h>

#include <cstddef>

#include "core/handles.h"
#include "core/installer_state.h"
#include "deploy/version_label_text.h"

namespace {

// The region of work_buffer this operation borrows; every module it is used on is smaller.
constexpr size_t label_file_limit = 131072;

}  // namespace

void patch_version_label(const char* path) {
  if (!state.work_buffer) return;
  // One handle for reading and writing back: a file we could read but not write is left
  // as it was instead of being cut.
  unique_file file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      size.QuadPart > static_cast<LONGLONG>(label_file_limit))
    return;
  const DWORD n = static_cast<DWORD>(size.QuadPart);
  DWORD got = 0;
  if (n > 0 && (!ReadFile(file.get(), state.work_buffer, n, &got, nullptr) || got != n)) return;

  relabel_versions(state.work_buffer, n);

  // Written over itself at the same length, so no moment leaves the file empty or short.
  if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return;
  DWORD put = 0;
  if (n > 0) WriteFile(file.get(), state.work_buffer, n, &put, nullptr);
}
