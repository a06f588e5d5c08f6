/*
 * Holds the startup steps shared by setup.exe and the 64-bit companion, and the registration mode
 * both can run. start_up resets the installer state and probes for administrator rights.
 * register_companion then writes the path files and installs the IME, in that order, and answers
 * with a message box and an exit code. run_companion applies the inherited box suppression before
 * start_up, so it is in force before the first message.
 */
#include "setup/startup.h"

#include <cstring>
#include <cwchar>

#include "core/install_dir.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "integration/install_ime.h"
#include "setup/administrator_probe.h"
#include "setup/dll_search.h"
#include "setup/exit_codes.h"
#include "setup/path_file.h"
#include "setup/run_mode.h"

namespace {

constexpr wchar_t administrator_text[] =
    L"本安装程序需要以管理员权限运行，请退出后重新以管理员权限运行。"
    L"（运行方式为：用鼠标右键点击安装程序，在弹出菜单中点击“以管理员身份运行”）";
constexpr wchar_t registered_text[] = L"智能映舟已安装成功，如不能使用，请重新启动计算机！";
constexpr wchar_t companion_only_text[] =
    L"本程序由智能映舟安装程序自动运行，请运行安装程序setup.exe安装智能映舟。";
constexpr wchar_t not_registered_text[] =
    L"智能映舟输入法没有成功注册到系统中，请重新启动计算机后再次安装！";
constexpr wchar_t bad_directory_format[] =
    L"安装目录“%ls”不是完整有效的路径，安装程序没有做任何改动。";
constexpr wchar_t setup_caption[] = L"智能映舟";

void show_bad_directory(const char* command_line) {
  // The directory as given, in the system's code page, cut to fit.
  wchar_t given[text_capacity] = {};
  // With the regyz32 argument present, the text from the key's end to the end of the line is
  // shown; without it, the whole line is.
  const char* key = std::strstr(command_line, regyz32_argument);
  const char* directory = key ? key + sizeof regyz32_argument - 1 : command_line;
  MultiByteToWideChar(CP_ACP, 0, directory, -1, given, text_capacity - 1);
  wchar_t text[sizeof bad_directory_format / sizeof(wchar_t) + text_capacity];
  std::swprintf(text, sizeof text / sizeof text[0], bad_directory_format, given);
  show_message(text, setup_caption, MB_OK);
}

}  // namespace

bool start_up() {
  // Before any DLL is loaded by name.
  restrict_dll_search();
  // Page 0 and the interactive mode are the defaults; choose_run_mode may switch the mode to
  // run_silent later.
  state.page = 0;
  state.oem_code_page = GetOEMCP();
  state.run_mode = run_interactive;
  default_install_dir();
  // A true probe result means the rights are missing: the message comes before any change is made.
  if (administrator_probe()) {
    show_message(administrator_text, setup_caption, MB_OK);
    return false;
  }
  return true;
}

int register_companion(const char* command_line) {
  // Nothing is written for a directory no installation can go to.
  if (parse_regyz32_argument(command_line) == directory_argument::refused) {
    show_bad_directory(command_line);
    return exit_invalid_command_line;
  }
  // The path files are written before the IME is installed, so they exist even when the
  // registration fails.
  write_path_files();
  if (!install_ime()) {
    show_message(not_registered_text, setup_caption, MB_OK);
    return exit_install_failed;
  }
  show_message(registered_text, setup_caption, MB_OK);
  return exit_installed;
}

int run_companion(const char* command_line) {
  if (!command_line) command_line = "";
  // Started by a setup that shows no box: neither does the companion.
  if (box_suppression_inherited()) suppress_message_boxes();
  if (!start_up()) return 0;
  if (choose_run_mode(command_line) == startup_path::register_companion)
    return register_companion(command_line);
  show_message(companion_only_text, setup_caption, MB_OK);
  return 0;
}
