/*
 * Puts the product's files in place in one of two passes through deploy_files, all sharing the
 * global state. The first pass unpacks the payload into install_dir, may ask whether old user data
 * stays, copies the relabelled per-code-page module variants and the uninstaller into the system
 * directories, relabels setupw64.exe and writes the uninstall entry. The second pass copies the
 * main modules and deletes the variants. Both passes first refresh the local copies in install_dir
 * and detect the Windows kind, which picks the files for each system directory.
 */
#include "deploy/deploy_files.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "archive/archive_reader.h"
#include "archive/file_ops.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/names.h"
#include "core/progress.h"
#include "core/windows_version.h"
#include "deploy/installed_files.h"
#include "deploy/system_copy.h"
#include "deploy/system_dirs.h"
#include "deploy/unpack_failure.h"
#include "deploy/version_label.h"
#include "integration/shell_entries.h"

namespace {

constexpr char unpack_incomplete_format[] = "文件解压不完整，请到智能映舟网站%s重新下载安装。";
constexpr char unpack_incomplete_caption[] = "智能映舟(映舟五笔)安装";

constexpr wchar_t keep_data_text[] = L"检测到有智能映舟以前的词组等数据文件，是否保留？";
constexpr wchar_t keep_data_in_dir_text[] =
    L"检测到安装目录下有智能映舟以前的词组等数据文件，是否保留？";
constexpr wchar_t keep_data_caption[] = L"智能映舟安装";

// The name every module takes in a system directory: each module copy passes it as the target
// name, whatever the source file.
constexpr char system_module[] = "yingzu4.ime";
constexpr char system_uninstaller[] = "yingdel.exe";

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
constexpr char wubi_library_unpacked[] = "yingcyzk.bak";
constexpr char wubi_library[] = "yingcyzk.dat";
constexpr char pinyin_library_unpacked[] = "yingpyck.bak";
constexpr char pinyin_library[] = "yingpyck.dat";

// Code page 950 is Traditional Chinese (Big5). It selects the ying321/ying641 variants here.
constexpr unsigned traditional_code_page = 950;
constexpr DWORD repaint_pause_ms = 50;
constexpr int progress_steps = 64;

// windows_64 places a 32-bit module in wow64_dir and a 64-bit one natively. The two 32-bit kinds
// differ in the manager program and, in the second pass, the module they copy.
enum class system_kind { windows_64, windows_32_from_6, windows_32_before_6 };

// Lets the path page just painted be seen; without a window there is nothing to see.
void pause_for_repaint() {
  if (state.main_window && state.run_mode != run_silent) Sleep(repaint_pause_ms);
}

// Resetting the attributes to ARCHIVE alone drops read-only or hidden marks that could stop the
// removal.
void clear_and_remove(const char* name) {
  const installed_path path(name);
  SetFileAttributesA(path.get(), FILE_ATTRIBUTE_ARCHIVE);
  remove_file(path.get());
}

// Inside install_dir; failures are of no consequence to the installation.
void local_copy(const char* source, const char* target) {
  const installed_path from(source), to(target);
  // FALSE lets CopyFileA overwrite an existing target.
  CopyFileA(from.get(), to.get(), FALSE);
}

// The old manager is removed first because MoveFileA fails when the target name already exists. If
// yinglum6.exe is missing, vivadidu.exe is simply gone.
void replace_manager_program() {
  clear_and_remove(manager_program);
  const installed_path variant(manager_program_6), manager(manager_program);
  MoveFileA(variant.get(), manager.get());
}

// The label is patched in install_dir before the copy, so the system copy carries the patched
// file.
bool relabel_and_copy(const char* variant, const system_target& target) {
  const installed_path source(variant);
  patch_version_label(source.get());
  return system_copy(source.get(), target, system_module);
}

bool copy_module(const char* module, const system_target& target) {
  const installed_path source(module);
  return system_copy(source.get(), target, system_module);
}

bool place_uninstaller(const char* uninstaller, const system_target& target) {
  const installed_path source(uninstaller);
  return uninstaller_copy(source.get(), target, system_uninstaller);
}

// A missing payload or work buffer counts as an incomplete unpack, and the caller then shows the
// download message.
bool unpack_payload() {
  if (!state.payload || !state.work_buffer) return false;
  return extract_archive(byte_span{state.payload, state.payload_size},
                         mutable_byte_span{state.work_buffer, work_buffer_size}, state.install_dir,
                         show_unpack_failure, nullptr, log_unpacked_entry);
}

void show_unpack_incomplete() {
  // Both sizes count their terminators. The "%s" itself disappears, so the text fits. snprintf
  // truncates if it ever does not.
  char text[sizeof unpack_incomplete_format + sizeof home_page_address];
  std::snprintf(text, sizeof text, unpack_incomplete_format, home_page_address);
  show_message(text, unpack_incomplete_caption, MB_OK);
}

void ask_keep_old_data() {
  // Compared as the path file stored it, byte for byte.
  const wchar_t* text = std::strcmp(state.install_dir, state.previous_dir) == 0
                            ? keep_data_in_dir_text
                            : keep_data_text;
  // Only Yes changes data_state. No leaves it at backup_made.
  if (show_message(text, keep_data_caption, MB_YESNO) == IDYES) state.data_state = keep_old_data;
}

bool unpack_first_pass() {
  // Both manager programs are removed before unpacking, so any copy of them after this step comes
  // from the payload.
  clear_and_remove(manager_program_6);
  clear_and_remove(manager_program);
  if (!unpack_payload()) {
    show_unpack_incomplete();
    return false;
  }
  // The question is asked only after a successful unpack and only when an earlier step made a
  // backup.
  if (state.data_state == backup_made) ask_keep_old_data();
  return true;
}

// Examples: os_major 6 with no syswow64 folder gives windows_32_from_6; os_major 5, or 0 when the
// version could not be read, gives windows_32_before_6.
system_kind find_system_kind() {
  if (is_64bit_windows()) return system_kind::windows_64;
  return state.os_major > 5 ? system_kind::windows_32_from_6 : system_kind::windows_32_before_6;
}

// Every copy is made whatever the one before did; true when all of them were placed.
bool first_pass_copies(system_kind kind, const system_target& native, const system_target& wow64) {
  const bool traditional = state.oem_code_page == traditional_code_page;
  const char* variant_for_32 = traditional ? variant_32_traditional : variant_32;
  const char* variant_for_64 = traditional ? variant_64_traditional : variant_64;
  // &= does not short-circuit, so a failed copy does not skip the ones after it.
  bool placed = true;
  switch (kind) {
    case system_kind::windows_64:
      placed &= relabel_and_copy(variant_for_32, wow64);
      placed &= relabel_and_copy(variant_for_64, native);
      placed &= place_uninstaller(uninstaller_64, native);
      replace_manager_program();
      break;
    case system_kind::windows_32_from_6:
      replace_manager_program();
      placed &= relabel_and_copy(variant_for_32, native);
      placed &= place_uninstaller(uninstaller_32, native);
      break;
    // Windows before 6 never swaps in yinglum6.exe. The unpacked vivadidu.exe stays.
    case system_kind::windows_32_before_6:
      placed &= relabel_and_copy(variant_for_32, native);
      placed &= place_uninstaller(uninstaller_32, native);
      break;
  }
  return placed;
}

// The 32-bit source is yingzu32.ime, refreshed from yingzu4.ime on each pass by deploy_files,
// except before Windows 6, where yingzu4.ime itself is copied.
bool second_pass_copies(system_kind kind, const system_target& native, const system_target& wow64) {
  bool placed = true;
  switch (kind) {
    case system_kind::windows_64:
      placed &= copy_module(module_32_copy, wow64);
      placed &= copy_module(module_64, native);
      break;
    case system_kind::windows_32_from_6:
      placed &= copy_module(module_32_copy, native);
      break;
    case system_kind::windows_32_before_6:
      placed &= copy_module(module_32, native);
      break;
  }
  return placed;
}

}  // namespace

