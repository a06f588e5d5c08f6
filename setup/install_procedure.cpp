#include "setup/install_procedure.h"

#include <windows.h>

#include <cstdio>

#include "archive/file_ops.h"
#include "core/install_dir.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/setup_log.h"
#include "core/windows_version.h"
#include "deploy/deploy_files.h"
#include "deploy/net_settings.h"
#include "deploy/system_dirs.h"
#include "deploy/user_data.h"
#include "integration/install_ime.h"
#include "integration/keyboard_layout.h"
#include "integration/preload_list.h"
#include "integration/shell_entries.h"
#include "setup/deployment_options.h"
#include "setup/path_file.h"
#include "setup/setup_names.h"

namespace {

constexpr wchar_t module_in_use_text[] =
    L"　　你以前安装的映舟五笔正在使用，请关闭使用映舟五笔的所有窗口，或者重新启动机器后，"
    L"才能安装新版本的映舟五笔！";
constexpr wchar_t module_in_use_caption[] = L"智能映舟安装";
constexpr char system_module_format[] = "%s\\yingzu4.ime";
constexpr char companion_format[] = "\"%ssetupw64.exe\" regyz32=%s";

// Deleting or, when it is loaded, moving aside the module in one system directory.
enum class module_outcome { gone, moved_aside, in_use };

module_outcome clear_old_module(const char* dir) {
  char path[MAX_PATH];
  const int n = std::snprintf(path, sizeof path, system_module_format, dir);
  if (dir[0] == 0 || n < 0 || static_cast<size_t>(n) >= sizeof path) return module_outcome::gone;
  if (remove_file(path) == 0) {
    log_line("earlier module %s: deleted (or none there)", path);
    return module_outcome::gone;
  }
  const bool moved = rename_aside(path) == 0;
  log_line("earlier module %s: in use, %s", path, moved ? "moved aside" : "can be neither deleted nor moved aside");
  return moved ? module_outcome::moved_aside : module_outcome::in_use;
}

// An earlier product module loaded by running programs cannot be deleted; it can be
// renamed, and Windows then releases it at the next restart. False when it can be
// neither, after telling the user.
bool take_old_modules_aside() {
  if (GetSystemDirectoryA(state.system_dir, sizeof state.system_dir) >= sizeof state.system_dir)
    state.system_dir[0] = 0;
  if (is_64bit_windows()) {
    lower_integrity_level();
    wow64_system_dir(state.wow64_dir);
    const module_outcome wow64 = clear_old_module(state.wow64_dir);
    if (wow64 != module_outcome::gone) state.restart_required = 1;
    if (wow64 == module_outcome::in_use) {
      show_message(module_in_use_text, module_in_use_caption, MB_OK);
      return false;
    }
  }
  // A 32-bit build on 64-bit Windows would be redirected to SysWOW64 by the plain name.
  char native_dir[MAX_PATH];
  native_system_dir(native_dir, sizeof native_dir);
  if (clear_old_module(native_dir) == module_outcome::in_use) {
    state.restart_required = 1;
    show_message(module_in_use_text, module_in_use_caption, MB_OK);
    return false;
  }
  return true;
}

void register_with_windows() {
  const bool installed = install_ime();
  log_line("ImmInstallIMEW: %s", installed ? "the IME is installed" : "failed, the keyboard layout is written instead");
  if (!installed) register_keyboard_layout();
  if (state.os_major <= 5) {
    find_installed_layout();
    promote_installed_layout();
  }
}

void start_companion() {
  char command[command_capacity];
  if (!compose_companion_command(state.install_dir, command, sizeof command)) {
    log_line("the 64-bit companion's command line does not fit: it is not started");
    return;
  }
  const UINT started = WinExec(command, SW_SHOW);
  log_line("64-bit companion %s: %s", started > 31 ? "started, not waited for" : "could not be started",
           command);
}

}  // namespace

bool compose_companion_command(const char* install_dir, char* out, size_t size) {
  const int n = std::snprintf(out, size, companion_format, install_dir, install_dir);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    if (size) out[0] = 0;
    return false;
  }
  return true;
}

install_outcome install_procedure() {
  default_install_dir();
  log_line("install procedure into %s", state.install_dir);
  write_path_files();
  log_line("path files written");
  // One level only; an existing directory is what we want, and a failure shows up as the
  // files that cannot be unpacked.
  CreateDirectoryA(state.install_dir, nullptr);
  const DWORD made = GetFileAttributesA(state.install_dir);
  bool complete = made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_DIRECTORY);
  log_line("installation directory %s", complete ? "ready" : "could not be made");
  log_line("full access for the user on it: %s",
           grant_user_full_access(state.install_dir) ? "granted" : "NOT granted");
  char filer[text_capacity + sizeof filer_folder_format];
  std::snprintf(filer, sizeof filer, filer_folder_format, state.install_dir);
  CreateDirectoryA(filer, nullptr);
  // An address given for an unattended run goes over the stored one, as a typed one does.
  if (const char* given = given_website_address())
    std::snprintf(state.website_address, sizeof state.website_address, "%s", given);
  write_net_settings();
  log_line("network settings written, web address \"%.*s\"",
           static_cast<int>(sizeof state.website_address), state.website_address);

  find_installed_layout();
  state.restart_required = 0;
  if (state.product_found == product_found_marker) {
    log_line("an earlier installation is in the preload list: its modules go first");
    if (!take_old_modules_aside()) {
      log_line("install procedure ended: the earlier module is in use");
      return install_outcome::failed;
    }
  }

  // From here on the payload overwrites the user's files: the backup is their only copy.
  if (state.data_state != no_backup) mark_restore_pending();
  const bool first = deploy_files(first_pass);
  log_line("deployment pass 1: %s", first ? "complete" : "incomplete");
  register_with_windows();
  const bool second = deploy_files(second_pass);
  log_line("deployment pass 2: %s", second ? "complete" : "incomplete");
  complete = complete && first && second;

  write_user_agent_token();
  char autostart[command_capacity];
  if (compose_autostart_command(state.install_dir, autostart, sizeof autostart))
    write_autostart_value(autostart);
  if (is_64bit_windows()) start_companion();
  log_line("install procedure %s%s", complete ? "complete" : "incomplete",
           state.restart_required == 1 ? ", a restart is needed" : "");
  return complete ? install_outcome::complete : install_outcome::failed;
}
