// do_nothing.exe [MILLISECONDS [dlls]]: a Windows program that does nothing, built as
// setup.exe is (a GUI program, linked statically). Without an argument it returns at once:
// the floor of Wine's own start and stop. With one it waits that long first, so that its
// working set can be read while it lives: the floor of Wine's own memory. With "dlls" it
// first loads the system libraries setup.exe imports and the ones it loads by name, so that
// the rest of setup.exe's working set is its own.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  if (std::strstr(command_line, "dlls")) {
    for (const char* dll : {"advapi32.dll", "gdi32.dll", "imm32.dll", "user32.dll",
                            "shell32.dll"})
      LoadLibraryA(dll);
  }
  const int wait_ms = std::atoi(command_line);
  if (wait_ms > 0) Sleep(static_cast<DWORD>(wait_ms));
  return 0;
}
