// One fuzz input is a key and a settings text: the first byte gives the key's length, the
// key follows, the rest is the text. The lookup must stay inside the text and leave a
// terminated value of at most 250 bytes that does follow the key.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deploy/key_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t key_length = data[0] % 16;
  if (size < 1 + key_length) return 0;
  std::string key(reinterpret_cast<const char*>(data) + 1, key_length);
  // A key is a text: no zero byte inside.
  for (char& c : key)
    if (c == 0) c = 'K';
  // The text is a heap block of exactly its length.
  const std::vector<unsigned char> text(data + 1 + key_length, data + size);
  char value[key_value_capacity];
  std::memset(value, 'X', sizeof value);
  const size_t end = find_key_value(text.data(), text.size(), key.c_str(), value);
  const void* terminator = std::memchr(value, 0, sizeof value);
  if (terminator == nullptr || end > text.size()) std::abort();
  const size_t n = std::strlen(value);
  if (n > 250) std::abort();
  if (n > 0) {
    // The value is the text's bytes right before the returned offset, after the key.
    if (end < n + key.size() || std::memcmp(text.data() + end - n, value, n) != 0 ||
        std::memcmp(text.data() + end - n - key.size(), key.data(), key.size()) != 0)
      std::abort();
  }
  return 0;
}
