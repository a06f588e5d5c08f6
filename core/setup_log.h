// The log that an administrator asks for with /LOG: what one run of the setup did, read
// afterwards by someone who was not at the screen. Plain text, UTF-8 with a byte-order
// mark, CRLF lines, each line opened by the local time. Every layer above writes into it;
// while no log is open every call returns at once.
#pragma once

#include <cstddef>

// Creates the log at path (ANSI, the system's code page), replacing any file there, and
// writes the byte-order mark. Other programs may read it while the setup writes. False,
// with no log open, when the file cannot be created.
bool open_setup_log(const char* path);

// Creates a new log in the folder of %TEMP% named "yzsetup-YYYYMMDD-N.log", N the first
// number from 1 whose file does not exist yet, so that no earlier log is overwritten.
// The name chosen goes into chosen (capacity bytes, empty on failure). False when no file
// could be created.
bool open_new_setup_log(char* chosen, size_t capacity);

bool setup_log_is_open();

// One line: the local time, a blank, then the text formatted as printf does. Texts are in
// the system's ANSI code page (GBK, Big5); control characters inside become blanks, so
// that one call stays one line.
void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for UTF-16 texts.
void log_wide_line(const wchar_t* format, ...);

// Closes the log; later lines go nowhere.
void close_setup_log();
