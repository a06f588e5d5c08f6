#include "setup/install_sequence.h"

#include "core/installer_state.h"
#include "core/message_box.h"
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
  if (!check_default_ime()) return sequence_end::refused;
  list_windows_using_ime();
  if (state.ime_window_count > 0) return sequence_end::programs_use_ime;
  ime_data_in_memory();
  if (state.ime_window_count > 0) show_message(data_in_memory_text, setup_caption, MB_OK);

  const install_outcome outcome = install_procedure();
  choose_skin();
  write_settings_record();
  write_install_stamp();
  if (state.data_state == keep_old_data) restore_user_data();
  // The user declined the old data and the new installation stands: the backup may go.
  if (state.data_state == backup_made && outcome == install_outcome::complete)
    clear_restore_pending();
  return sequence_end::completed;
}
