// The command line decides how the setup runs:
//   "kdczxumd27" anywhere, in any case: the silent mode, the install procedure alone;
//   "regyz32" anywhere, in any case, on 64-bit Windows 6 and later: the 64-bit
//   registration mode, which takes the directory after "regyz32=";
//   anything else, "regyz32" on 32-bit Windows or Windows 5.x included: the window.
// When both keys are present, only "regyz32" counts.
#pragma once

#include "core/path_text.h"

enum class startup_path { interactive, silent, register_companion };

// What the command line asks for, read from its text alone: "regyz32" anywhere (the
// registration mode on 64-bit Windows 6 and later, else the window), and the silent key
// without "regyz32".
bool asks_for_registration(const char* command_line);
bool asks_for_silent_mode(const char* command_line);

// Sets state.run_mode (run_silent for the silent key, else it stays as it is) and calls
// is_64bit_windows, refreshing state.os_major and state.wow64_dir; returns the path.
startup_path choose_run_mode(const char* command_line);

// Takes the directory of a "regyz32=" argument (directory_from_argument) into
// state.install_dir; when it is absent or refused, install_dir stays as it is.
directory_argument parse_regyz32_argument(const char* command_line);
