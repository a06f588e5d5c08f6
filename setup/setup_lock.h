// One setup at a time: a system-wide named mutex held from the start of a run to its end,
// so that a second setup (a deployment tool retrying, a user starting it twice) changes
// nothing while the first one works. The 64-bit registration mode, which the running
// setup starts itself, takes no lock.
#pragma once

#include "core/handles.h"

enum class lock_outcome {
  taken,
  held_elsewhere,  // another setup runs: this one must change nothing
  unavailable,     // the system gave no mutex at all; the run goes on without one
};

struct setup_lock {
  unique_kernel_handle mutex;
  lock_outcome outcome = lock_outcome::unavailable;
};

// Opens the mutex (in the global namespace, where the system has one) and takes it at once
// if no other process holds it. The lock lasts as long as the returned owner, that is
// until the process ends.
setup_lock take_setup_lock();
