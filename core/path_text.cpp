#include "core/path_text.h"

#include <cstring>

size_t take_path_file_text(const void* bytes, size_t n, char (&out)[text_capacity]) {
  const size_t taken = n < text_capacity - 1 ? n : text_capacity - 1;
  std::memcpy(out, bytes, taken);
  out[taken] = 0;
  return std::strlen(out);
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

directory_argument directory_from_argument(const char* command_line, char (&dir)[text_capacity]) {
  const char* key = std::strchr(command_line, 'r');
  if (!key) return directory_argument::absent;
  const size_t key_length = sizeof regyz32_argument - 1;
  // strncmp stops at the terminator, so a key cut off by the end of the line fails here.
  if (std::strncmp(key, regyz32_argument, key_length) != 0) return directory_argument::absent;
  char taken[text_capacity];
  size_t n = 0;
  for (const char* c = key + key_length; *c; ++c) {
    if (*c == '"') continue;
    // A directory longer than the path files hold is no directory to record.
    if (n + 1 == sizeof taken) return directory_argument::refused;
    taken[n++] = *c;
  }
  while (n > 0 && taken[n - 1] == ' ') --n;
  taken[n] = 0;
  if (!is_full_directory_path(taken)) return directory_argument::refused;
  std::memcpy(dir, taken, n + 1);
  return directory_argument::taken;
}
