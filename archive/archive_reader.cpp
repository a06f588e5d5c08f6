#include "archive/archive_reader.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "archive/archive_format.h"
#include "archive/archive_walk.h"
#include "archive/contains_text.h"
#include "archive/entry_name.h"
#include "archive/file_io.h"
#include "archive/file_ops.h"
#include "archive/md5_hex.h"
#include "archive/word_list.h"

namespace {

// The entry whose text is compacted on the way out (exact, case-sensitive).
constexpr char word_library_entry[] = "yingcyzk.bak";
constexpr char verify_name_suffix[] = "....";

// A name field is at most 16 bytes; the terminator makes 17.
using entry_name_text = char[sizeof(entry_header::name) + 1];

// zlib counts in uLong, which is 32 bits on Windows.
uLong zlib_length(size_t n) { return n > ULONG_MAX ? ULONG_MAX : static_cast<uLong>(n); }

// A stored digest matches when the computed text is a real digest and equal to it.
bool digest_matches(const char* computed, const unsigned char* stored) {
  return computed[0] != 0 &&
         std::strncmp(computed, reinterpret_cast<const char*>(stored), digest_text_size) == 0;
}

// Two names of one directory name the same file when they differ only in the letter case
// of ASCII letters (Windows compares names so).
bool same_file_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    if (lower(x) != lower(y)) return false;
  }
  return *a == *b;
}

bool is_entry_name(const char* name, const void* archive) {
  archive_walk walk;
  if (!begin_walk(*static_cast<const byte_span*>(archive), &walk)) return false;
  archive_entry entry;
  while (next_entry(&walk, &entry) == entry_status::ok) {
    entry_name_text entry_name;
    copy_entry_name(entry, entry_name, sizeof entry_name);
    if (same_file_name(entry_name, name)) return true;
  }
  return false;
}

// Where the entries of one archive go: the directory, and beside every file the name it is
// first written under; none of the archive's own names is ever given up for a file that
// must move aside, nor used as that first name.
struct unpack_place {
  const char* dir;
  byte_span archive;
  char temporary[16];  // empty when every candidate is an entry name
};

unpack_place place_for(byte_span archive, const char* dir) {
  unpack_place place{dir, archive, {}};
  for (char digit = '0'; digit <= '9'; ++digit) {
    char candidate[] = "~yzunpk0.tmp";
    candidate[7] = digit;
    if (!is_entry_name(candidate, &place.archive)) {
      std::memcpy(place.temporary, candidate, sizeof candidate);
      break;
    }
  }
  return place;
}

bool write_whole(const char* path, const unsigned char* data, size_t n) {
  file_io::scoped_file file(file_io::create(path));
  if (!file) return false;
  return n == 0 || file_io::write(file.get(), data, n) == n;
}

// Makes room at target: deletes the old file, or moves it aside when it is in use.
bool make_room(const char* target, const unpack_place& place) {
  if (remove_file(target) == 0) return true;
  return rename_aside_keeping(target, {is_entry_name, &place.archive}) == 0;
}

// The data is written whole under the temporary name first, and only then takes the
// target's place: a write that fails (a full disk) leaves the old file as it was.
bool replace_file(const char* target, const unsigned char* data, size_t n,
                  const unpack_place& place) {
  // Where nothing stands, there is nothing to keep; a file cut short does not stay.
  if (file_io::kind_of(target) == file_io::path_kind::missing) {
    if (write_whole(target, data, n)) return true;
    file_io::remove(target);
    return false;
  }
  char temporary[max_path_bytes];
  if (place.temporary[0] == 0 ||
      !join_path(place.dir, place.temporary, temporary, sizeof temporary))
    return make_room(target, place) && write_whole(target, data, n);
  if (!write_whole(temporary, data, n) || !make_room(target, place) ||
      !file_io::move(temporary, target)) {
    file_io::remove(temporary);
    return false;
  }
  return true;
}

