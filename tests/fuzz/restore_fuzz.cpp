// One fuzz input is a backup archive as the restore reads it from a directory the user can
// write: it is unpacked and checked with the backup list as the filter. Nothing but the
// list's names may land, and nothing outside the scratch directory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "deploy/backup_list.h"
#include "tests/fuzz/fuzz_dirs.h"

namespace {

constexpr size_t fuzz_scratch_size = 65536 + scratch_reserve;

bool pinyin_entry(const char* name) { return is_backup_entry_for(name, true); }

void ignore_failure(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_dirs& d = scratch_dirs();
  std::vector<unsigned char> archive(data, data + size);
  const byte_span span{archive.data(), archive.size()};
  std::vector<unsigned char> scratch(fuzz_scratch_size);
  extract_archive(span, mutable_byte_span{scratch.data(), scratch.size()}, d.target.c_str(),
                  ignore_failure, pinyin_entry);
  check_confined();
  if (!first_name_in(d.target, pinyin_entry).empty()) std::abort();
  std::vector<char> report(4096 - 64);
  verify_archive(span, d.target.c_str(), report.data(), report.size(), "", pinyin_entry);
  if (std::memchr(report.data(), 0, report.size()) == nullptr) std::abort();
  clear_dir(d.target);
  return 0;
}
