// The skin and the status-window mode: after the payload is deployed, the unpacked files
// are checked against it, the user picks both in a small modal dialog, and the chosen skin
// archive is unpacked and checked.
#pragma once

#include <windows.h>

// Checks install_dir against the payload (the files the installation changes excluded)
// and reports damaged files; unless the user keeps the old data and every skin file is
// there, shows the dialog "PYKEY" ("PYKEYB" under code page 950) owned by main_window,
// sets state.status_window_mode and state.skin_choice (both 1 when the dialog cannot be
// shown), unpacks the chosen skin archive and checks it. Every failure is a message; the
// installation goes on. Uses work_buffer; does nothing without it.
void choose_skin();

// The dialog procedure of "PYKEY" and "PYKEYB": one mark in each of the two rows of radio
// buttons; only OK closes it (not Esc, not the close box).
INT_PTR CALLBACK skin_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// 1 when install_dir + "yzbmp8.yzh" and "yzbmpsx1.bmp" to "yzbmpsx7.bmp" can all be opened
// for reading, else 0.
int skins_present();
