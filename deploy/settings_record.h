// The product's first settings, written once the skin dialog has chosen the status
// window: the 200-byte settings record and the installation stamp.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr size_t settings_record_size = 200;

// Adjusts install_dir + "yzszsj43.yzh" for the code page, the edition and
// state.status_window_mode: reads the record over the built-in default (a missing or
// short file keeps the default's remaining bytes), sets the bytes the product takes from
// the setup and writes the 200 bytes back. Does nothing when the user keeps the old data
// (data_state 2) and the backup holds the old record, which comes back with the restore.
// Silent.
void write_settings_record();

// Replaces install_dir + "install.yzh" with the tick count as signed decimal text, no line
// end. Silent.
void write_install_stamp();

// The stamp's text for a tick count: "%d" of the count read as a signed 32-bit number, so
// 2^31 ms of uptime and more give a minus sign. Returns the length.
int format_install_stamp(DWORD ticks, char (&out)[16]);
