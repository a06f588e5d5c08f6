#include "ui/installer_window.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "core/handles.h"
#include "core/install_dir.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/names.h"
#include "core/payload_resource.h"
#include "core/progress.h"
#include "core/windows_version.h"
#include "deploy/net_settings.h"
#include "deploy/user_data.h"
#include "deploy/verification_report.h"
#include "ui/page_painting.h"

namespace {

constexpr char class_name[] = "installWClass";
constexpr wchar_t class_name_wide[] = L"installWClass";
constexpr char icon_name[] = "yingzu";
// The executable has no menu of this name: the window has none.
constexpr char menu_name[] = "install";
constexpr wchar_t title_64[] = L"智能映舟系统安装3264";
constexpr wchar_t title_32[] = L"智能映舟系统安装32";
constexpr wchar_t title_950[] = L"智能映舟系統安裝";
constexpr int window_width = 400, window_height = 310;
// Centred as if the window were 300 high.
constexpr int centring_height = 300;

constexpr UINT_PTR tryout_timer = 2;
// Posted by the window's creation: the backup of the earlier installation.
constexpr UINT backup_message = WM_APP + 1;
constexpr UINT tryout_delay_ms = 1600;
constexpr size_t website_field_bytes = 100;  // 99 bytes and the terminator
constexpr char short_dir_fallback[] = "c:\\yingzu2\\";

constexpr wchar_t setup_caption[] = L"智能映舟";
constexpr wchar_t restart_now_text[] = L"安装完毕，请立即重新启动计算机！";
constexpr wchar_t completed_text[] = L"安装完毕，如不能使用，请重新启动计算机！";
constexpr wchar_t damaged_setup_format[] =
    L"安装程序文件已损坏，无法安装！请到主页%ls重新下载安装程序。";

enum page_number {
  splash_page = 0,
  website_page = 1,
  path_page = 6,
  installing_page = 7,
  done_page = 8,
  done_page_confirmed = 9
};

// How many bytes of an ANSI text end with its last whole character within limit bytes:
// never inside a double-byte one.
size_t whole_characters_within(const char* text, size_t limit) {
  size_t kept = 0;
  for (size_t at = 0; text[at] != 0;) {
    const size_t width = IsDBCSLeadByte(static_cast<BYTE>(text[at])) ? 2 : 1;
    if (at + width > limit || (width == 2 && text[at + 1] == 0)) break;
    at += width;
    kept = at;
  }
  return kept;
}

bool inside(const RECT& rect, unsigned x, unsigned y) {
  return static_cast<LONG>(x) >= rect.left && static_cast<LONG>(x) <= rect.right &&
         static_cast<LONG>(y) >= rect.top && static_cast<LONG>(y) <= rect.bottom;
}

// The window and what it owns from its creation to its destruction. One instance.
class installer_window {
 public:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  int create(HINSTANCE instance, int show_command, install_sequence_fn install_sequence);
  void finish();
  void close();
  const page_resources& resources() const { return resources_; }

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void on_create();
  void on_backup();
  void on_paint();
  void on_click(LPARAM position);
  void on_ok();
  void on_timer();
  void on_destroy();
  void website_flow();
  void to_path_page();
  void install();
  void request_repaint() { InvalidateRect(window_, nullptr, FALSE); }

  HWND window_ = nullptr;
  install_sequence_fn install_sequence_ = nullptr;
  unique_gdi_object text_font_, title_font_;
  locked_global_memory work_;
  HWND website_edit_ = nullptr;
  page_resources resources_{};
  // Inside the install sequence or the closing messages, whose modal loops let clicks and
  // the close box reach the window: the work buffer and the payload are still in use.
  int busy_ = 0;
  bool close_wanted_ = false;
  bool closing_ = false;
};

installer_window the_window;

void paint_path_page_now(HDC dc) { paint_path_page(dc, the_window.resources()); }

LRESULT CALLBACK installer_window::procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    auto* self = static_cast<installer_window*>(creation->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<installer_window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wparam, lparam);
  return self->on_message(message, wparam, lparam);
}

LRESULT installer_window::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      on_create();
      return 0;
    case WM_PAINT:
      on_paint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      on_click(lparam);
      return 0;
    case WM_TIMER:
      on_timer();
      return 0;
    case backup_message:
      on_backup();
      return 0;
    case WM_SETFOCUS:
      if (resources_.tryout_edit) SetFocus(resources_.tryout_edit);
      return 0;
    case WM_MOUSEMOVE:
      return 0;
    case WM_CLOSE:
      close();
      return 0;
    case WM_DESTROY:
      on_destroy();
      return 0;
    default:
      return DefWindowProcA(window_, message, wparam, lparam);
  }
}

