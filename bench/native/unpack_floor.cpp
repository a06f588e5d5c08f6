// unpack_floor ARCHIVE DIR: the least work an unpacking of a YZZ archive can do, the floor
// that `yzz unpack` is measured against. For every entry: zlib uncompress into a 2 MiB
// buffer, the MD5 of the result (libmd), the file written under its name. Nothing is
// checked: no digest compared, no name vetted, no locked file moved aside, no word list
// compacted.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <md5.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_walk.h"
#include "archive/gbk_text.h"

namespace {

bool read_file(const char* path, std::vector<unsigned char>* bytes) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  struct stat st;
  const bool sized = fstat(fileno(file), &st) == 0;
  if (sized) bytes->resize(static_cast<size_t>(st.st_size));
  const bool whole = sized && std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
  std::fclose(file);
  return whole;
}

void write_file(const char* path, const unsigned char* data, size_t size) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) break;
    data += written;
    size -= static_cast<size_t>(written);
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: unpack_floor ARCHIVE DIR\n");
    return 2;
  }
  std::vector<unsigned char> archive;
  archive_walk walk;
  if (!read_file(argv[1], &archive) || !begin_walk(byte_span{archive.data(), archive.size()}, &walk)) {
    std::fprintf(stderr, "unpack_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  mkdir(argv[2], 0777);
  std::vector<unsigned char> data(work_buffer_size);
  archive_entry entry;
  while (next_entry(&walk, &entry) == entry_status::ok) {
    uLongf unpacked = static_cast<uLongf>(data.size());
    uncompress(data.data(), &unpacked, entry.data.data, static_cast<uLong>(entry.data.size));
    unsigned char digest[16];
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, data.data(), unpacked);
    MD5Final(digest, &context);
    // The names are GBK, as the archive stores them; the file system's are UTF-8.
    char name[sizeof(entry_header::name) + 1], utf8_name[64], path[4096];
    copy_entry_name(entry, name, sizeof name);
    if (!gbk_to_utf8(name, utf8_name, sizeof utf8_name)) continue;
    std::snprintf(path, sizeof path, "%s/%s", argv[2], utf8_name);
    write_file(path, data.data(), unpacked);
  }
  return 0;
}
