// The pieces of grant_user_full_access (shell_entries.h) that stand on their own.
#pragma once

#include <windows.h>
// aclapi.h needs the types of windows.h.
#include <aclapi.h>

#include "core/handles.h"

// Memory that the security functions hand out with LocalAlloc.
struct local_memory_traits {
  using handle_type = HLOCAL;
  static HLOCAL invalid() { return nullptr; }
  static void close(HLOCAL h) { LocalFree(h); }
};
using unique_local_memory = unique_handle<local_memory_traits>;

// old_dacl (0: none) with an entry granting user GENERIC_ALL, inherited by files and
// subdirectories, merged in (SetEntriesInAclA). Empty when the merge fails, for example
// for a name that names no account.
unique_local_memory merge_full_access(PACL old_dacl, const char* user);

// The call that puts the merged DACL on the directory: SetNamedSecurityInfoA. Replaceable
// because Wine keeps no DACL on a directory and reports one made from its Unix mode, in
// which the user has full access anyway; the tests watch what is handed over here.
using dacl_setter = DWORD(WINAPI*)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL,
                                   PACL);
extern dacl_setter set_named_security_info;
