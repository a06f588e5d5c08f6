/*
 * Subcommands of the yzz archive tool, each taking the arguments that follow its name and
 * returning 0 on success, 1 on failure and 2 after printing the usage. Paths come in as UTF-8 and
 * are turned into GBK before they reach the archive functions. Entry names and reports go the
 * other way through printable, so that any byte the terminal cannot show is escaped. list, verify
 * and unpack first read the whole archive into memory and start a walk with load_archive; pack
 * appends to the archive file itself.
 */
#include "tools/yzz/yzz_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "archive/archive_walk.h"
#include "archive/archive_writer.h"
#include "archive/entry_name.h"
#include "archive/gbk_text.h"

namespace {

constexpr size_t gbk_path_capacity = 4096;
// verify's report: ample for any archive's names, so nothing is left out.
constexpr size_t report_capacity = 1 << 20;

// One sized read of the whole file.
bool read_whole_file(const char* path, std::vector<unsigned char>* bytes) {
  // Opened at the end, so that tellg gives the size. Comparing gcount afterwards catches a file
  // that shrank between the two steps. An empty file reads as zero bytes and succeeds.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes->data()), size);
  return in.gcount() == size;
}

// GBK text for the terminal: UTF-8 where it converts, otherwise \xHH for every byte that
// is not printable ASCII, so a hostile name shows what it is.
std::string printable(const char* gbk, bool line_breaks = false) {
  std::vector<char> utf8(std::strlen(gbk) * 2 + 1);
  if (gbk_to_utf8(gbk, utf8.data(), utf8.size())) {
    bool plain = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data()); *p; ++p)
      if ((*p < 0x20 && !(line_breaks && (*p == '\r' || *p == '\n'))) || *p == 0x7F) plain = false;
    if (plain) return utf8.data();
  }
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(gbk); *p; ++p) {
    // The backslash is escaped as well, so a name that itself contains the text \x41 cannot pass
    // for an escape; it prints as \x5C x41.
    if (*p >= 0x20 && *p < 0x7F && *p != '\\') {
      out += static_cast<char>(*p);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", *p);
      out += escape;
    }
  }
  return out;
}

// Taking the array by reference keeps its size, so sizeof out is the full capacity rather than a
// pointer's size.
bool to_gbk(const char* utf8, char (&out)[gbk_path_capacity]) {
  if (utf8_to_gbk(utf8, out, sizeof out)) return true;
  std::fprintf(stderr, "yzz: %s has no GBK form\n", utf8);
  return false;
}

bool load_archive(const char* path, std::vector<unsigned char>* bytes, archive_walk* walk) {
  if (!read_whole_file(path, bytes)) {
    std::fprintf(stderr, "yzz: cannot read %s\n", path);
    return false;
  }
  if (!begin_walk(byte_span{bytes->data(), bytes->size()}, walk)) {
    std::fprintf(stderr, "yzz: %s is not a YZZ archive (shorter than its header)\n", path);
    return false;
  }
  return true;
}

void report_failed_entry(const char* name) {
  std::fprintf(stderr, "yzz: cannot unpack entry \"%s\"\n", printable(name).c_str());
}

std::string digest_text(const archive_entry& entry) {
  if (entry.digest == nullptr) return "-";
  // The digest is a fixed run of digest_text_size bytes with no terminator of its own: the zeroed
  // extra byte ends it.
  char text[digest_text_size + 1] = {};
  std::memcpy(text, entry.digest, digest_text_size);
  return printable(text);
}

}  // namespace

int print_usage() {
  std::fprintf(stderr,
               "usage: yzz pack [--legacy] ARCHIVE FILE...\n"
               "       yzz list ARCHIVE\n"
               "       yzz verify [--exclude TEXT] ARCHIVE DIR\n"
               "       yzz unpack ARCHIVE DIR\n");
  return 2;
}

int run_pack(int argc, char** argv) {
  // --legacy is recognised only as the first argument, before the archive.
  const bool legacy = argc > 0 && std::strcmp(argv[0], "--legacy") == 0;
  if (legacy) {
    --argc;
    ++argv;
  }
  if (argc < 2) return print_usage();
  char archive[gbk_path_capacity];
  if (!to_gbk(argv[0], archive)) return 1;
  int status = 0;
  // A bad file is reported and skipped: the rest are still added, and the status stays 1.
  for (int i = 1; i < argc; ++i) {
    char source[gbk_path_capacity];
    if (!to_gbk(argv[i], source)) {
      status = 1;
      continue;
    }
    // Only the name after the last separator is stored in the entry, so only that part is measured
    // against max_written_name.
    const size_t name_length = std::strlen(file_name_part(source));
    if (name_length > max_written_name) {
      std::fprintf(stderr, "yzz: %s: name is %zu bytes in GBK, at most %zu fit an entry\n", argv[i],
                   name_length, max_written_name);
      status = 1;
      continue;
    }
    const bool added =
        legacy ? append_to_legacy_archive(archive, source) : append_to_archive(archive, source);
    if (!added) {
      std::fprintf(stderr,
                   "yzz: cannot add %s to %s (unreadable, already there, or the archive is "
                   "damaged or of the other layout)\n",
                   argv[i], argv[0]);
      status = 1;
    }
  }
  return status;
}

