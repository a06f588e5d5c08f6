/*
 * Gives the fuzz runs one temporary directory per process holding a single subdirectory t, where
 * archives unpack. scratch_dirs makes both under TMPDIR, or /tmp when that is unset or empty, and
 * registers an exit handler that empties and removes them. clear_dir unlinks entries between
 * inputs, and check_confined aborts when anything besides t appears in the parent.
 */
#include "tests/fuzz/fuzz_dirs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

void clear_dir(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        unlink((dir + "/" + e->d_name).c_str());
    }
    closedir(d);
  }
}

// Made once and never freed, so the exit handler can still use it.
const fuzz_dirs& scratch_dirs() {
  // Built by the first call only; the exit handler calls scratch_dirs again and gets this same
  // object.
  static const fuzz_dirs* const made = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/yzfuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) std::abort();
    if (mkdir((pattern + "/t").c_str(), 0700) != 0) std::abort();
    std::atexit([] {
      clear_dir(scratch_dirs().target);
      rmdir(scratch_dirs().target.c_str());
      rmdir(scratch_dirs().parent.c_str());
    });
    return new fuzz_dirs{pattern, pattern + "/t/"};
  }();
  return *made;
}

void check_confined() {
  DIR* d = opendir(scratch_dirs().parent.c_str());
  if (d == nullptr) std::abort();
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
        std::strcmp(e->d_name, "t") != 0) {
      std::fprintf(stderr, "entry escaped the target directory: %s\n", e->d_name);
      std::abort();
    }
  }
  closedir(d);
}

std::string first_name_in(const std::string& dir, bool (*allowed)(const char* name)) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      // Returns the first name the filter refuses, or an empty string when all pass or the
      // directory cannot be opened.
      if (!allowed(e->d_name)) {
        found = e->d_name;
        break;
      }
    }
    closedir(d);
  }
  return found;
}
