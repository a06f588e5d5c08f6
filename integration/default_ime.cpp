/*
 * Decides whether setup may go on while an earlier product IME is in the way, and later switches
 * the installer's own input to the installed layout. check_default_ime_for first refreshes the
 * preload list through find_installed_layout_for, so state.product_found and
 * state.product_position are current only after that call. activate_installed_layout uses
 * state.installed_hkl from the installing step, or else looks the layout up among the loaded ones
 * by its description.
 */
#include "integration/default_ime.h"

#include <imm.h>

#include <cstring>

#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/windows_version.h"
#include "integration/preload_list.h"
#include "integration/product_layout.h"

namespace {

constexpr wchar_t setup_caption[] = L"智能映舟安装";
constexpr wchar_t only_input_method_text[] =
    L"　　你以前安装的智能映舟为系统默认输入法，并且是系统安装的唯一输入法，请通过微软的输入法"
    L"管理器增加英文输入法，并将智能映舟输入法设置为系统非默认输入法后，重新启动机器才能安装新版本"
    L"的智能映舟！";
constexpr wchar_t default_input_method_text[] =
    L"　　你以前安装的智能映舟为系统默认输入法，请设置为系统非默认输入法后，重新启动机器才能安装"
    L"新版本的智能映舟！";
constexpr wchar_t make_non_default_question[] = L"是否设置智能映舟为系统非默认输入法？";
constexpr wchar_t restart_text[] = L"请重新启动机器后安装智能映舟！";
constexpr wchar_t wubi_default_text[] =
    L"　　你以前安装的映舟五笔为系统默认输入法，请通过微软的输入法管理器将映舟五笔输入法设置为系统"
    L"非默认输入法后，重新启动机器才能安装新版本的映舟五笔！";

// From the installing page on: the page after the sequence has installed the layout.
constexpr int installing_page = 7;
constexpr UINT active_description_limit = 50;
constexpr UINT loaded_description_limit = 80;
constexpr int loaded_layouts_limit = 50;
constexpr UINT set_for_process = 0x100;  // KLF_SETFORPROCESS

bool product_layout_is_active() {
  char description[active_description_limit + 1];
  read_active_layout_description(description, sizeof description);
  return names_product_layout(description);
}

}  // namespace

layout_activator activate_keyboard_layout = ActivateKeyboardLayout;

void read_active_layout_description(char* buffer, size_t size) {
  std::memset(buffer, 0, size);
  // GetKeyboardLayoutNameA writes KL_NAMELENGTH bytes without being told the size, so a buffer
  // that small is left all zeros.
  if (size <= KL_NAMELENGTH) return;
  // The description may fill at most 50 bytes and always leaves room for the final zero: size 51
  // gives 50, size 20 gives 19.
  const UINT limit = size > active_description_limit ? active_description_limit : static_cast<UINT>(size - 1);
  const HKL active = GetKeyboardLayout(0);
  GetKeyboardLayoutNameA(buffer);
  ImmGetDescriptionA(active, buffer, limit);
  buffer[size - 1] = 0;
}

HKL find_product_layout(const HKL* layouts, int count, layout_describer describe) {
  for (int i = 0; i < count; ++i) {
    char description[loaded_description_limit + 1] = {};
    // A layout whose description cannot be read is skipped; the buffer is zeroed again for each
    // layout, so no earlier description carries over.
    if (describe(layouts[i], description, loaded_description_limit) == 0) continue;
    if (names_product_layout(description)) return layouts[i];
  }
  return nullptr;
}

int check_default_ime() {
  return check_default_ime_for(current_windows_family(), is_64bit_windows(), product_layout_is_active());
}

int check_default_ime_for(windows_family family, bool sixty_four_bit, bool product_layout_active) {
  find_installed_layout_for(family);
  if (state.product_found == product_found_marker && state.product_position == 1) {
    // With fewer than two places, no other layout could become the default, so the user must add
    // one first.
    if (state.preload_count < 2) {
      show_message(only_input_method_text, setup_caption, MB_OK);
      return 0;
    }
    show_message(default_input_method_text, setup_caption, MB_OK);
    if (sixty_four_bit) return 0;
    if (show_message(make_non_default_question, setup_caption, MB_YESNO) != IDYES) return 0;
    // Exchanges places 1 and 2 in the registry's preload lists; the user is then told to restart,
    // and setup stops either way.
    swap_default_layout_for(family);
    show_message(restart_text, setup_caption, MB_OK);
    return 0;
  }
  if (product_layout_active) {
    show_message(wubi_default_text, setup_caption, MB_OK);
    return 0;
  }
  return 1;
}

bool activate_installed_layout() {
  if (state.page < installing_page) return false;
  if (product_layout_is_active()) return false;
  if (!state.installed_hkl) {
    HKL loaded[loaded_layouts_limit];
    int count = GetKeyboardLayoutList(loaded_layouts_limit, loaded);
    // count is clamped to the array's 50 places before it is searched.
    if (count < 0) count = 0;
    if (count > loaded_layouts_limit) count = loaded_layouts_limit;
    state.installed_hkl = find_product_layout(loaded, count, ImmGetDescriptionA);
  }
  if (!state.installed_hkl) return false;
  activate_keyboard_layout(state.installed_hkl, set_for_process);
  return true;
}
