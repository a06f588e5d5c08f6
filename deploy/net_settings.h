// The edition flag and the network-article settings that the product's programs read
// from the installation directory.
#pragma once

#include <windows.h>

// Recomputes install_dir (default_install_dir), then replaces "wbpybz.yzh" (11 bytes:
// "YZWBPYBZ=1" for edition 1, else "YZWBPYBZ=0", and a zero byte) and "yznetsj.dat" (nine
// CR LF lines of KEY=value, the second holding website_address; 110 bytes plus the
// address). Silent: a file that cannot be created is not written.
void write_net_settings();

// Fills state.website_address with the address stored in install_dir + "yznetsj.dat" (at
// most its first 1000 bytes): the value of "YZNETURL1=", or of "YZNETURL2=" when that is
// empty, which is where this installer keeps the address the user typed. Empty when the
// file cannot be read. Recomputes install_dir first.
void load_stored_website_address();

// load_stored_website_address, then the text of the website field (an ANSI edit window)
// becomes state.website_address.
void prefill_website_address(HWND website_edit);
