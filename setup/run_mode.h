// The command line decides how the setup runs:
//   "kdczxumd27" anywhere, in any case: the silent mode, the install procedure alone;
//   "regyz32" anywhere, in any case, on 64-bit Windows 6 and later: the 64-bit
//   registration mode, which takes the directory after "regyz32=";
//   anything else, "regyz32" on 32-bit Windows or Windows 5.x included: the window.
// When both keys are present, only "regyz32" counts.
#pragma once

enum class startup_path { interactive, silent, register_companion };

// Sets state.run_mode (run_silent for the silent key, else it stays as it is) and calls
// is_64bit_windows, refreshing state.os_major and state.wow64_dir; returns the path.
startup_path choose_run_mode(const char* command_line);

enum class directory_argument {
  absent,   // no "regyz32=" at the first lower-case "r": install_dir stays as it is
  taken,    // install_dir holds the directory
  refused,  // not a directory an installation can go to: install_dir stays as it is
};

// Takes everything after the first lower-case "r" of the command line, blanks inside
// included, when that "r" begins "regyz32=" exactly (case-sensitive), into
// state.install_dir (at most text_capacity - 1 bytes; a longer one is refused). Quotes are
// no part of a directory
// (`"regyz32=D:\My Files"` and `regyz32="D:\My Files"` name D:\My Files), nor are
// trailing blanks. The directory must be a full path on a drive ("D:\..."), without the
// characters Windows forbids in names; anything else is refused.
directory_argument parse_regyz32_argument(const char* command_line);

// Whether text is a full path on a drive: a letter, ":" and "\", and then no character
// that Windows forbids in a path (control characters, < > : " | ? * and "/").
bool is_full_directory_path(const char* text);
