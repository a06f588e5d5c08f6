// The setup from its first instruction to its exit code: setup.exe, which runs every
// mode, and its 64-bit companion setupw64.exe, which only registers the 64-bit module.
// The two entries live in files of their own, so that the companion links nothing of the
// window or the installation.
#pragma once

#include <windows.h>

// Restricts DLL loading, initialises the installer state, refuses to go on without
// administrator rights (a message, then 0), chooses the run mode from the command line
// (without the executable's name) and runs it. Returns the process's exit code: 0, or in
// the interactive mode the wParam of the message that ends the message loop.
int run_setup(HINSTANCE instance, const char* command_line, int show_command);

// The companion's entry: the same startup and the 64-bit registration mode. Any other
// command line (the companion carries no payload and no window) is answered with a
// message that sends the user to setup.exe. Returns 0.
int run_companion(const char* command_line);

// What both entries share. start_up: DLL search, installer state, the administrator
// probe; false, after the message, when the rights are missing.
bool start_up();
// The 64-bit registration mode: the directory after "regyz32=" into the path files, the
// IME installed, the success message. Returns the exit code.
int register_companion(const char* command_line);
