// The user's own phrases, word libraries and settings across an upgrade: saved from the
// earlier installation into the backup archive "yingback.yzz" before anything is
// installed, and unpacked over the new installation when the user keeps them.
//
// From the moment an installation starts to overwrite the earlier files until they are
// back, the archive is the only copy of the user's data. A mark beside it,
// "yingback.pnd", says so, and survives a run that is killed, fails or loses power: no
// later run replaces or removes such an archive; it is restored instead. The mark goes
// when the restore has put every file back and checked it, or when the user declined the
// old data in a run that completed.
#pragma once

// Packs the files of the backup list that exist in state.previous_dir (for the word
// library and the settings of group 1 through a fresh ".bak" copy made there) into
// previous_dir + "yingback.yzz", replacing an older archive. The archive is written whole
// under "yingback.tmp" first and only then takes the old one's place, so a run killed
// meanwhile leaves the old archive as it was. A missing or unreadable file is skipped.
// Returns 1 when the archive holds at least one file of groups 1 and 2 (there is something
// of the user's to keep), else 0. An archive that could not take a file (a full disk) or
// could not replace the old one gives 0, and nothing of it stays. With no earlier
// installation directory nothing is touched and the result is 0.
// A backup still waiting for its restore is kept as it is, and the result is 1. Silent.
int backup_user_data();

// Marks the backup as the only copy of the user's data: called right before the payload
// is unpacked over the earlier files, when there is a backup. The mark is on disk before
// this returns.
void mark_restore_pending();

// The backup's data is back, or the user declined it: the archive may be replaced again.
void clear_restore_pending();

// Whether the backup archive in state.previous_dir holds an entry of that name.
bool backup_holds(const char* entry_name);

// Copies the backup archive from previous_dir into state.install_dir when the two differ,
// unpacks the entries that are names of the backup list over the installed files, each in
// memory sized to it, and checks them. Failures (the entries named, any other entry
// counted as failed) and an archive that is missing or cannot be read are told in one
// ANSI box; success with the number of files in the wide one, and the silent mode tells
// failures only. An archive shorter than 100 bytes holds nothing to restore: nothing
// happens and nothing is shown. When every file came back the pending mark goes. False
// when files were reported as not restored.
bool restore_user_data();

// Whether an archive entry of that name is one the backup writes for state.edition: a
// group 1 ".bak" name, or a group 2 or group 3 file name.
bool is_backup_entry_name(const char* name);
