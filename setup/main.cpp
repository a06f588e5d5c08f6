// setup.exe: every run mode, the payload carried inside.
#include <windows.h>

#include "setup/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command) {
  return run_setup(instance, command_line, show_command);
}
