// The version labels inside a module's bytes, rewritten in memory: the part of the
// relabelling that needs no file, so that it builds on every system and can be fuzzed.
#pragma once

#include <cstddef>

// Rewrites, at every occurrence (aligned or not) of the UTF-16LE product name followed by
// a space, any character and "6.3" or "6.7", the version to "7.9"; only the low bytes of
// the version characters are compared and written. Reads and writes only bytes[0, n).
void relabel_versions(unsigned char* bytes, size_t n);
