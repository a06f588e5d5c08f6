// install_phases.exe PAYLOAD: the silent installation (setup.exe kdczxumd27) in this
// process, with a clock around each group of its steps, so that the slowest is seen.
// The steps are the public functions that run_silent_install, install_procedure and
// deploy_files call, in their order; the payload comes from its file instead of the
// executable's resource, with the 2 MiB work buffer beside it as the silent mode sets
// them up. Prints one line per group, "NAME MILLISECONDS", then "total MILLISECONDS".
// Exits 1 when the installation found an earlier product (a fresh prefix has none: moving
// its module aside is not among these steps) or the payload did not unpack whole.
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/file_ops.h"
#include "core/handles.h"
#include "core/install_dir.h"
#include "core/installer_state.h"
#include "core/windows_version.h"
#include "deploy/installed_files.h"
#include "deploy/net_settings.h"
#include "deploy/system_copy.h"
#include "deploy/system_dirs.h"
#include "deploy/unpack_failure.h"
#include "deploy/user_data.h"
#include "deploy/version_label.h"
#include "integration/install_ime.h"
#include "integration/keyboard_layout.h"
#include "integration/preload_list.h"
#include "integration/shell_entries.h"
#include "setup/path_file.h"
#include "setup/run_mode.h"
#include "setup/setup_names.h"
#include "setup/startup.h"

