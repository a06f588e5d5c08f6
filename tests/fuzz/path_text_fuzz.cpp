// One fuzz input is both a path file's bytes and a command line: the directory taken from
// either stays inside its 200-byte buffer, a "regyz32=" directory is taken only as a full
// path without quotes, and the backup's names joined to a path file's directory fit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/entry_name.h"
#include "core/path_text.h"
#include "deploy/backup_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char previous_dir[text_capacity];
  std::memset(previous_dir, 'P', sizeof previous_dir);
  const size_t n = take_path_file_text(data, size, previous_dir);
  if (n >= text_capacity || previous_dir[n] != 0) std::abort();
  for (size_t i = 0; i < backup_list_size; ++i) {
    char joined[max_path_bytes];
    if (join_path(previous_dir, backup_list[i].name, joined, sizeof joined) &&
        std::strlen(joined) >= sizeof joined)
      std::abort();
  }

  // The command line is a heap block of exactly its text and terminator.
  std::vector<char> command_line(data, data + size);
  command_line.push_back(0);
  char dir[text_capacity];
  std::memset(dir, 'D', sizeof dir);
  switch (directory_from_argument(command_line.data(), dir)) {
    case directory_argument::taken:
      if (!std::memchr(dir, 0, sizeof dir) || !is_full_directory_path(dir) || std::strchr(dir, '"'))
        std::abort();
      break;
    case directory_argument::absent:
    case directory_argument::refused:
      if (dir[0] != 'D') std::abort();  // nothing written
      break;
  }
  return 0;
}
