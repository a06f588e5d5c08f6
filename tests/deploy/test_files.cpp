/*
 * Test helpers over real Win32 paths: whole-file reads and writes, file and directory checks,
 * UTF-16LE encoding and counting, conversion of bytes through the ANSI code page, and unpacking
 * every archive entry with zlib. The archive walk is started on the caller's bytes and drawn entry
 * by entry until it reports anything but ok.
 */
#include "tests/deploy/test_files.h"

#include <zlib.h>

#include <algorithm>

#include "archive/archive_walk.h"
#include "core/handles.h"

// Sizes the buffer from GetFileSizeEx and reads it in one ReadFile; an empty file skips the read
// and succeeds with empty data. The share flags let it read files other handles hold open.
bool read_bytes(const std::string& path, bytes* out) {
  unique_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return false;
  out->assign(static_cast<size_t>(size.QuadPart), 0);
  DWORD got = 0;
  if (!out->empty() && (!ReadFile(file.get(), out->data(), static_cast<DWORD>(out->size()), &got, nullptr) ||
                        got != out->size()))
    return false;
  return true;
}

bytes read_bytes_or_empty(const std::string& path) {
  bytes data;
  // A failed read may leave a partly filled buffer, so it is cleared: missing and empty files both
  // give empty bytes.
  if (!read_bytes(path, &data)) data.clear();
  return data;
}

bool write_bytes(const std::string& path, const bytes& data) {
  // CREATE_ALWAYS truncates an existing file; share mode 0 locks it during the write.
  unique_file file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return false;
  DWORD put = 0;
  return WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &put, nullptr) &&
         put == data.size();
}

bool is_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_directory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bytes utf16(const std::u16string& text) {
  bytes out;
  for (char16_t c : text) {
    // Low byte first: u'A' (0x0041) gives 0x41, 0x00.
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  return out;
}

void append(bytes* to, const bytes& what) { to->insert(to->end(), what.begin(), what.end()); }

size_t count_utf16(const bytes& data, const std::u16string& text) {
  const bytes needle = utf16(text);
  size_t count = 0;
  // Every byte offset is tried, so overlapping matches count separately.
  for (size_t p = 0; p + needle.size() <= data.size(); ++p) {
    if (std::equal(needle.begin(), needle.end(), data.begin() + p)) ++count;
  }
  return count;
}

std::wstring as_ansi_box_text(const std::string& gbk) {
  // The first call only measures; a failed conversion gives n of 0 and an empty string.
  const int n = MultiByteToWideChar(CP_ACP, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), n);
  return out;
}

std::vector<unpacked_entry> unpack_all(const bytes& archive) {
  std::vector<unpacked_entry> out;
  archive_walk walk;
  // Bytes that do not begin a walk give no entries at all.
  if (!begin_walk(byte_span{archive.data(), archive.size()}, &walk)) return out;
  archive_entry entry;
  while (next_entry(&walk, &entry) == entry_status::ok) {
    char name[17];
    copy_entry_name(entry, name, sizeof name);
    // A 4 MiB output cap: an entry that inflates larger fails uncompress and, like any other
    // failure, ends with empty data.
    bytes data(4 << 20);
    uLongf n = static_cast<uLongf>(data.size());
    if (uncompress(data.data(), &n, entry.data.data, static_cast<uLong>(entry.data.size)) != Z_OK)
      n = 0;
    data.resize(n);
    out.push_back({name, data});
  }
  return out;
}
