// One fuzz input is a module file, any bytes: relabelling keeps its length and changes
// nothing but version digits, a 6 to a 7 and a 3 or 7 to a 9.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "deploy/version_label_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> file(data, data + size);
  relabel_versions(file.data(), file.size());
  if (file.size() != size) std::abort();
  for (size_t i = 0; i < size; ++i) {
    if (file[i] == data[i]) continue;
    const bool major = data[i] == '6' && file[i] == '7';
    const bool minor = (data[i] == '3' || data[i] == '7') && file[i] == '9';
    if (!major && !minor) std::abort();
  }
  return 0;
}
