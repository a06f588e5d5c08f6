#include "deploy/skin_choice.h"

#include <cstdio>
#include <cstring>

#include "archive/archive_reader.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "deploy/installed_files.h"
#include "deploy/skin_dialog_ids.h"
#include "deploy/unpack_failure.h"

namespace {

// The payload's files that the installation changes, renames or deletes after unpacking.
constexpr char payload_exclusions[] =
    "ying320.ime ying321.ime ying640.ime ying641.ime yzszsj43.yzh setupw64.exe yingcyzk.bak "
    "vivadidu.exe yinglum6.exe ";

constexpr char payload_damaged_tail[] = "\r\n\r\n上述文件没有成功复制，请重新下载安装！\r\n";
constexpr char skin_missing_sentence[] = "皮肤文件没有成功复制，请重新安装皮肤文件！\r\n";
constexpr char skin_damaged_tail[] = "\r\n\r\n皮肤文件没有成功复制，请重新安装皮肤文件！\r\n";
constexpr char skin_caption[] = "智能映舟";

constexpr char simplified_template[] = "PYKEY";
constexpr char traditional_template[] = "PYKEYB";
constexpr unsigned traditional_code_page = 950;

constexpr const char* skin_archives[] = {"冷色瓷面.yzz", "粉色瓷面.yzz", "小天使.yzz"};
constexpr const char* skin_files[] = {"yzbmp8.yzh",   "yzbmpsx1.bmp", "yzbmpsx2.bmp",
                                      "yzbmpsx3.bmp", "yzbmpsx4.bmp", "yzbmpsx5.bmp",
                                      "yzbmpsx6.bmp", "yzbmpsx7.bmp"};

// Regions of work_buffer: the exclusion list at 0, the payload check's report at 4096;
// the skin archive at 0 (d bytes), its empty exclusion list at d + 6, its report at d + 20.
constexpr size_t payload_report_offset = 4096;
constexpr size_t skin_exclusion_gap = 6;
constexpr size_t skin_report_gap = 20;
constexpr size_t skin_archive_limit = 131072;
// Room kept after a report for the sentences appended to it.
constexpr size_t appended_room = sizeof payload_damaged_tail + sizeof skin_missing_sentence;
static_assert(sizeof payload_exclusions < payload_report_offset, "the list fits its region");

// The radio buttons in the order their states are applied, and the two rows.
constexpr int radio_buttons[] = {
    IDC_TWO_LINE_WINDOW, IDC_SINGLE_LINE_WINDOW, IDC_TWO_WINDOWS, IDC_WINDOWS_STYLE_WINDOW,
    IDC_COOL_PORCELAIN,  IDC_PINK_PORCELAIN,     IDC_LITTLE_ANGEL};
constexpr int mode_row[] = {IDC_TWO_LINE_WINDOW, IDC_SINGLE_LINE_WINDOW, IDC_TWO_WINDOWS,
                            IDC_WINDOWS_STYLE_WINDOW};
constexpr int skin_row[] = {IDC_COOL_PORCELAIN, IDC_PINK_PORCELAIN, IDC_LITTLE_ANGEL};

// The check state of each radio button while the dialog is open, in radio_buttons order.
unsigned char checked[sizeof radio_buttons / sizeof radio_buttons[0]];

unsigned char& check_state(int id) {
  for (size_t i = 0; i < sizeof radio_buttons / sizeof radio_buttons[0]; ++i)
    if (radio_buttons[i] == id) return checked[i];
  return checked[0];
}

template <size_t N>
bool in_row(const int (&row)[N], int id) {
  for (int member : row)
    if (member == id) return true;
  return false;
}

// Marks id and clears the rest of its row.
template <size_t N>
void mark_in_row(const int (&row)[N], int id) {
  for (int member : row) check_state(member) = member == id ? 1 : 0;
}

// Windows treats all seven buttons as one group and clears the others on a click; setting
// every state again keeps one mark in each row.
void apply_check_states(HWND dialog) {
  for (int id : radio_buttons) SendDlgItemMessageA(dialog, id, BM_SETCHECK, check_state(id), 0);
}

// The 1-based place of the first marked button of a row; 1 when none is.
template <size_t N>
int chosen_in_row(const int (&row)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (check_state(row[i])) return static_cast<int>(i) + 1;
  return 1;
}

void append_text(char* text, size_t capacity, const char* piece) {
  const size_t length = strnlen(text, capacity);
  if (length + std::strlen(piece) < capacity) std::strcpy(text + length, piece);
}

// Checks install_dir against the payload; the report stays at payload_report_offset.
void check_payload_files(char* buffer) {
  std::memcpy(buffer, payload_exclusions, sizeof payload_exclusions);
  char* report = buffer + payload_report_offset;
  const size_t capacity = work_buffer_size - payload_report_offset;
  verify_archive(byte_span{state.payload, state.payload_size}, state.install_dir, report,
                 capacity - appended_room, buffer);
  if (report[0] == 0) return;
  append_text(report, capacity, payload_damaged_tail);
  show_message(report, skin_caption, MB_OK);
}

const char* chosen_skin_archive() {
  switch (state.skin_choice) {
    case 2:
      return skin_archives[1];
    case 3:
      return skin_archives[2];
    default:
      return skin_archives[0];
  }
}

void show_dialog() {
  const char* name =
      state.oem_code_page == traditional_code_page ? traditional_template : simplified_template;
  DialogBoxParamA(state.instance, name, state.main_window, skin_dialog_proc, 0);
}

// Unpacks the chosen skin archive and checks it against install_dir.
void unpack_chosen_skin(char* buffer) {
  const installed_path path(chosen_skin_archive());
  // Opened before the unpacking, which overwrites work_buffer: a missing archive leaves the
  // payload check's report in place for the message to repeat.
  unique_file archive = open_for_reading(path.get());
  if (!archive) {
    char* report = buffer + payload_report_offset;
    append_text(report, work_buffer_size - payload_report_offset, skin_missing_sentence);
    show_message(report, skin_caption, MB_OK);
    return;
  }
  extract_archive_file(path.get(), mutable_byte_span{state.work_buffer, work_buffer_size},
                       state.install_dir, show_unpack_failure);

  DWORD d = 0;
  if (!ReadFile(archive.get(), buffer, skin_archive_limit, &d, nullptr)) d = 0;
  archive.reset();
  char* exclusions = buffer + d + skin_exclusion_gap;
  exclusions[0] = 0;
  char* report = buffer + d + skin_report_gap;
  const size_t capacity = work_buffer_size - d - skin_report_gap;
  verify_archive(byte_span{state.work_buffer, d}, state.install_dir, report,
                 capacity - appended_room, exclusions);
  if (report[0] == 0) return;
  append_text(report, capacity, skin_damaged_tail);
  show_message(report, skin_caption, MB_OK);
}

}  // namespace

