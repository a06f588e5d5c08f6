// Adding files to a YZZ archive file, one compressed entry per call. Paths are GBK.
#pragma once

// Appends the file at source_path as a current-layout entry (56-byte header with the MD5
// digest text) named after the path's name part, creating the archive ("Y0", total 10,
// count 0) when nothing stands at archive_path. Returns true only when the entry and the
// updated archive header were written whole. False, with the archive untouched, for an
// empty source path or a name part that is empty, longer than 12 bytes or not a plain file
// name; false, with the archive unchanged (a missing archive has been created empty), when
// an entry of that name exists, the source cannot be read, memory is short, compression
// fails or would exceed max(n, 8192) bytes for n source bytes, the archive is not of the
// current layout or is damaged, or any write comes up short.
bool append_to_archive(const char* archive_path, const char* source_path);

// Why an append did not happen, for callers that treat a missing source differently from
// an archive that could not take the entry (a full disk).
enum class append_outcome {
  appended,
  refused,         // the name: empty, too long, not plain, or already in the archive
  source_skipped,  // the source cannot be read, is too large for memory or compression
  archive_failed,  // the archive cannot be created or opened, is damaged or of the other
                   // layout, or a write came up short
};
// As append_to_archive, telling the outcome.
append_outcome append_file_to_archive(const char* archive_path, const char* source_path);

// As append_to_archive, in the legacy layout ("YZ", 20-byte headers, no digest), which the
// skin archives use; an existing archive must be of the legacy layout.
bool append_to_legacy_archive(const char* archive_path, const char* source_path);