namespace {

// The groups that clocks add into; phase_count sizes the tables below, and the printed lines
// follow this order.
enum phase {
  path_files,
  install_directory,
  unpacking,
  system_copies,
  registration,
  shell_entries,
  repaint_pauses,
  earlier_installation,
  phase_count
};
// Indexed by phase, so the order must match the enum entry for entry.
constexpr const char* phase_names[phase_count] = {
    "path_files",     "install_directory", "unpacking",      "system_copies",
    "registration",   "shell_entries",     "repaint_pauses", "earlier_installation"};

// Zero at start; every timed call adds to its group, so a group timed in several places
// (system_copies, earlier_installation) reports the sum.
double spent_ms[phase_count];

double now_ms() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  // Counter ticks over ticks per second, in milliseconds: 30,000,000 ticks at 10,000,000 per
  // second give 3000 ms; only differences are used.
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The clock's destructor runs after step() has produced its value, so the time covers the whole
// step; for a void step, auto deduces void and the return still compiles.
template <class Step>
auto timed(phase group, Step step) {
  struct clock {
    phase group;
    double started;
    ~clock() { spent_ms[group] += now_ms() - started; }
  } running{group, now_ms()};
  return step();
}

// What deploy_files names inside install_dir, and the pause it makes for the window.
constexpr char module_32[] = "yingzu4.ime";
constexpr char module_64[] = "yingzu64.ime";
constexpr char module_32_copy[] = "yingzu32.ime";
constexpr char variant_32[] = "ying320.ime";
constexpr char variant_32_traditional[] = "ying321.ime";
constexpr char variant_64[] = "ying640.ime";
constexpr char variant_64_traditional[] = "ying641.ime";
constexpr char uninstaller_32[] = "yingdel.exe";
constexpr char uninstaller_64[] = "yzqdel64.exe";
constexpr char manager_program[] = "vivadidu.exe";
constexpr char manager_program_6[] = "yinglum6.exe";
constexpr char companion[] = "setupw64.exe";
constexpr char system_module[] = "yingzu4.ime";
constexpr char system_uninstaller[] = "yingdel.exe";
constexpr DWORD repaint_pause_ms = 50;

// The attributes are set to archive alone before deleting; a file in use stays, since the result
// is not checked.
void clear_and_remove(const char* name) {
  const installed_path path(name);
  SetFileAttributesA(path.text, FILE_ATTRIBUTE_ARCHIVE);
  remove_file(path.text);
}

void local_copy(const char* source, const char* target) {
  // Overwrites the target (FALSE means do not fail if it exists); a failed copy goes unreported.
  CopyFileA(installed_path(source).text, installed_path(target).text, FALSE);
}

void replace_manager_program() {
  clear_and_remove(manager_program);
  // MoveFileA fails when the target still exists, so if the removal above failed the old program
  // stays in place.
  MoveFileA(installed_path(manager_program_6).text, installed_path(manager_program).text);
}

void relabel_and_copy(const char* variant, const system_target& target) {
  const installed_path source(variant);
  // The variant is labelled in the install directory first, so that its system copy carries the
  // label.
  patch_version_label(source.text);
  system_copy(source.text, target, system_module);
}

// deploy_files pauses only for a window that shows the repainted page: in the silent
// installation measured here, never.
void pause_for_repaint() {
  // Only the pause's own time counts as repaint_pauses.
  if (state.main_window && state.run_mode != run_silent)
    timed(repaint_pauses, [] { Sleep(repaint_pause_ms); });
}

// Starts true and only the first pass assigns it, so the second pass cannot change the result.
bool payload_unpacked = true;

// The first pass unpacks the payload and places the variants; the second, after registration,
// copies the modules to the system directories and deletes the variants.
void deploy_pass(bool first) {
  timed(system_copies, [] { CreateDirectoryA(state.install_dir, nullptr); });
  // Only on major version 6 and later, and only in the first pass; counted with shell_entries.
  if (state.os_major > 5 && first) timed(shell_entries, [] { lower_integrity_level(); });
  pause_for_repaint();
  if (first) {
    timed(system_copies, [] {
      clear_and_remove(manager_program_6);
      clear_and_remove(manager_program);
    });
    payload_unpacked = timed(unpacking, [] {
      return extract_archive(byte_span{state.payload, state.payload_size},
                             mutable_byte_span{state.work_buffer, work_buffer_size},
                             state.install_dir, show_unpack_failure);
    });
  }
  timed(system_copies, [] {
    // The copy's attributes are cleared first so that CopyFileA can overwrite a read-only or
    // hidden one.
    SetFileAttributesA(installed_path(module_32_copy).text, FILE_ATTRIBUTE_ARCHIVE);
    local_copy(module_32, module_32_copy);
    local_copy("yingcyzk.bak", "yingcyzk.dat");
    local_copy("yingpyck.bak", "yingpyck.dat");
  });
  pause_for_repaint();

  timed(system_copies, [first] {
    const bool windows_64 = is_64bit_windows();
    // GetSystemDirectoryA returns the needed size when the buffer is too small, which is at least
    // its size; the directory is then left empty.
    if (GetSystemDirectoryA(state.system_dir, sizeof state.system_dir) >= sizeof state.system_dir)
      state.system_dir[0] = 0;
    char native_dir[MAX_PATH];
    native_system_dir(native_dir, sizeof native_dir);
    const system_target native{native_dir, state.system_dir};
    const system_target wow64{state.wow64_dir, state.wow64_dir};
    // Code page 950 is Traditional Chinese, which picks the traditional variants.
    const bool traditional = state.oem_code_page == 950;
    const char* variant_for_32 = traditional ? variant_32_traditional : variant_32;
    const char* variant_for_64 = traditional ? variant_64_traditional : variant_64;
    // Four cases: first or second pass, on 64-bit or 32-bit Windows; on 64-bit each pass copies
    // both the 32-bit module (into the WOW64 directory) and the 64-bit one.
    if (first && windows_64) {
      relabel_and_copy(variant_for_32, wow64);
      relabel_and_copy(variant_for_64, native);
      uninstaller_copy(installed_path(uninstaller_64).text, native, system_uninstaller);
      replace_manager_program();
    } else if (first) {
      if (state.os_major > 5) replace_manager_program();
      relabel_and_copy(variant_for_32, native);
      uninstaller_copy(installed_path(uninstaller_32).text, native, system_uninstaller);
    } else if (windows_64) {
      system_copy(installed_path(module_32_copy).text, wow64, system_module);
      system_copy(installed_path(module_64).text, native, system_module);
    } else {
      // From major version 6 on, the copy made in the install directory is placed instead of the
      // module itself.
      system_copy(installed_path(state.os_major > 5 ? module_32_copy : module_32).text, native,
                  system_module);
    }
    if (first) {
      patch_version_label(installed_path(companion).text);
    } else {
      // The variants are deleted only in the second pass, after the first has copied them to the
      // system directories.
      for (const char* variant :
           {variant_32, variant_32_traditional, variant_64, variant_64_traditional})
        remove_file(installed_path(variant).text);
    }
  });
  if (first) timed(shell_entries, [] { write_uninstall_entry(); });
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: install_phases PAYLOAD\n");
    return 2;
  }
  unique_file file(CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr));
  // A file that is not open, or has zero bytes, leaves the vector empty, which is reported as
  // unreadable.
  std::vector<unsigned char> payload(file ? GetFileSize(file.get(), nullptr) : 0);
  DWORD got = 0;
  if (payload.empty() || !ReadFile(file.get(), payload.data(), static_cast<DWORD>(payload.size()), &got,
                                   nullptr) || got != payload.size()) {
    std::fprintf(stderr, "install_phases: cannot read the payload\n");
    return 2;
  }
  if (!start_up()) return 2;
  // The silent mode's argument, so state is set up as setup.exe kdczxumd27 sets it.
  choose_run_mode("kdczxumd27");
  state.payload = payload.data();
  state.payload_size = payload.size();
  // Zero-filled global memory of work_buffer_size bytes, the buffer extract_archive unpacks
  // through; it stays locked until wmain returns.
  locked_global_memory work(GMEM_MOVEABLE | GMEM_ZEROINIT, work_buffer_size);
  state.work_buffer = static_cast<unsigned char*>(work.data());

  // The total starts after the payload is read and the program started, so those costs are not in
  // it; it also covers the untimed steps between the clocks.
  const double started = now_ms();
  timed(earlier_installation, [] {
    load_stored_website_address();
    // The user's data is backed up before anything is written, and restored at the end only when
    // the backup succeeded.
    state.data_state = backup_user_data() ? keep_old_data : no_backup;
  });
  timed(path_files, [] {
    default_install_dir();
    write_path_files();
  });
  timed(install_directory, [] {
    CreateDirectoryA(state.install_dir, nullptr);
    grant_user_full_access(state.install_dir);
    char filer[text_capacity + sizeof filer_folder_format];
    std::snprintf(filer, sizeof filer, filer_folder_format, state.install_dir);
    CreateDirectoryA(filer, nullptr);
    write_net_settings();
  });
  timed(earlier_installation, [] {
    find_installed_layout();
    state.restart_required = 0;
  });
  // Stops before any file is deployed; no times are printed in this case.
  if (state.product_found == product_found_marker) {
    std::fprintf(stderr, "install_phases: an earlier product is installed; use a fresh prefix\n");
    return 1;
  }
  deploy_pass(true);
  timed(registration, [] {
    // The keyboard layout is registered directly only when install_ime returns false.
    if (!install_ime()) register_keyboard_layout();
    if (state.os_major <= 5) {
      // On major version 5 and earlier the installed layout is looked up again after registration.
      find_installed_layout();
      promote_installed_layout();
    }
  });
  deploy_pass(false);
  timed(shell_entries, [] {
    write_user_agent_token();
    char autostart[command_capacity];
    if (compose_autostart_command(state.install_dir, autostart, sizeof autostart))
      write_autostart_value(autostart);
  });
  // On 64-bit Windows the setup starts its companion here; the measured system is 32-bit.
  timed(earlier_installation, [] {
    if (state.data_state == keep_old_data) restore_user_data();
  });
  const double total = now_ms() - started;

  // Every group is printed, including a group with zero time.
  for (int p = 0; p < phase_count; ++p) std::printf("%s %.3f\n", phase_names[p], spent_ms[p]);
  std::printf("total %.3f\n", total);
  std::fflush(stdout);
  // Cleared before the memory is released at the end of wmain, so state holds no pointer to freed
  // memory.
  state.work_buffer = nullptr;
  // Checked after printing, so an incomplete unpacking still shows its times.
  if (!payload_unpacked) {
    std::fprintf(stderr, "install_phases: the payload did not unpack whole\n");
    return 1;
  }
  return 0;
}
