/*
 * Runs the windowed install in a fixed order. The default input method check and a search for
 * programs still using the earlier IME can stop it before anything is written. Otherwise the
 * install procedure runs, and the skin choice, settings record, install stamp and user-data
 * restore follow whatever its outcome.
 */
#include "setup/install_sequence.h"

#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/setup_log.h"
#include "deploy/settings_record.h"
#include "deploy/skin_choice.h"
#include "deploy/user_data.h"
#include "integration/default_ime.h"
#include "integration/running_ime.h"
#include "setup/install_procedure.h"

namespace {

constexpr wchar_t data_in_memory_text[] =
    L"检测到内存中有智能映舟数据没有退出，请安装后重新启动机器再使用！";
constexpr wchar_t setup_caption[] = L"智能映舟";

}  // namespace

sequence_end run_install_sequence() {
  log_line("install sequence");
  if (!check_default_ime()) {
    log_line("install sequence refused by the default input method check");
    return sequence_end::refused;
  }
  list_windows_using_ime();
  if (state.ime_window_count > 0) {
    log_line("install sequence stopped: %d programs use the earlier IME", state.ime_window_count);
    return sequence_end::programs_use_ime;
  }
  ime_data_in_memory();
  // ime_data_in_memory reuses ime_window_count as a found flag. A mapping still present only
  // brings up a warning, and the install goes on.
  if (state.ime_window_count > 0) show_message(data_in_memory_text, setup_caption, MB_OK);

  // The outcome matters only further down, where it decides whether the pending restore is
  // cleared; the steps between run either way.
  const install_outcome outcome = install_procedure();
  choose_skin();
  log_line("skin %d, status window mode %d", state.skin_choice, state.status_window_mode);
  write_settings_record();
  write_install_stamp();
  log_line("settings record and install stamp written");
  if (state.data_state == keep_old_data) {
    const bool restored = restore_user_data();
    log_line("restore of the user's files: %s", restored ? "complete" : "FAILED");
  }
  // The user declined the old data and the new installation stands: the backup may go.
  if (state.data_state == backup_made && outcome == install_outcome::complete)
    clear_restore_pending();
  log_line("install sequence completed");
  return sequence_end::completed;
}
