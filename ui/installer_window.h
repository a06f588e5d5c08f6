// The installer's one window: a fixed 400 x 310 window with hand-painted pages, two
// painted buttons that it hit-tests itself and two borderless edit fields. The pages:
// 0 splash, 1 website, 6 path, 7 installing, 8 and 9 done (64-bit Windows only).
#pragma once

#include <windows.h>

// How the install sequence that OK on the path page runs has ended.
enum class sequence_end {
  refused,           // the default-IME check said no and told the user why
  programs_use_ime,  // programs still use the old IME; work_buffer holds their list
  completed,
};
using install_sequence_fn = sequence_end (*)();

// Registers the class "installWClass"; the class atom, 0 on failure.
ATOM register_installer_class(HINSTANCE instance);

// Keeps the instance in state.instance, creates state.main_window with its two edit
// fields, shows and paints it at once. OK on the path page runs install_sequence inside
// the click. Returns 1, or 0 when the window cannot be created.
int create_installer_window(HINSTANCE instance, int show_command,
                            install_sequence_fn install_sequence);

// The verification report, or the completion message chosen by restart_required, then
// close_installer.
void finish_installation();

// Destroys main_window once; its destruction releases the work buffer, the payload and
// the drawing objects and ends the message loop with exit code 0. While the install
// sequence or the closing messages run, the close is kept until they have returned.
void close_installer();

#include "core/installer_state.h"

// The directory the path page shows when default_install_dir yields fewer than 3
// characters: "c:\yingzu2\".
void use_fixed_dir_when_short(char (&dir)[text_capacity]);
