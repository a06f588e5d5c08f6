#include "setup/setup_lock.h"

#include <windows.h>

namespace {

// Global\ reaches the sessions of every user and of services (Terminal Services, Windows
// XP and later); Windows NT 4 knows no namespaces and refuses the backslash.
constexpr char global_lock_name[] = "Global\\yingzu.setup.running";
constexpr char plain_lock_name[] = "yingzu.setup.running";

}  // namespace

setup_lock take_setup_lock() {
  setup_lock lock;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, global_lock_name);
  if (!mutex && GetLastError() != ERROR_ACCESS_DENIED)
    mutex = CreateMutexA(nullptr, FALSE, plain_lock_name);
  if (!mutex) {
    // Made by a setup of another account (the system account of a deployment tool) that
    // grants this one no access: it is running.
    lock.outcome = GetLastError() == ERROR_ACCESS_DENIED ? lock_outcome::held_elsewhere
                                                         : lock_outcome::unavailable;
    return lock;
  }
  lock.mutex.reset(mutex);
  // Owning it, not its existence, decides: a handle some other program keeps open blocks
  // nothing, and the mutex of a setup that died is abandoned and taken over.
  const DWORD waited = WaitForSingleObject(mutex, 0);
  lock.outcome = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED ? lock_outcome::taken
                                                                     : lock_outcome::held_elsewhere;
  return lock;
}
