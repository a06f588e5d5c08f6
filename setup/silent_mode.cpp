#include "setup/silent_mode.h"

#include "core/handles.h"
#include "core/installer_state.h"
#include "core/payload_resource.h"
#include "setup/install_procedure.h"

void run_silent_install(HMODULE executable) {
  lock_payload_resource(executable);
  locked_global_memory work(GMEM_MOVEABLE | GMEM_ZEROINIT, work_buffer_size);
  state.work_buffer = static_cast<unsigned char*>(work.data());
  install_procedure();
  state.work_buffer = nullptr;
  release_payload_resource();
}
