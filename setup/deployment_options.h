// The options of an unattended deployment, read from setup.exe's command line beside the
// silent key (names in any letter case; a value may be quoted, whole or after "="):
//   /LOG="path"         write a log there (any mode); /LOG alone: a new log in %TEMP%
//   /SUPPRESSMSGBOXES   with the silent key: no box, each takes its fixed answer
//   /URL=address        with the silent key: the organisation's web address, stored as
//                       the website page stores a typed one
// Anything else on the line is left to the run modes, as before.
#pragma once

#include <windows.h>

#include <cstddef>

// The website page's field holds 99 bytes; a given address has the same limit.
constexpr size_t most_address_bytes = 99;

enum class options_status {
  usable,
  address_refused,   // /URL longer than the field's 99 bytes or with a control character
  log_path_refused,  // /LOG= names a path longer than MAX_PATH - 1
};

struct deployment_options {
  bool log = false;
  char log_path[MAX_PATH] = {};  // empty: a new log in %TEMP%
  bool suppress_boxes = false;
  bool address_given = false;
  char address[most_address_bytes + 1] = {};
};

// Reads the options of a command line (without the program's name). When an option is
// given twice, the last one counts. A refused value leaves its option unset.
options_status read_deployment_options(const char* command_line, deployment_options* options);

// The address /URL gave for this run (remembered by remember_given_address), or null.
void remember_given_address(const char* address);
const char* given_website_address();
