/*
 * Wraps the ANSI registry calls the integration uses. Keys are opened or created into owned
 * unique_key handles, and REG_SZ text is read and written through buffers of fixed size.
 * create_key and write_text log each outcome through log_line.
 */
#include "integration/registry_access.h"

#include <cstring>

#include "core/setup_log.h"

unique_key open_key(HKEY parent, const char* path, REGSAM access) {
  unique_key key;
  if (RegOpenKeyExA(parent, path, 0, access, key.put()) != ERROR_SUCCESS) key.release();
  return key;
}

unique_key create_key(HKEY parent, const char* name) {
  unique_key key;
  if (RegCreateKeyExA(parent, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) !=
      ERROR_SUCCESS)
    key.release();
  log_line("registry key %s: %s", name ? name : "", key ? "created or opened" : "NOT created");
  return key;
}

bool read_text(HKEY key, const char* name, char* out, size_t capacity) {
  if (capacity == 0) return false;
  DWORD size = static_cast<DWORD>(capacity);
  const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size);
  // A failed query, including data too large for out, is given length capacity, so the check below
  // refuses it.
  size_t length = result == ERROR_SUCCESS ? size : capacity;
  // Drops one stored terminator from the count. With capacity 10, "abc" stored as 4 bytes gives
  // length 3. A 10-byte text with no terminator stays at 10 and is refused, since out has no room
  // left to end it.
  if (length > 0 && length <= capacity && out[length - 1] == 0) --length;
  if (result != ERROR_SUCCESS || length >= capacity) {
    out[0] = 0;
    return false;
  }
  out[length] = 0;
  return true;
}

bool write_text(HKEY key, const char* name, const char* text) {
  const bool written = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                      static_cast<DWORD>(std::strlen(text))) == ERROR_SUCCESS;
  log_line("registry value %s = \"%s\": %s", name ? name : "(default)", text,
           written ? "written" : "NOT written");
  return written;
}