int installer_window::create(HINSTANCE instance, int show_command,
                             install_sequence_fn install_sequence) {
  install_sequence_ = install_sequence;
  busy_ = 0;
  close_wanted_ = closing_ = false;
  state.instance = instance;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - window_width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - centring_height) / 2;
  const wchar_t* title = is_64bit_windows() ? title_64 : title_32;
  HWND window = CreateWindowExW(0, class_name_wide, title, WS_SYSMENU, x, y, window_width,
                                window_height, nullptr, nullptr, instance, this);
  if (!window) return 0;
  // Neither visible nor framed; the pages show them. An address is longer than its field
  // shows: the website field scrolls, so that all of its 99 characters can be typed.
  const DWORD edit_style = WS_CHILD | WS_SYSMENU;
  resources_.tryout_edit = CreateWindowExA(0, "EDIT", " ", edit_style, 120, 195, 230, 20, window,
                                           nullptr, instance, nullptr);
  website_edit_ = CreateWindowExA(0, "EDIT", " ", edit_style | ES_AUTOHSCROLL, 130, 195, 230, 20,
                                  window, nullptr, instance, nullptr);
  // No more than is stored: bytes of the ANSI code page in an ANSI field.
  if (website_edit_) SendMessageA(website_edit_, EM_LIMITTEXT, website_field_bytes - 1, 0);
  ShowWindow(window, show_command);
  UpdateWindow(window);
  return 1;
}

