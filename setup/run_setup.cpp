#include "core/installer_state.h"
#include "setup/install_sequence.h"
#include "setup/run_mode.h"
#include "setup/silent_mode.h"
#include "setup/startup.h"
#include "ui/installer_window.h"

namespace {

int run_window(HINSTANCE instance, int show_command) {
  if (!register_installer_class(instance) ||
      !create_installer_window(instance, show_command, run_install_sequence))
    return 0;
  MSG message = {};
  BOOL got;
  // -1 is an error, not a message: the loop ends there too instead of spinning.
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return got == 0 ? static_cast<int>(message.wParam) : 0;
}

}  // namespace

int run_setup(HINSTANCE instance, const char* command_line, int show_command) {
  if (!command_line) command_line = "";
  if (!start_up()) return 0;
  switch (choose_run_mode(command_line)) {
    case startup_path::register_companion:
      return register_companion(command_line);
    case startup_path::silent:
      return run_silent_install(instance);
    case startup_path::interactive:
      break;
  }
  return run_window(instance, show_command);
}
