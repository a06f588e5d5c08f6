// setupw64.exe: the 64-bit companion that setup.exe starts on 64-bit Windows to register
// the 64-bit IME module. It links only what that mode reaches, so that it stays small
// enough for the installation to relabel it whole.
#include <windows.h>

#include "setup/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  return run_companion(command_line);
}
