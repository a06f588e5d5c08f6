/*
 * Runs the whole installation without a window, in a fixed order: lock the payload, take the work
 * buffer, load the stored web address, back up the user's files, install, restore them, then
 * release. state.work_buffer points into memory owned by the local work, so it is cleared before
 * each return.
 */
#include "setup/silent_mode.h"

#include "core/handles.h"
#include "core/installer_state.h"
#include "core/payload_resource.h"
#include "core/setup_log.h"
#include "deploy/net_settings.h"
#include "deploy/user_data.h"
#include "setup/exit_codes.h"
#include "setup/install_procedure.h"

int run_silent_install(HMODULE executable) {
  lock_payload_resource(executable);
  locked_global_memory work(GMEM_MOVEABLE | GMEM_ZEROINIT, work_buffer_size);
  state.work_buffer = static_cast<unsigned char*>(work.data());
  if (!payload_is_usable() || !state.work_buffer) {
    log_line("the payload is missing or cut short (or no memory): nothing is installed");
    state.work_buffer = nullptr;
    release_payload_resource();
    return exit_install_failed;
  }

  load_stored_website_address();
  // The backup's success alone decides data_state, and the restore below runs only for
  // keep_old_data.
  state.data_state = backup_user_data() ? keep_old_data : no_backup;
  log_line("backup of the user's files: %s", state.data_state == keep_old_data ? "made" : "none");
  bool complete = install_procedure() == install_outcome::complete;
  if (state.data_state == keep_old_data) {
    const bool restored = restore_user_data();
    log_line("restore of the user's files: %s", restored ? "complete" : "FAILED");
    // A failed restore turns a completed install into exit_install_failed.
    complete &= restored;
  }

  state.work_buffer = nullptr;
  release_payload_resource();
  if (!complete) return exit_install_failed;
  return state.restart_required == 1 ? exit_restart_required : exit_installed;
}
