// The last look at an interactive installation: is install_dir there and usable, does it
// hold enough files, can the word libraries and the IME module be read. The first check
// that fails is reported with advice to download the product again.
#pragma once

#include <cstdint>

// The counters of one look at install_dir; each is one byte (a count above 255 wraps).
struct installed_file_counts {
  // 1 when install_dir lists any entry, + 10 when it can be made the current directory,
  // + 3 when its attributes are exactly FILE_ATTRIBUTE_DIRECTORY: 14 when healthy.
  uint8_t dir_score;
  uint8_t txt_count;    // files whose name contains ".txt" (in any case)
  uint8_t yzh_count;    // files whose name contains ".yzh" and not ".txt"
  uint8_t other_count;  // every other file; subdirectories are not counted
};

// Looks at state.install_dir (a backslash is appended when missing). The process's current
// directory is what it was before.
installed_file_counts count_installed_files();

// Reads up to 20 bytes of install_dir + name into scratch: bytes read * 256 + 0 when 20
// came, else + GetLastError after the short read; the GetLastError of the open when the
// file cannot be opened. 5120 (0x1400) is a readable file of at least 20 bytes.
unsigned probe_file(const char* name, unsigned char (&scratch)[20]);
constexpr unsigned probe_success = 20 * 256;

// Runs the checks in their order (path, file count, Wubi library, Pinyin library, IME
// module). On the first failure shows the report (heading, the lead-in with the
// diagnosis, the advice with the home page, then the code line of the checks that ran,
// for the help desk) in the ANSI box, caption "智能映舟", and returns 1. Returns 0, showing
// nothing, when every check passed or no memory could be had for the report.
int verification_report();
