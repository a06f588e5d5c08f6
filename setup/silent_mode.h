// The silent mode: the install procedure with no window, for administrators who deploy
// the product to many machines.
#pragma once

#include <windows.h>

// Provides what the window would otherwise set up, the locked payload of the executable
// and the zero-filled work buffer, then installs: the user's own files of an earlier
// installation are saved first and put back afterwards (no question is asked: a backup
// counts as the answer to keep them; success is not announced), and the web address the
// user gave at an earlier installation is kept. Releases both again.
// Returns the exit code: exit_installed, exit_restart_required when an earlier module was
// only moved aside, exit_install_failed when the installation did not complete or the
// user's files did not come back (nothing at all is done when the payload is missing or
// cut short).
int run_silent_install(HMODULE executable);