int run_list(int argc, char** argv) {
  if (argc != 1) return print_usage();
  std::vector<unsigned char> bytes;
  archive_walk walk;
  if (!load_archive(argv[0], &bytes, &walk)) return 1;
  int status = 0;
  for (;;) {
    archive_entry entry;
    const entry_status s = next_entry(&walk, &entry);
    if (s == entry_status::done) break;
    // A missing tag or a truncated entry ends the listing, since no later entry can be found past
    // it. A name that is not plain is still printed, but it fails the run.
    if (s == entry_status::no_tag) {
      std::fprintf(stderr, "yzz: %s: entry %u of %u has no \"YF\" tag\n", argv[0], walk.index + 1,
                   walk.count);
      status = 1;
      break;
    }
    // One more byte than the header's name field, because a name may fill the whole field with no
    // terminator.
    char name[sizeof(entry_header::name) + 1];
    copy_entry_name(entry, name, sizeof name);
    if (s == entry_status::truncated) {
      std::fprintf(stderr, "yzz: %s: entry %u of %u (\"%s\") reaches past the end\n", argv[0],
                   walk.index + 1, walk.count, printable(name).c_str());
      status = 1;
      break;
    }
    std::printf("%s\t%u\t%s\n", printable(name).c_str(), entry.csize, digest_text(entry).c_str());
    if (!is_plain_entry_name(entry)) {
      std::fprintf(stderr, "yzz: %s: entry \"%s\" is not a plain file name\n", argv[0],
                   printable(name).c_str());
      status = 1;
    }
  }
  return status;
}

int run_verify(int argc, char** argv) {
  const char* exclusions = "";
  // --exclude counts only when text follows it; otherwise it is treated as the archive's path and
  // the count check fails.
  if (argc > 1 && std::strcmp(argv[0], "--exclude") == 0) {
    exclusions = argv[1];
    argc -= 2;
    argv += 2;
  }
  if (argc != 2) return print_usage();
  std::vector<unsigned char> bytes;
  archive_walk walk;
  if (!load_archive(argv[0], &bytes, &walk)) return 1;
  char dir[gbk_path_capacity], excluded[gbk_path_capacity];
  if (!to_gbk(argv[1], dir) || !to_gbk(exclusions, excluded)) return 1;
  std::vector<char> report(report_capacity);
  const int passed = verify_archive(byte_span{bytes.data(), bytes.size()}, dir, report.data(),
                                    report.size(), excluded);
  // Line breaks are kept here, otherwise every report line would fall back to \x0D\x0A escapes.
  std::string text = printable(report.data(), true);
  // The report's line breaks are Windows ones.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::fputs(text.c_str(), stdout);
  std::printf("%d of %u entries passed\n", passed, walk.count);
  // Success only when every entry the header counts has passed.
  return static_cast<uint32_t>(passed) == walk.count ? 0 : 1;
}

int run_unpack(int argc, char** argv) {
  if (argc != 2) return print_usage();
  std::vector<unsigned char> bytes;
  archive_walk walk;
  if (!load_archive(argv[0], &bytes, &walk)) return 1;
  std::error_code error;
  // An existing directory is accepted. A path that is a file fails the is_directory check even
  // when no error is set.
  std::filesystem::create_directories(argv[1], error);
  if (error || !std::filesystem::is_directory(argv[1])) {
    std::fprintf(stderr, "yzz: cannot make directory %s\n", argv[1]);
    return 1;
  }
  char dir[gbk_path_capacity];
  if (!to_gbk(argv[1], dir)) return 1;
  // A scratch buffer of the same size the installer's work buffer uses.
  std::vector<unsigned char> scratch(work_buffer_size);
  const bool ok =
      extract_archive(byte_span{bytes.data(), bytes.size()},
                      mutable_byte_span{scratch.data(), scratch.size()}, dir, report_failed_entry);
  return ok ? 0 : 1;
}
