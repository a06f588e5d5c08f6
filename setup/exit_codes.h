// What the setup's exit code tells the deployment tools that start it silently: the codes
// those tools already know from the Windows Installer.
#pragma once

#include <windows.h>

// The installation is complete.
constexpr int exit_installed = 0;
// Complete, but an earlier module in use was only moved aside: restart Windows.
constexpr int exit_restart_required = ERROR_SUCCESS_REBOOT_REQUIRED;  // 3010
// The installation did not complete (the messages shown tell what failed).
constexpr int exit_install_failed = ERROR_INSTALL_FAILURE;  // 1603
// The command line names a directory no installation can go to, an address the website
// page would not take, or a log that cannot be created; nothing was done.
constexpr int exit_invalid_command_line = ERROR_INVALID_COMMAND_LINE;  // 1639
// Another setup was running: this one changed nothing.
constexpr int exit_already_running = ERROR_INSTALL_ALREADY_RUNNING;  // 1618