// An entry's data in memory of its own, freed when it goes.
struct owned_bytes {
  std::unique_ptr<unsigned char, decltype(&std::free)> data{nullptr, &std::free};
  size_t size = 0;
};

// Unpacks a zlib stream whose unpacked length the format does not store: the memory grows
// while inflating, up to max_sized_entry bytes, and `spare` bytes stay free after the
// data. False for a damaged stream, one that unpacks to more than that, or no memory.
bool inflate_into_own_memory(byte_span stream, size_t spare, owned_bytes* out) {
  if (stream.size > UINT_MAX) return false;
  // Text compresses to about a third: the first guess rarely needs to grow.
  size_t room = stream.size < (size_t(16) << 10) ? (size_t(64) << 10) : stream.size * 4;
  if (room > max_sized_entry) room = max_sized_entry;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(stream.data);
  z.avail_in = static_cast<uInt>(stream.size);
  owned_bytes bytes;
  int status = Z_OK;
  for (;;) {
    if (!bytes.data || bytes.size == room) {
      if (bytes.data) {
        if (room == max_sized_entry) break;
        room = room > max_sized_entry / 2 ? max_sized_entry : room * 2;
      }
      auto* grown = static_cast<unsigned char*>(std::realloc(bytes.data.get(), room + spare));
      if (!grown) break;
      bytes.data.release();
      bytes.data.reset(grown);
    }
    const size_t free_room = room - bytes.size;
    z.next_out = bytes.data.get() + bytes.size;
    z.avail_out = free_room > UINT_MAX ? UINT_MAX : static_cast<uInt>(free_room);
    const uInt offered = z.avail_out;
    status = inflate(&z, Z_NO_FLUSH);
    bytes.size += offered - z.avail_out;
    if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) break;
    // All input taken, room left, and no end: the stream is cut short.
    if (z.avail_in == 0 && z.avail_out != 0) break;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return false;
  *out = std::move(bytes);
  return true;
}

// Where an entry is unpacked: the caller's scratch (name at 0, data at 100, digest text
// after the data), or memory of the entry's own, sized to it.
enum class entry_memory { scratch, own };

entry_result unpack_entry(const archive_entry& entry, archive_layout layout, const char* name,
                          mutable_byte_span scratch, entry_memory memory,
                          const unpack_place& place, size_t* written) {
  if (!is_plain_entry_name(entry)) return entry_result::hostile_name;
  if (memory == entry_memory::scratch && (scratch.data == nullptr || scratch.size < scratch_reserve))
    return entry_result::not_unpacked;
  char target[max_path_bytes];
  if (!join_path(place.dir, name, target, sizeof target)) return entry_result::not_written;

  owned_bytes own;
  unsigned char* data = nullptr;
  size_t n = 0;
  char own_digest[digest_text_size];
  char* computed = own_digest;
  if (memory == entry_memory::own) {
    if (!inflate_into_own_memory(entry.data, word_list_trailer_size, &own))
      return entry_result::not_unpacked;
    data = own.data.get();
    n = own.size;
  } else {
    data = scratch.data + scratch_data_offset;
    uLongf unpacked = zlib_length(scratch.size - scratch_reserve);
    if (uncompress(data, &unpacked, entry.data.data, zlib_length(entry.data.size)) != Z_OK)
      return entry_result::not_unpacked;
    n = unpacked;
    computed = reinterpret_cast<char*>(data + n + scratch_digest_gap);
  }
  // An empty file is stored as the stream of no data under the digest of no data; without
  // a digest to vouch for it (legacy layout) no data is a failure.
  if (n == 0 && layout == archive_layout::legacy) return entry_result::not_unpacked;

  if (layout == archive_layout::current) {
    md5_hex(data, n, computed);
    if (!digest_matches(computed, entry.digest)) return entry_result::digest_mismatch;
  }

  // Both kinds of memory leave room for the trailer: the scratch has its digest gap.
  if (std::strcmp(name, word_library_entry) == 0)
    n = compact_word_list(data, n) + word_list_trailer_size;
  if (!replace_file(target, data, n, place)) return entry_result::not_written;
  *written = n;
  return layout == archive_layout::current ? entry_result::written_verified : entry_result::written;
}

