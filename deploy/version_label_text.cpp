#include "deploy/version_label_text.h"

namespace {

constexpr char16_t product_name[] = u"智能映舟输入平台";
constexpr size_t product_name_chars = sizeof product_name / sizeof product_name[0] - 1;
constexpr size_t product_name_bytes = 2 * product_name_chars;

// Offsets after the name, in bytes, of the low bytes of the label's characters 0, 2, 3, 4:
// " ?6.3" reads as space, anything, major digit, point, minor digit.
constexpr size_t space_at = 0, major_at = 4, point_at = 6, minor_at = 8;
// Every byte a match tests lies within this many bytes from the name's start.
constexpr size_t tested_span = product_name_bytes + minor_at + 1;

bool product_name_at(const unsigned char* bytes) {
  for (size_t i = 0; i < product_name_chars; ++i) {
    if (bytes[2 * i] != (product_name[i] & 0xFF) || bytes[2 * i + 1] != (product_name[i] >> 8))
      return false;
  }
  return true;
}

}  // namespace

void relabel_versions(unsigned char* bytes, size_t n) {
  size_t p = 0;
  while (p + tested_span <= n) {
    unsigned char* label = bytes + p + product_name_bytes;
    if (product_name_at(bytes + p) && label[space_at] == ' ' && label[major_at] == '6' &&
        label[point_at] == '.' && (label[minor_at] == '3' || label[minor_at] == '7')) {
      label[major_at] = '7';
      label[minor_at] = '9';
      p += product_name_bytes + 1;
    } else {
      ++p;
    }
  }
}
