/*
 * Builds quoted command lines, starts programs from them, and runs a warm-up program to its end
 * before timing; now_ms gives the clock the callers subtract from.
 */
#include "bench/windows/launch.h"

#include <cwchar>

namespace {

// One second, the pause warm_up makes after the warm-up program ends.
constexpr DWORD settle_ms = 1000;

}  // namespace

std::wstring command_line(int argc, wchar_t** argv) {
  std::wstring command;
  for (int i = 0; i < argc; ++i) {
    const bool quoted = i == 0 || std::wcschr(argv[i], L' ') != nullptr;
    if (i > 0) command += L' ';
    // With argv {C:\a b\x.exe, -q, my file} this gives "C:\a b\x.exe" -q "my file".
    command += quoted ? L"\"" + std::wstring(argv[i]) + L"\"" : std::wstring(argv[i]);
  }
  return command;
}

PROCESS_INFORMATION start_program(std::wstring command) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command buffer, so it gets the mutable by-value copy and not
  // a literal.
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    process = PROCESS_INFORMATION{};
  return process;
}

bool warm_up(const wchar_t* warm_up_program) {
  GetDesktopWindow();
  wchar_t* argv[] = {const_cast<wchar_t*>(warm_up_program)};
  PROCESS_INFORMATION process = start_program(command_line(1, argv));
  if (!process.hProcess) return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  Sleep(settle_ms);
  return true;
}

double now_ms() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}
