// The user's own phrases, word libraries and settings across an upgrade: saved from the
// earlier installation into the backup archive "yingback.yzz" before anything is
// installed, and unpacked over the new installation when the user keeps them.
#pragma once

// Packs the files of the backup list that exist in state.previous_dir (for the word
// library and the settings of group 1 through a fresh ".bak" copy made there) into
// previous_dir + "yingback.yzz", replacing an older archive. A missing or unreadable file
// is skipped. Returns 1 when the archive holds at least one file of groups 1 and 2 (there
// is something of the user's to keep), else 0. An archive that could not take a file (a
// full disk) is removed and the result is 0, so that no run restores half a backup. With
// no earlier installation directory nothing is touched and the result is 0. Shows nothing.
int backup_user_data();

// Copies the backup archive from previous_dir into state.install_dir when the two differ,
// unpacks the entries that are names of the backup list over the installed files and
// checks them. Reports failures (the entries named, any other entry counted as failed)
// in the ANSI box, success with the number of files in the wide one; the silent mode
// reports failures only. A missing archive, one shorter than 100 bytes, or no memory:
// nothing happens and nothing is shown. False when files were reported as not restored.
bool restore_user_data();

// Whether an archive entry of that name is one the backup writes for state.edition: a
// group 1 ".bak" name, or a group 2 or group 3 file name.
bool is_backup_entry_name(const char* name);