void installer_window::on_create() {
  state.edition = 1;
  if (state.oem_code_page == 950) SetWindowTextW(window_, title_950);
  state.main_window = window_;
  text_font_.reset(CreateFontW(22, 7, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
  title_font_.reset(CreateFontW(40, 20, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"楷体"));
  resources_.text_font = static_cast<HFONT>(text_font_.get());
  resources_.title_font = static_cast<HFONT>(title_font_.get());
  resources_.ok_button_rect = ok_button_area;
  resources_.cancel_button_rect = cancel_button_area;
  resources_.field_frame_rect = field_frame_area;
  set_path_page_painter(paint_path_page_now);

  // A missing payload is told when the user wants to install.
  lock_payload_resource(state.instance);
  work_ = locked_global_memory(GMEM_MOVEABLE | GMEM_ZEROINIT, work_buffer_size);
  state.work_buffer = static_cast<unsigned char*>(work_.data());
  if (!state.work_buffer) return;
  // The backup of a large earlier installation takes seconds: the splash shows first.
  // Posted now, it comes before any click on the page, which waits behind it.
  PostMessageA(window_, backup_message, 0, 0);
}

void installer_window::on_backup() {
  state.data_state = no_backup;
  if (backup_user_data()) state.data_state = backup_made;
  state.install_dir[0] = 0;
  default_install_dir();
}

void installer_window::on_paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  if (state.page < website_page)
    paint_splash_page(dc, resources_);
  else if (state.page <= 4)
    paint_website_page(dc, resources_);
  else if (state.page <= path_page)
    paint_path_page(dc, resources_);
  else if (state.page == installing_page)
    paint_installing_page(dc, resources_);
  else
    paint_done_page(dc, resources_);
  EndPaint(window_, &paint);
}

void installer_window::on_click(LPARAM position) {
  const unsigned x = LOWORD(position), y = HIWORD(position);
  if (inside(resources_.cancel_button_rect, x, y)) {
    if (state.page >= done_page)
      finish();
    else
      close();
    return;
  }
  // Inside the sequence and the closing messages the page goes on by itself.
  if (busy_ || !inside(resources_.ok_button_rect, x, y)) return;
  on_ok();
}

void installer_window::on_ok() {
  switch (state.page) {
    case splash_page:
    case website_page:
      website_flow();
      break;
    case path_page:
      install();
      break;
    case installing_page:
      request_repaint();
      break;
    case done_page:
      state.page = done_page_confirmed;
      request_repaint();
      break;
    case done_page_confirmed:
      finish();
      break;
  }
}

void installer_window::website_flow() {
  {
    window_dc dc(window_);
    if (dc) paint_website_page(dc.get(), resources_);
  }
  // Without a field (it could not be created) the user goes on with an empty address.
  std::memset(state.website_address, 0, sizeof state.website_address);
  if (website_edit_) {
    // Shown anew, the field draws itself over the page just painted.
    ShowWindow(website_edit_, SW_HIDE);
    ShowWindow(website_edit_, SW_SHOW);
    if (state.page == splash_page) prefill_website_address(website_edit_);
  }
  default_install_dir();
  if (website_edit_) {
    // The limit holds only what is typed, not a text set into the field, and Wine counts
    // it in characters: the text is cut here.
    const int length = GetWindowTextLengthA(website_edit_);
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    GetWindowTextA(website_edit_, &text[0], static_cast<int>(text.size()));
    std::memcpy(state.website_address, text.data(),
                whole_characters_within(text.c_str(), website_field_bytes - 1));
  }
  if (state.page == splash_page)
    state.page = website_page;
  else
    to_path_page();
  request_repaint();
}

void installer_window::to_path_page() {
  ShowWindow(website_edit_, SW_HIDE);
  DestroyWindow(website_edit_);
  website_edit_ = nullptr;
  if (GetSystemDirectoryA(state.system_dir, sizeof state.system_dir) >= sizeof state.system_dir)
    state.system_dir[0] = 0;
  default_install_dir();
  use_fixed_dir_when_short(state.install_dir);
  request_repaint();
  write_net_settings();
  state.page = path_page;
}

void installer_window::install() {
  if (!payload_is_usable() || !state.work_buffer) {
    // A wide box, so that it reads the same on every system's code page.
    wchar_t home_page[sizeof home_page_address];
    for (size_t i = 0; i < sizeof home_page_address; ++i)
      home_page[i] = static_cast<unsigned char>(home_page_address[i]);
    wchar_t text[sizeof damaged_setup_format / sizeof(wchar_t) + sizeof home_page_address];
    std::swprintf(text, sizeof text / sizeof text[0], damaged_setup_format, home_page);
    ++busy_;
    show_message(text, setup_caption, MB_OK);
    --busy_;
    close();
    return;
  }
  state.page = installing_page;
  ++busy_;
  const sequence_end end = install_sequence_();
  --busy_;
  if (close_wanted_) {
    close();
    return;
  }
  switch (end) {
    case sequence_end::refused:
      close();
      break;
    case sequence_end::programs_use_ime:
      ++busy_;
      show_message(reinterpret_cast<const wchar_t*>(state.work_buffer), setup_caption, MB_OK);
      --busy_;
      state.page = path_page;
      if (close_wanted_) close();
      break;
    case sequence_end::completed:
      if (is_64bit_windows()) {
        request_repaint();
        SetTimer(window_, tryout_timer, tryout_delay_ms, nullptr);
      } else {
        finish();
      }
      break;
  }
}

void installer_window::on_timer() {
  KillTimer(window_, tryout_timer);
  state.page = done_page;
  SetWindowTextA(resources_.tryout_edit, "");
  request_repaint();
}

void installer_window::finish() {
  if (busy_) return;
  ++busy_;
  if (!verification_report())
    show_message(state.restart_required == 1 ? restart_now_text : completed_text, setup_caption,
                 MB_OK);
  --busy_;
  close();
}

void installer_window::close() {
  if (busy_) {
    close_wanted_ = true;
    return;
  }
  if (closing_) return;
  closing_ = true;
  DestroyWindow(window_);
}

void installer_window::on_destroy() {
  KillTimer(window_, tryout_timer);
  set_path_page_painter(nullptr);
  state.work_buffer = nullptr;
  work_.reset();
  release_payload_resource();
  resources_.text_font = resources_.title_font = nullptr;
  text_font_.reset();
  title_font_.reset();
  state.main_window = nullptr;
  PostQuitMessage(0);
}

}  // namespace

ATOM register_installer_class(HINSTANCE instance) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = installer_window::procedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconA(instance, icon_name);
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszMenuName = menu_name;
  window_class.lpszClassName = class_name;
  return RegisterClassA(&window_class);
}

int create_installer_window(HINSTANCE instance, int show_command,
                            install_sequence_fn install_sequence) {
  return the_window.create(instance, show_command, install_sequence);
}

void finish_installation() { the_window.finish(); }

void close_installer() { the_window.close(); }


void use_fixed_dir_when_short(char (&dir)[text_capacity]) {
  if (std::strlen(dir) < 3) std::snprintf(dir, sizeof dir, "%s", short_dir_fallback);
}
