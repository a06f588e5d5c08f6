// do_nothing.exe [MILLISECONDS]: a Windows program that does nothing, built as setup.exe is
// (a GUI program, linked statically). Without an argument it returns at once: the floor of
// Wine's own start and stop. With one it waits that long first, so that its working set
// can be read while it lives: the floor of Wine's own memory.
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  const int wait_ms = std::atoi(command_line);
  if (wait_ms > 0) Sleep(static_cast<DWORD>(wait_ms));
  return 0;
}
