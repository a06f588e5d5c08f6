// A scratch directory for fuzz entries that unpack archives: made once, emptied between
// inputs, removed at exit, with a check that nothing landed beside it.
#pragma once

#include <string>

struct fuzz_dirs {
  std::string parent;  // holds nothing but target
  std::string target;  // where entries may land, with a final "/"
};

const fuzz_dirs& scratch_dirs();
void clear_dir(const std::string& dir);
// Aborts when anything but the target directory stands in its parent.
void check_confined();
// The names in a directory.
std::string first_name_in(const std::string& dir, bool (*allowed)(const char* name));