bool deploy_files(int pass) {
  // The result is ignored: an existing directory is the normal case on the second pass.
  CreateDirectoryA(state.install_dir, nullptr);
  // The label is the directory's: once is enough, and each time starts a program.
  if (state.os_major > 5 && pass == first_pass) lower_integrity_level();
  repaint_path_page();
  pause_for_repaint();

  bool complete = true;
  // Only the first pass's unpack can fail before the copies. The second pass starts out complete.
  if (pass == first_pass) complete = unpack_first_pass();
  repaint_path_page();

  // CopyFileA refuses to overwrite a read-only or hidden target, so yingzu32.ime's attributes are
  // reset before it is replaced.
  SetFileAttributesA(installed_path(module_32_copy).get(), FILE_ATTRIBUTE_ARCHIVE);
  local_copy(module_32, module_32_copy);
  // Each pass turns the unpacked ".bak" word libraries into their ".dat" names.
  local_copy(wubi_library_unpacked, wubi_library);
  local_copy(pinyin_library_unpacked, pinyin_library);
  pause_for_repaint();
  show_progress(0, progress_steps);

  // is_64bit_windows also refreshes os_major and wow64_dir.
  const system_kind kind = find_system_kind();
  // A return of the buffer size or more means the path did not fit, and an empty system_dir is
  // kept rather than a cut one.
  if (GetSystemDirectoryA(state.system_dir, sizeof state.system_dir) >= sizeof state.system_dir)
    state.system_dir[0] = 0;
  char native_dir[MAX_PATH];
  native_system_dir(native_dir, sizeof native_dir);
  const system_target native{native_dir, state.system_dir};
  // For the 64-bit case, both members of the SysWOW64 target are wow64_dir, which find_system_kind
  // has just refreshed.
  const system_target wow64{state.wow64_dir, state.wow64_dir};

  if (pass == first_pass) {
    complete &= first_pass_copies(kind, native, wow64);
    patch_version_label(installed_path(companion).get());
    write_uninstall_entry();
  } else {
    complete &= second_pass_copies(kind, native, wow64);
    // All four variants are deleted whichever of them were copied, and any failure is ignored.
    for (const char* variant :
         {variant_32, variant_32_traditional, variant_64, variant_64_traditional})
      remove_file(installed_path(variant).get());
  }
  return complete;
}
