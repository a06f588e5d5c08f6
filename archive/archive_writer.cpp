/*
 * Appends one file as an entry to a YZZ archive, creating the archive when nothing stands at its
 * path. append_entry first opens the archive and reads its header (open_archive). It then walks
 * the existing entry headers to find where the last one ends and to refuse a name already present
 * (find_end). Only after that does it read, digest and compress the source, write the entry at
 * that end and rewrite the header. The public functions pick the current or legacy layout, and two
 * of them reduce the outcome to a bool.
 */
#include "archive/archive_writer.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "archive/archive_format.h"
#include "archive/entry_name.h"
#include "archive/file_io.h"
#include "archive/md5_hex.h"

namespace {

// Compression gets at least this much room, so a small file may grow by compressing.
constexpr size_t min_compress_capacity = 8192;

// Opens the archive, creating it empty when nothing stands at path, and reads its header.
// An existing file that cannot be opened for reading and writing is never recreated:
// that would throw away its entries.
bool open_archive(const char* path, archive_layout layout, file_io::scoped_file* archive,
                  unsigned char header[sizeof(archive_header)]) {
  archive->reset(file_io::open_read_write(path));
  if (*archive) {
    if (file_io::read(archive->get(), header, sizeof(archive_header)) != sizeof(archive_header))
      return false;
    // Only the second magic byte decides the layout, and an archive of the other layout is
    // refused, so the two entry shapes are never mixed in one file.
    const bool current = header[1] == current_layout_mark;
    return current == (layout == archive_layout::current);
  }
  if (file_io::kind_of(path) != file_io::path_kind::missing) return false;
  archive->reset(file_io::create(path));
  if (!*archive) return false;
  // A new archive starts with a count of zero, and its total is its own 10-byte header.
  std::memset(header, 0, sizeof(archive_header));
  header[0] = archive_magic_lead;
  header[1] = layout == archive_layout::current ? current_layout_mark : legacy_layout_mark;
  store_u32le(header + offsetof(archive_header, total), sizeof(archive_header));
  return file_io::write(archive->get(), header, sizeof(archive_header)) == sizeof(archive_header);
}

enum class walk_result { end_found, name_taken, damaged };

// Steps over the existing entries by their headers; leaves *end at the end of the last one.
walk_result find_end(file_io::handle archive, archive_layout layout, uint32_t count,
                     const char* name, uint64_t* end) {
  const layout_shape shape = shape_of(layout);
  uint64_t file_length = 0;
  if (!file_io::length(archive, &file_length)) return walk_result::damaged;
  uint64_t at = sizeof(archive_header);
  unsigned char header[sizeof(entry_header)];
  for (uint32_t i = 0; i < count; ++i) {
    if (!file_io::seek(archive, at) ||
        file_io::read(archive, header, shape.header_size) != shape.header_size ||
        std::memcmp(header, entry_tag, sizeof entry_tag) != 0)
      return walk_result::damaged;
    const char* existing = reinterpret_cast<const char*>(header + sizeof entry_tag);
    // Names are compared byte for byte and case-sensitively, up to the field width; the writer
    // zero-fills the rest of the field.
    if (std::strncmp(existing, name, shape.name_size) == 0) return walk_result::name_taken;
    // Each entry spans its header plus csize bytes. For example, a current entry at offset 10 with
    // csize 100 ends at 10 + 56 + 100 = 166, where the next header is read.
    at += shape.header_size + load_u32le(header + shape.csize_offset);
    // Seeking past the end and writing there would leave a hole inside the archive.
    if (at > file_length) return walk_result::damaged;
  }
  *end = at;
  return walk_result::end_found;
}

append_outcome append_entry(const char* archive_path, const char* source_path,
                            archive_layout layout) {
  if (archive_path == nullptr || source_path == nullptr || source_path[0] == 0)
    return append_outcome::refused;
  const layout_shape shape = shape_of(layout);
  // The buffer is zeroed so the name field stays NUL-filled after the name. Only the first
  // header_size bytes are written, which is 20 for the legacy layout.
  unsigned char entry[sizeof(entry_header)] = {};
  std::memcpy(entry, entry_tag, sizeof entry_tag);
  const char* name = file_name_part(source_path);
  const size_t name_length = std::strlen(name);
  // The 12-byte limit leaves at least one NUL in both the 14-byte and the 16-byte name fields.
  if (name_length > max_written_name || !is_plain_file_name(name)) return append_outcome::refused;
  std::memcpy(entry + sizeof entry_tag, name, name_length);

  file_io::scoped_file archive(file_io::invalid_handle);
  unsigned char header[sizeof(archive_header)];
  if (!open_archive(archive_path, layout, &archive, header)) return append_outcome::archive_failed;
  const uint32_t count = load_u32le(header + offsetof(archive_header, count));
  uint64_t end = 0;
  switch (find_end(archive.get(), layout, count, name, &end)) {
    case walk_result::end_found:
      break;
    case walk_result::name_taken:
      return append_outcome::refused;
    case walk_result::damaged:
      return append_outcome::archive_failed;
  }

  file_io::scoped_file source(file_io::open_read(source_path));
  uint64_t source_length = 0;
  if (!source || !file_io::length(source.get(), &source_length))
    return append_outcome::source_skipped;
  // The work buffer is 2 * length + 8192 bytes, so length is bounded to keep that sum from
  // overflowing size_t. The ULONG_MAX bound holds because zlib counts in uLong.
  if (source_length > (SIZE_MAX - min_compress_capacity) / 2 || source_length > ULONG_MAX)
    return append_outcome::source_skipped;
  const size_t length = static_cast<size_t>(source_length);
  // The source at the start, the compressed stream from offset `length` on.
  std::unique_ptr<unsigned char, decltype(&std::free)> work(
      static_cast<unsigned char*>(std::calloc(2 * length + min_compress_capacity, 1)), &std::free);
  if (!work) return append_outcome::source_skipped;
  // A short read leaves n below length, and the entry then holds only the n bytes read.
  const size_t n = file_io::read(source.get(), work.get(), length);
  source.reset();

  if (shape.has_digest)
    md5_hex(work.get(), n, reinterpret_cast<char*>(entry + offsetof(entry_header, digest)));
  // The stream's room is max(n, 8192). This always fits, because the buffer has length + 8192
  // bytes from offset length. A 100-byte file gets 8192 bytes of room, so growth on compression
  // still fits. A stream larger than the room makes compress fail, and the source is skipped.
  uLongf packed = n > min_compress_capacity ? n : min_compress_capacity;
  if (compress(work.get() + length, &packed, work.get(), n) != Z_OK || packed == 0)
    return append_outcome::source_skipped;

  const uint32_t total = load_u32le(header + offsetof(archive_header, total));
  // Guards the 32-bit count and total against wrapping. For example, a total of 4,294,967,000 plus
  // a 56-byte header and 300 packed bytes would pass UINT32_MAX.
  if (count == UINT32_MAX || packed > UINT32_MAX - shape.header_size ||
      total > UINT32_MAX - shape.header_size - packed)
    return append_outcome::archive_failed;
  store_u32le(entry + shape.csize_offset, static_cast<uint32_t>(packed));
  // The entry is written at the end found by the walk, not at the file's length, so any bytes
  // lying beyond the last counted entry are overwritten.
  if (!file_io::seek(archive.get(), end) ||
      file_io::write(archive.get(), entry, shape.header_size) != shape.header_size ||
      file_io::write(archive.get(), work.get() + length, packed) != packed)
    return append_outcome::archive_failed;
  // The header is updated last: until then readers see the archive as it was.
  store_u32le(header + offsetof(archive_header, count), count + 1);
  store_u32le(header + offsetof(archive_header, total),
              total + static_cast<uint32_t>(shape.header_size + packed));
  const bool header_written = file_io::seek(archive.get(), 0) &&
                              file_io::write(archive.get(), header, sizeof header) == sizeof header;
  return header_written ? append_outcome::appended : append_outcome::archive_failed;
}

}  // namespace

append_outcome append_file_to_archive(const char* archive_path, const char* source_path) {
  return append_entry(archive_path, source_path, archive_layout::current);
}

bool append_to_archive(const char* archive_path, const char* source_path) {
  return append_file_to_archive(archive_path, source_path) == append_outcome::appended;
}

// The legacy layout stores no digest, so nothing on read can check the data of these entries.
bool append_to_legacy_archive(const char* archive_path, const char* source_path) {
  return append_entry(archive_path, source_path, archive_layout::legacy) ==
         append_outcome::appended;
}
