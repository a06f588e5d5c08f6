#include "setup/silent_mode.h"

#include "core/handles.h"
#include "core/installer_state.h"
#include "core/payload_resource.h"
#include "deploy/net_settings.h"
#include "deploy/user_data.h"
#include "setup/install_procedure.h"

void run_silent_install(HMODULE executable) {
  lock_payload_resource(executable);
  locked_global_memory work(GMEM_MOVEABLE | GMEM_ZEROINIT, work_buffer_size);
  state.work_buffer = static_cast<unsigned char*>(work.data());

  load_stored_website_address();
  state.data_state = backup_user_data() ? keep_old_data : no_backup;
  install_procedure();
  if (state.data_state == keep_old_data) restore_user_data();

  state.work_buffer = nullptr;
  release_payload_resource();
}
