/*
 * Finds KEY=value pairs by a raw byte scan of a length-bounded text. The scan is not tied to
 * lines, and the value is cut at the first byte of 0x20 or below.
 */
#include "deploy/key_value.h"

#include <cstring>

namespace {

// One byte short of the capacity, so the terminator always fits.
constexpr size_t longest_value = key_value_capacity - 1;

}  // namespace

size_t find_key_value(const unsigned char* text, size_t length, const char* key,
                      char (&value)[key_value_capacity]) {
  value[0] = 0;
  const size_t key_length = std::strlen(key);
  if (length == 0 || key_length == 0) return length;
  for (size_t i = 0; i + key_length <= length; ++i) {
    if (std::memcmp(text + i, key, key_length) != 0) continue;
    size_t at = i + key_length;
    size_t n = 0;
    // Example: text "A=xy z" with key "A=" matches at 0, copies "xy", stops at the blank and
    // returns 4.
    while (at < length && n < longest_value && text[at] > 0x20)
      value[n++] = static_cast<char>(text[at++]);
    value[n] = 0;
    return at;
  }
  return length;
}
