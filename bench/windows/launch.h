// Starting programs inside a running Wine prefix the same way for every measurement.
#pragma once

#include <windows.h>

#include <string>

// The command line a shell makes: the program path in double quotes, then the arguments,
// each in double quotes when it holds a blank.
std::wstring command_line(int argc, wchar_t** argv);

// Starts a command line; hProcess and hThread are null when it could not be started.
PROCESS_INFORMATION start_program(std::wstring command);

// What the first programs of a fresh prefix bring up (the desktop, Wine's services) is
// brought up before anything is timed: the desktop window is asked for, the warm-up
// program is run to its end, and the prefix is given a second to settle, since the
// desktop and rpcss go on starting in the background. False when it could not be run.
bool warm_up(const wchar_t* warm_up_program);

// The performance counter, in milliseconds.
double now_ms();