INT_PTR CALLBACK skin_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    RECT owner;
    if (state.main_window && GetWindowRect(state.main_window, &owner))
      SetWindowPos(dialog, nullptr, owner.left, owner.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mark_in_row(mode_row, IDC_TWO_LINE_WINDOW);
    mark_in_row(skin_row, IDC_COOL_PORCELAIN);
    apply_check_states(dialog);
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wparam);
  if (id == IDC_SKIN_OK) {
    state.status_window_mode = chosen_in_row(mode_row);
    state.skin_choice = chosen_in_row(skin_row);
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (in_row(mode_row, id)) {
    mark_in_row(mode_row, id);
  } else if (in_row(skin_row, id)) {
    mark_in_row(skin_row, id);
  } else {
    // IDCANCEL among them: Esc and the close box leave the dialog open.
    return FALSE;
  }
  apply_check_states(dialog);
  return FALSE;
}

int skins_present() {
  for (const char* name : skin_files) {
    const installed_path path(name);
    if (!path.fits() || !open_for_reading(path.get())) return 0;
  }
  return 1;
}

void choose_skin() {
  if (!state.work_buffer) return;
  char* buffer = reinterpret_cast<char*>(state.work_buffer);
  check_payload_files(buffer);
  if (state.data_state == keep_old_data && skins_present()) return;
  state.status_window_mode = 1;
  state.skin_choice = 1;
  show_dialog();
  unpack_chosen_skin(buffer);
}