// A report that never grows past its buffer.
struct report_text {
  char* text;
  size_t capacity;
  size_t length;

  // Appends the pieces whole, or nothing, keeping reserve bytes free.
  void append(const char* first, const char* second, size_t reserve) {
    if (text == nullptr) return;
    const size_t a = std::strlen(first), b = std::strlen(second);
    if (length + a + b + reserve + 1 > capacity) return;
    std::memcpy(text + length, first, a);
    std::memcpy(text + length + a, second, b);
    length += a + b;
    text[length] = 0;
  }
};

// Whether the installed file's digest is that of the entry's data as extract_archive
// compacts it: the entry is unpacked (and checked) in memory of its own, then compacted.
bool holds_compacted_form(const archive_entry& entry, const char* installed_digest) {
  if (installed_digest[0] == 0) return false;
  owned_bytes unpacked;
  if (!inflate_into_own_memory(entry.data, word_list_trailer_size, &unpacked)) return false;
  char digest[digest_text_size];
  md5_hex(unpacked.data.get(), unpacked.size, digest);
  if (!digest_matches(digest, entry.digest)) return false;
  const size_t n = compact_word_list(unpacked.data.get(), unpacked.size) + word_list_trailer_size;
  md5_hex(unpacked.data.get(), n, digest);
  return digest_matches(digest, reinterpret_cast<const unsigned char*>(installed_digest));
}

bool verify_entry(const archive_entry& entry, archive_layout layout, const char* name,
                  const char* target_dir, const char* exclusions) {
  // A hostile name never gets a path: nothing outside target_dir is even read.
  if (!is_plain_entry_name(entry)) return false;
  char installed[max_path_bytes];
  if (!join_path(target_dir, name, installed, sizeof installed)) return false;
  char digest[digest_text_size];
  const size_t bytes_read = file_md5_hex(installed, digest);
  if (layout == archive_layout::legacy) return bytes_read >= entry.csize;
  if (digest_matches(digest, entry.digest)) return true;
  if (exclusions != nullptr && contains_text(exclusions, name)) return true;
  return std::strcmp(name, word_library_entry) == 0 && holds_compacted_form(entry, digest);
}

}  // namespace

namespace {

bool extract_entries(byte_span archive, mutable_byte_span scratch, entry_memory memory,
                     const char* target_dir, entry_failure_fn on_entry_failure,
                     entry_filter_fn accepts, entry_report_fn on_entry) {
  archive_walk walk;
  if (target_dir == nullptr || !begin_walk(archive, &walk)) return false;
  const unpack_place place = place_for(archive, target_dir);
  uint32_t written = 0;
  for (;;) {
    archive_entry entry;
    const entry_status status = next_entry(&walk, &entry);
    if (status == entry_status::done || status == entry_status::no_tag) break;
    entry_name_text name;
    copy_entry_name(entry, name, sizeof name);
    if (status == entry_status::ok && accepts != nullptr && !accepts(name)) continue;
    if (scratch.data != nullptr && scratch.size > sizeof name)
      std::memcpy(scratch.data + scratch_name_offset, name, sizeof name);
    size_t bytes = 0;
    const entry_result result =
        status == entry_status::ok
            ? unpack_entry(entry, walk.layout, name, scratch, memory, place, &bytes)
            : entry_result::cut_short;
    if (on_entry != nullptr) on_entry(name, bytes, result);
    const bool ok = result == entry_result::written || result == entry_result::written_verified;
    if (ok) {
      ++written;
    } else if (on_entry_failure != nullptr) {
      on_entry_failure(name);
    }
    if (status == entry_status::truncated) break;
  }
  return written == walk.count;
}

}  // namespace

