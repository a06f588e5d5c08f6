// Making the product's IME known to Windows through the input method manager.
#pragma once

#include <windows.h>

// Installs the system directory's yingzu4.ime with imm_install_ime under the layout text
// "智能映舟输入平台  7.9" and keeps the returned keyboard-layout handle in
// state.installed_hkl (0 when Windows refused). True when Windows accepted the IME.
bool install_ime();

// The IMM's installing call: ImmInstallIMEW. Replaceable because Wine's accepts every IME,
// so the tests put a refusing one in its place to reach what follows a refusal.
using ime_installer = HKL(WINAPI*)(LPCWSTR, LPCWSTR);
extern ime_installer imm_install_ime;
