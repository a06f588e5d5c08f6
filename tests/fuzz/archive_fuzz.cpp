// One fuzz input is one archive in memory: it is unpacked into a scratch directory,
// verified against what landed, searched for named entries, and its bytes are compacted
// as a word list. Every buffer is a heap block of exactly its size, so the sanitizers see
// a single byte read or written past it. An entry that lands outside the scratch
// directory aborts the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "archive/contains_text.h"
#include "archive/word_list.h"
#include "tests/fuzz/fuzz_dirs.h"

namespace {

// Small enough to keep runs fast, large enough for several entries of a real payload.
constexpr size_t fuzz_scratch_size = 65536 + scratch_reserve;

void ignore_failure(const char* name) {
  // The name must be a readable, terminated text.
  volatile size_t n = std::strlen(name);
  (void)n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_dirs& d = scratch_dirs();
  std::vector<unsigned char> archive(data, data + size);
  const byte_span span{archive.data(), archive.size()};

  std::vector<unsigned char> scratch(fuzz_scratch_size);
  extract_archive(span, mutable_byte_span{scratch.data(), scratch.size()}, d.target.c_str(),
                  ignore_failure);
  check_confined();

  std::vector<char> report(300);
  verify_archive(span, d.target.c_str(), report.data(), report.size(), "yingcyzk.bak a.txt ");
  if (std::memchr(report.data(), 0, report.size()) == nullptr) std::abort();
  clear_dir(d.target);

  extract_entry(span, "a.txt", mutable_byte_span{scratch.data(), scratch.size()});
  extract_entry_length(span, "lumo1.bmp", mutable_byte_span{scratch.data(), 102});

  std::vector<unsigned char> text(size + word_list_trailer_size);
  if (size > 0) std::memcpy(text.data(), data, size);
  if (compact_word_list(text.data(), size) > size) std::abort();

  const std::string half(reinterpret_cast<const char*>(data), size / 2);
  const std::string rest(reinterpret_cast<const char*>(data) + size / 2, size - size / 2);
  contains_text(half.c_str(), rest.c_str());
  return 0;
}
