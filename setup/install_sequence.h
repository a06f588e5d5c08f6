// The interactive installation that OK on the path page runs: the checks against an
// earlier copy in use, the install procedure, then the skin, the settings, the stamp and
// the user's earlier data.
#pragma once

#include "ui/installer_window.h"

// Refused when the default-IME check says no (it has told the user); programs_use_ime,
// with their list at the start of work_buffer, when programs still use the old IME, before
// anything is installed; otherwise completed, also when install_procedure stopped at an
// earlier module in use.
sequence_end run_install_sequence();