bool extract_archive(byte_span archive, mutable_byte_span scratch, const char* target_dir,
                     entry_failure_fn on_entry_failure, entry_filter_fn accepts,
                     entry_report_fn on_entry) {
  return extract_entries(archive, scratch, entry_memory::scratch, target_dir, on_entry_failure,
                         accepts, on_entry);
}

bool extract_archive_sized(byte_span archive, const char* target_dir,
                           entry_failure_fn on_entry_failure, entry_filter_fn accepts,
                           entry_report_fn on_entry) {
  return extract_entries(archive, mutable_byte_span{nullptr, 0}, entry_memory::own, target_dir,
                         on_entry_failure, accepts, on_entry);
}

size_t extract_entry_length(byte_span payload, const char* name, mutable_byte_span work_buffer) {
  if (payload.data == nullptr || name == nullptr || work_buffer.data == nullptr ||
      work_buffer.size < scratch_data_offset + 2)
    return 0;
  unsigned char* data = work_buffer.data + scratch_data_offset;
  data[0] = data[1] = 0;
  archive_walk walk;
  if (!begin_walk(payload, &walk)) return 0;
  archive_entry entry;
  while (next_entry(&walk, &entry) == entry_status::ok) {
    if (entry.csize == 0 || !std::memchr(entry.name_field, 0, entry.name_size) ||
        std::strcmp(reinterpret_cast<const char*>(entry.name_field), name) != 0)
      continue;
    uLongf unpacked = zlib_length(work_buffer.size - scratch_data_offset);
    if (uncompress(data, &unpacked, entry.data.data, zlib_length(entry.data.size)) != Z_OK) {
      // A part of a picture is no picture: the caller sees no signature.
      data[0] = data[1] = 0;
      return 0;
    }
    return unpacked;
  }
  return 0;
}

void extract_entry(byte_span payload, const char* name, mutable_byte_span work_buffer) {
  extract_entry_length(payload, name, work_buffer);
}

void extract_archive_file(const char* path, mutable_byte_span work_buffer, const char* target_dir,
                          entry_failure_fn on_entry_failure) {
  if (path == nullptr || work_buffer.data == nullptr ||
      work_buffer.size < archive_file_region + scratch_reserve)
    return;
  file_io::scoped_file file(file_io::open_read(path));
  if (!file) return;
  const size_t got = file_io::read(file.get(), work_buffer.data, archive_file_region);
  file.reset();
  extract_archive(byte_span{work_buffer.data, got},
                  mutable_byte_span{work_buffer.data + archive_file_region,
                                    work_buffer.size - archive_file_region},
                  target_dir, on_entry_failure);
}

int verify_archive(byte_span archive, const char* target_dir, char* report, size_t report_capacity,
                   const char* exclusions, entry_filter_fn accepts) {
  report_text out{report_capacity > 0 ? report : nullptr, report_capacity, 0};
  if (out.text != nullptr) out.text[0] = 0;
  const size_t reserve = sizeof verify_shortfall_line - 1;
  archive_walk walk;
  if (target_dir == nullptr || !begin_walk(archive, &walk)) {
    out.append(verify_shortfall_line, "", 0);
    return 0;
  }
  if (walk.count == 0) return 0;
  int passed = 0;
  for (;;) {
    archive_entry entry;
    const entry_status status = next_entry(&walk, &entry);
    if (status == entry_status::done || status == entry_status::no_tag) break;
    entry_name_text name;
    copy_entry_name(entry, name, sizeof name);
    if (status == entry_status::ok && (accepts == nullptr || accepts(name)) &&
        verify_entry(entry, walk.layout, name, target_dir, exclusions)) {
      ++passed;
    } else {
      out.append(name, verify_name_suffix, reserve);
    }
    if (status == entry_status::truncated) break;
  }
  if (static_cast<uint32_t>(passed) < walk.count) out.append(verify_shortfall_line, "", 0);
  return passed;
}
