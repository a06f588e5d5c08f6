// One fuzz input is a word library's text, any bytes: the compaction works in place within
// the text and the 12 bytes of room after it, keeps no more than it had, and ends with its
// trailer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> text(data, data + size);
  text.resize(size + word_list_trailer_size);
  const bool had_trailer =
      size >= word_list_trailer_size && std::memcmp(data + size - 12, "YING", 4) == 0;
  const size_t kept = compact_word_list(text.data(), size);
  if (kept > size) std::abort();
  if (had_trailer) {
    // Compacted already: left as it was.
    if (kept != size - 12 || std::memcmp(text.data(), data, size) != 0) std::abort();
  } else if (std::memcmp(text.data() + kept, "YING", 4) != 0) {
    std::abort();
  }
  return 0;
}
