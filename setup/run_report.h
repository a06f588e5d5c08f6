// What the setup log says about a run before it installs anything: how it was started,
// which product and on which system, and where the installation goes.
#pragma once

// The command line, the product and its version, the Windows version, 32-bit or 64-bit,
// the OEM and ANSI code pages.
void log_run_start(const char* command_line);
// install_dir and previous_dir as the startup found them.
void log_directories();
