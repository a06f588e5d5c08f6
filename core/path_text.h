// Directory texts as the setup takes them from a path file or a command line: plain text
// work, without the file system, so that it builds on every system and can be fuzzed.
#pragma once

#include <cstddef>

// Paths and texts are zero-terminated ANSI (GBK) in buffers of this size.
constexpr size_t text_capacity = 200;

// The text of a path file: its first text_capacity - 1 bytes, cut at a zero byte, always
// terminated. Returns the text's length.
size_t take_path_file_text(const void* bytes, size_t n, char (&out)[text_capacity]);

// Whether text is a full path on a drive: a letter, ":" and "\", and then no character
// that Windows forbids in a path (control characters, < > : " | ? * and "/").
bool is_full_directory_path(const char* text);

// The argument of the 64-bit registration mode; the directory follows it.
constexpr char regyz32_argument[] = "regyz32=";

enum class directory_argument {
  absent,   // no "regyz32=" at the first lower-case "r" of the command line
  taken,    // the directory follows "regyz32="
  refused,  // what follows "regyz32=" is no directory an installation can go to
};

// The directory of a "regyz32=" argument: everything after the first lower-case "r" of the
// command line, blanks inside included, when that "r" begins "regyz32=" exactly
// (case-sensitive). Quotes are no part of a directory (`"regyz32=D:\My Files"` and
// `regyz32="D:\My Files"` name D:\My Files), nor are trailing blanks. Refused when it is no
// full path (is_full_directory_path) or does not fit dir; dir is written only when taken.
directory_argument directory_from_argument(const char* command_line, char (&dir)[text_capacity]);
