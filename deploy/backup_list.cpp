/*
 * A fixed table of the files the backup saves, each with its group, its archive entry name and the
 * edition it applies to, and two lookups over it. listed_for turns an entry's rule into yes or no
 * for the Pinyin edition or any other. is_backup_entry_for scans the table in order for an exact
 * entry name among the rows that apply to the edition. "yzszsj43.yzh" appears twice: once copied
 * to "yzszsj43.bak" and once saved under its own name.
 */
#include "deploy/backup_list.h"

#include <cstring>

// The backup list, in its order: the word library of the edition and the settings through
// ".bak" copies, then the user's own phrase and settings files, then what may be there.
const backup_file backup_list[] = {
    {backup_group::through_copy, "yingpyck.yzh", "yingpyck.bak", edition_rule::pinyin},
    {backup_group::through_copy, "yingcyzk.yzh", "yingcyzk.bak", edition_rule::wubi},
    {backup_group::through_copy, "yzszsj43.yzh", "yzszsj43.bak", edition_rule::any},
    {backup_group::through_copy, "yfontset.yzh", "yfontset.bak", edition_rule::any},
    {backup_group::through_copy, "ywbzlcz1.yzh", "ywbzlcz1.bak", edition_rule::any},
    {backup_group::through_copy, "yzwbcmxz.yzh", "yzwbcmxz.bak", edition_rule::any},
    {backup_group::through_copy, "yzdhzcm.yzh", "yzdhzcm.bak", edition_rule::any},
    {backup_group::through_copy, "yingdhz.yzh", "yingdhz.bak", edition_rule::any},
    {backup_group::through_copy, "yzgbkhz.yzh", "yzgbkhz.bak", edition_rule::any},
    {backup_group::required, "yzszsj43.yzh", "yzszsj43.yzh", edition_rule::any},
    {backup_group::required, "yingdwdw.txt", "yingdwdw.txt", edition_rule::any},
    {backup_group::required, "yingzdym.yzh", "yingzdym.yzh", edition_rule::any},
    {backup_group::required, "yzpyzdym.yzh", "yzpyzdym.yzh", edition_rule::any},
    {backup_group::required, "yzwbpy.txt", "yzwbpy.txt", edition_rule::any},
    {backup_group::required, "yingynhz.txt", "yingynhz.txt", edition_rule::any},
    {backup_group::required, "yingzdfh.yzh", "yingzdfh.yzh", edition_rule::any},
    {backup_group::optional, "userck.txt", "userck.txt", edition_rule::any},
    {backup_group::optional, "delck.txt", "delck.txt", edition_rule::any},
    {backup_group::optional, "ftyzzdym.txt", "ftyzzdym.txt", edition_rule::any},
    {backup_group::optional, "ftpyzdym.txt", "ftpyzdym.txt", edition_rule::any},
    {backup_group::optional, "ywb.ov1", "ywb.ov1", edition_rule::wubi},
    {backup_group::optional, "yingpymb.ov1", "yingpymb.ov1", edition_rule::any},
    {backup_group::optional, "yzgbkbh.yzh", "yzgbkbh.yzh", edition_rule::any},
    {backup_group::optional, "yzszsj05.yzh", "yzszsj05.yzh", edition_rule::any},
    {backup_group::optional, "yzszsj06.yzh", "yzszsj06.yzh", edition_rule::any},
};

// Derived from the array itself, so adding or removing a row keeps every loop over the table in
// step.
const size_t backup_list_size = sizeof backup_list / sizeof backup_list[0];

// Example: a wubi row with pinyin true gives false; the same row with pinyin false gives true; an
// any row is true either way.
bool listed_for(const backup_file& file, bool pinyin) {
  switch (file.rule) {
    case edition_rule::any:
      return true;
    case edition_rule::pinyin:
      return pinyin;
    case edition_rule::wubi:
      return !pinyin;
  }
  // Reached only for a rule value outside the three cases, which then lists the file for no
  // edition.
  return false;
}

// Case-sensitive and exact, through strcmp, so name must not be null. Example: "yingcyzk.bak" is
// found only when pinyin is false, because its row's rule is wubi.
bool is_backup_entry_for(const char* name, bool pinyin) {
  // The first matching row decides. A name that is in the table under another edition's rule gives
  // false.
  for (size_t i = 0; i < backup_list_size; ++i)
    if (listed_for(backup_list[i], pinyin) && std::strcmp(backup_list[i].entry, name) == 0)
      return true;
  return false;
}
