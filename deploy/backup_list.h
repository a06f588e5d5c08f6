// What the backup of the user's own files saves, in its order: the part of the backup that
// needs no file, so that it builds on every system and can be fuzzed.
#pragma once

#include <cstddef>

enum class backup_group {
  through_copy,  // group 1: copied to the ".bak" of the same base name, which is saved
  required,      // group 2: saved as it is
  optional,      // group 3: saved when present
};
enum class edition_rule { any, pinyin, wubi };

struct backup_file {
  backup_group group;
  const char* name;   // in the installation directory
  const char* entry;  // its name in the archive
  edition_rule rule;
};

// The backup list, in its order; each file is listed for the editions of its rule.
extern const backup_file backup_list[];
extern const size_t backup_list_size;

// Whether the file is saved for the Pinyin edition (pinyin) or any other.
bool listed_for(const backup_file& file, bool pinyin);

// Whether an archive entry of that name (exact) is one the backup writes for the edition.
bool is_backup_entry_for(const char* name, bool pinyin);
