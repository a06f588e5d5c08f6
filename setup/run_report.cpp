/*
 * Writes the opening lines of the setup log: the program and command line that started the run,
 * the product and its version, and the system it runs on, then the two directories the startup
 * settled on. log_run_start returns at once when no log is open, so it queries nothing then.
 */
#include "setup/run_report.h"

#include <windows.h>

#include "core/installer_state.h"
#include "core/names.h"
#include "core/setup_log.h"
#include "core/windows_version.h"

namespace {

constexpr wchar_t product_name[] = L"智能映舟输入平台";

}  // namespace

void log_run_start(const char* command_line) {
  if (!setup_log_is_open()) return;
  char program[MAX_PATH] = {};
  // One byte is held back, so the zero-filled buffer stays terminated even when the path is cut.
  GetModuleFileNameA(nullptr, program, sizeof program - 1);
  log_wide_line(L"setup of %ls %hs", product_name, product_version);
  log_line("program: %s", program);
  log_line("command line: %s", command_line);
  OSVERSIONINFOEXA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version));
  const bool windows_64 = is_64bit_windows();
  log_line("system: Windows %lu.%lu build %lu %s, %s, OEM code page %u, ANSI code page %u",
           version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber,
           version.szCSDVersion, windows_64 ? "64-bit" : "32-bit", GetOEMCP(), GetACP());
}

void log_directories() {
  log_line("install_dir: %s", state.install_dir);
  // An empty previous_dir is logged as "(none)" rather than as a blank value.
  log_line("previous_dir: %s", state.previous_dir[0] ? state.previous_dir : "(none)");
}
