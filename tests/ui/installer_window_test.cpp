// The installer window in this process: created as setup.exe creates it (this test program
// carries the payload as setup.exe does), clicked with real mouse input, its pixels read
// back, with an install sequence of the test's own where the page machine is the point.
#include "ui/installer_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/handles.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/progress.h"
#include "core/windows_version.h"
#include "tests/deploy/test_files.h"
#include "tests/harness/message_boxes.h"
#include "tests/harness/user_input.h"

namespace {

const POINT ok_button = {90, 257};
const POINT cancel_button = {310, 257};
const std::string install_dir = "C:\\Program Files\\yingzu\\";

// The test's install sequence: counts its runs, can act while it runs, ends as told.
int sequence_runs = 0;
std::vector<sequence_end> sequence_ends;
void (*while_installing)() = nullptr;
bool work_buffer_held = true;

sequence_end test_sequence() {
  ++sequence_runs;
  if (while_installing) while_installing();
  work_buffer_held = work_buffer_held && state.work_buffer != nullptr && state.payload != nullptr;
  const sequence_end end = sequence_ends.empty() ? sequence_end::completed : sequence_ends.front();
  if (!sequence_ends.empty()) sequence_ends.erase(sequence_ends.begin());
  if (end == sequence_end::programs_use_ime)
    std::wcscpy(reinterpret_cast<wchar_t*>(state.work_buffer), L"1. 记事本\r\n");
  return end;
}

// Messages for this thread's windows, for a while; a quit message is kept.
bool quit_seen = false;
void pump(DWORD ms = 150) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit_seen = true;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  } while (GetTickCount() - start < ms);
}

bool pump_until(bool (*done)(), DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    pump(20);
  }
  return true;
}

// A press and release of a mouse button at a client point, as the mouse makes them.
void click(POINT at, bool right = false) {
  POINT screen = at;
  ClientToScreen(state.main_window, &screen);
  mouse_click_at(screen, right);
  pump();
}

// Types text into the window with the keyboard focus, character by character.
void type(const std::wstring& text) {
  type_text(text);
  pump();
}

bool window_closed() { return state.main_window == nullptr; }

HWND child_edit_at(int x) {
  HWND found = nullptr;
  for (HWND child = GetWindow(state.main_window, GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(state.main_window, &p);
    if (p.x == x) found = child;
  }
  return found;
}
HWND website_edit() { return child_edit_at(130); }
HWND tryout_edit() { return child_edit_at(120); }

std::wstring window_title() {
  wchar_t title[64] = {};
  GetWindowTextW(state.main_window, title, 64);
  return title;
}

// A directory that passes the verification report.
void make_complete_installation() {
  CreateDirectoryA("C:\\Program Files", nullptr);
  CreateDirectoryA(install_dir.c_str(), nullptr);
  for (const char* name : {"yingcyzk.dat", "yingpyck.dat", "yingzu4.ime"})
    ASSERT_TRUE(write_bytes(install_dir + name, bytes(20, 'x')));
  for (int i = 0; i < 74; ++i)
    ASSERT_TRUE(write_bytes(install_dir + "file" + std::to_string(i) + ".txt", bytes(3, 'f')));
}

class Window : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(0, register_installer_class(GetModuleHandleA(nullptr)));
  }

  void SetUp() override { create(GetModuleHandleA(nullptr)); }

  // The window of a setup program whose resources come from module.
  void create(HMODULE module) {
    state = installer_state{};
    state.oem_code_page = GetOEMCP();
    state.run_mode = run_interactive;
    sequence_runs = 0;
    sequence_ends.clear();
    while_installing = nullptr;
    work_buffer_held = true;
    quit_seen = false;
    ASSERT_EQ(1, create_installer_window(module, SW_SHOW, test_sequence));
    window_ = state.main_window;
    ASSERT_NE(nullptr, window_);
    pump();
  }
  void TearDown() override {
    if (!window_closed()) {
      close_installer();
      pump();
    }
    pump();
  }

  void close_window() {
    close_installer();
    pump();
  }

  COLORREF pixel(int x, int y) {
    window_dc dc(window_);
    return GetPixel(dc.get(), x, y);
  }

  // As a person reaches each page: OK on the splash page, then on the website page.
  void to_website_page() {
    click(ok_button);
    ASSERT_EQ(1, state.page);
  }
  void to_path_page() {
    to_website_page();
    click(ok_button);
    ASSERT_EQ(6, state.page);
  }
  // After a completed sequence on 64-bit Windows the timer brings the done page.
  void to_done_page() {
    to_path_page();
    click(ok_button);
    ASSERT_TRUE(is_64bit_windows());
    ASSERT_EQ(7, state.page);
    ASSERT_TRUE(pump_until([] { return state.page == 8; }, 5000));
    pump();
  }

  HWND window_ = nullptr;
};

TEST_F(Window, CreatedOnTheSplashPage) {
  EXPECT_EQ(0, state.page);
  EXPECT_EQ(1, state.edition);
  EXPECT_NE(nullptr, state.payload);
  EXPECT_NE(nullptr, state.work_buffer);
  EXPECT_EQ(install_dir, state.install_dir);
  const std::wstring expected = GetOEMCP() == 950    ? L"智能映舟系統安裝"
                                : is_64bit_windows() ? L"智能映舟系统安装3264"
                                                     : L"智能映舟系统安装32";
  EXPECT_EQ(expected, window_title());
  EXPECT_FALSE(IsWindowVisible(website_edit()));
  EXPECT_FALSE(IsWindowVisible(tryout_edit()));
  // The splash bitmap was drawn: no loading text's white cell at (50, 150).
  EXPECT_NE(RGB(255, 255, 255), pixel(51, 151));
}

// Where a click lands, by the buttons' edges; both mouse buttons alike, on press.
TEST_F(Window, ClicksOnTheSplashPage) {
  struct click_case {
    POINT at;
    bool right;
    int page;  // after the click; -1: the window closed
  } cases[] = {
      {{200, 257}, false, 0},                          // between the buttons
      {{10, 10}, false, 0},   {{141, 257}, false, 0},  // one pixel right of OK
      {{90, 271}, false, 0},                           // one pixel below OK
      {{39, 245}, false, 0},  {{90, 244}, false, 0},
      {{259, 257}, false, 0},  // one pixel left of Cancel
      {{140, 257}, true, 1},   // OK's right edge, the right button
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    click(c.at, c.right);
    EXPECT_EQ(c.page, state.page);
  }
}

TEST_F(Window, OkEdgesCount) {
  for (POINT edge : {POINT{90, 270}, POINT{40, 245}}) {
    state.page = 0;
    click(edge);
    EXPECT_EQ(1, state.page) << edge.x << "," << edge.y;
  }
}

TEST_F(Window, CancelClosesWithoutAMessageBeforeTheDonePage) {
  struct cancel_case {
    const char* title;
    int steps;  // OK clicks before Cancel
    POINT at;
    bool right;
  } cases[] = {
      {"splash", 0, cancel_button, false},
      {"splash, right button on the edge", 0, {360, 270}, true},
      {"website", 1, cancel_button, false},
      {"path", 2, {260, 245}, false},
  };
  for (const cancel_case& c : cases) {
    SCOPED_TRACE(c.title);
    if (window_closed()) SetUp();
    for (int i = 0; i < c.steps; ++i) click(ok_button);
    box_recorder boxes;
    click(c.at, c.right);
    EXPECT_TRUE(window_closed());
    EXPECT_TRUE(quit_seen);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(nullptr, state.work_buffer);
    EXPECT_EQ(nullptr, state.payload);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(0, sequence_runs);
  }
}

TEST_F(Window, WebsitePageTakesTheAddressTypedAndGoesAway) {
  CreateDirectoryA("C:\\Program Files", nullptr);
  CreateDirectoryA(install_dir.c_str(), nullptr);
  // An address the user gave at an earlier installation is offered again.
  const std::string stored = "YZNETURL1=\r\nYZNETURL2=http://old.example.cn/\r\n";
  ASSERT_TRUE(write_bytes(install_dir + "yznetsj.dat", bytes(stored.begin(), stored.end())));
  to_website_page();
  HWND field = website_edit();
  ASSERT_NE(nullptr, field);
  EXPECT_TRUE(IsWindowVisible(field));
  char text[128] = {};
  GetWindowTextA(field, text, sizeof text);
  EXPECT_STREQ("http://old.example.cn/", text);

  SetWindowTextA(field, "");
  click({200, 205});  // into the field
  // Longer than the field shows: it scrolls as the address is typed.
  type(L"http://www.yingzhou-county.gov.cn/articles/daily/");
  click(ok_button);
  EXPECT_EQ(6, state.page);
  EXPECT_FALSE(IsWindow(field)) << "the website field is gone";
  EXPECT_STREQ("http://www.yingzhou-county.gov.cn/articles/daily/", state.website_address);
  const bytes settings = read_bytes_or_empty(install_dir + "yznetsj.dat");
  EXPECT_NE(std::string::npos,
            std::string(settings.begin(), settings.end())
                .find("\r\nYZNETURL2=http://www.yingzhou-county.gov.cn/articles/daily/\r\n"));
  char system_dir[MAX_PATH];
  GetSystemDirectoryA(system_dir, MAX_PATH);
  EXPECT_STREQ(system_dir, state.system_dir);
  // Further OK clicks on the path page install; nothing brings the field back.
  EXPECT_EQ(nullptr, website_edit());
}

// The text as this system's ANSI code page writes it (GBK or Big5: two bytes a Hanzi).
std::string ansi(const std::wstring& text) {
  char bytes[512] = {};
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
  return bytes;
}

// What is kept of a text set into the field: at most 99 bytes, never half a character.
TEST_F(Window, AddressIsCutTo99BytesOfWholeCharacters) {
  const std::string a97(97, 'a'), a98(98, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {std::string(150, 'a'), std::string(99, 'a')},
      {a97 + ansi(L"中"), a97 + ansi(L"中")},            // 99 bytes
      {a98 + ansi(L"中"), a98},                          // its first byte would be the 99th
      {a98 + ansi(L"中") + "bcd", a98},
      {ansi(std::wstring(60, L'中')), ansi(std::wstring(49, L'中'))},
  };
  for (const auto& [set, kept] : cases) {
    SCOPED_TRACE(std::to_string(set.size()) + " bytes");
    if (window_closed()) SetUp();
    to_website_page();
    SetWindowTextA(website_edit(), set.c_str());
    click(ok_button);
    EXPECT_EQ(kept, state.website_address);
    close_window();
  }
}

// The field takes no more than is stored.
TEST_F(Window, WebsiteFieldTakesNoMoreThanIsStored) {
  to_website_page();
  HWND field = website_edit();
  SetWindowTextA(field, "");
  click({200, 205});
  type(std::wstring(120, L'w'));
  EXPECT_EQ(99, GetWindowTextLengthA(field));
  click(ok_button);
  EXPECT_EQ(std::string(99, 'w'), state.website_address);
}

// A system that refuses the website field: OK still leads on, with no address.
HHOOK field_refusal = nullptr;
LRESULT CALLBACK refuse_website_field(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA* creation = reinterpret_cast<CBT_CREATEWNDA*>(lparam)->lpcs;
    if (creation->hwndParent && creation->x == 130) return 1;
  }
  return CallNextHookEx(field_refusal, code, wparam, lparam);
}

TEST_F(Window, WithoutAWebsiteFieldOkGoesOnWithNoAddress) {
  close_window();
  CreateDirectoryA("C:\\Program Files", nullptr);
  CreateDirectoryA(install_dir.c_str(), nullptr);
  field_refusal = SetWindowsHookExA(WH_CBT, refuse_website_field, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, field_refusal);
  create(GetModuleHandleA(nullptr));
  UnhookWindowsHookEx(field_refusal);
  ASSERT_EQ(nullptr, website_edit());
  ASSERT_NE(nullptr, tryout_edit());
  std::strcpy(state.website_address, "left from before");
  click(ok_button);
  EXPECT_EQ(1, state.page);
  click(ok_button);
  EXPECT_EQ(6, state.page);
  EXPECT_STREQ("", state.website_address);
  const bytes settings = read_bytes_or_empty(install_dir + "yznetsj.dat");
  EXPECT_NE(std::string::npos,
            std::string(settings.begin(), settings.end()).find("\r\nYZNETURL2=\r\n"));
}

TEST(PathPageDir, TooShortADirectoryGivesWayToAFixedOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "c:\\yingzu2\\"},
      {"c:", "c:\\yingzu2\\"},
      {"c:\\", "c:\\"},
      {"D:\\Tools\\yingzu\\", "D:\\Tools\\yingzu\\"},
  };
  for (const auto& [dir, shown] : cases) {
    char text[text_capacity];
    std::strcpy(text, dir);
    use_fixed_dir_when_short(text);
    EXPECT_STREQ(shown, text) << dir;
  }
}

TEST_F(Window, ProgramsUsingTheOldImeKeepThePathPage) {
  sequence_ends = {sequence_end::programs_use_ime, sequence_end::completed};
  to_path_page();
  box_recorder boxes;
  click(ok_button);
  EXPECT_EQ(1, sequence_runs);
  EXPECT_EQ(6, state.page);
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ(L"1. 记事本\r\n", boxes.boxes()[0].text);
  EXPECT_EQ(L"智能映舟", boxes.boxes()[0].caption);
  // The user closes those programs and clicks OK again.
  click(ok_button);
  EXPECT_EQ(2, sequence_runs);
  EXPECT_NE(6, state.page);
}

TEST_F(Window, RefusedInstallationCloses) {
  sequence_ends = {sequence_end::refused};
  to_path_page();
  box_recorder boxes;
  click(ok_button);
  EXPECT_EQ(1, sequence_runs);
  EXPECT_TRUE(window_closed());
  EXPECT_TRUE(boxes.boxes().empty()) << "the check has shown its own message";
}

TEST_F(Window, CompletedInstallationEndsByTheSystem) {
  make_complete_installation();
  to_path_page();
  box_recorder boxes;
  click(ok_button);
  EXPECT_EQ(1, sequence_runs);
  if (!is_64bit_windows()) {
    // Straight to the completion message.
    EXPECT_TRUE(window_closed());
    ASSERT_EQ(1u, boxes.boxes().size());
    EXPECT_EQ(L"安装完毕，如不能使用，请重新启动计算机！", boxes.boxes()[0].text);
    return;
  }
  EXPECT_EQ(7, state.page);
  EXPECT_TRUE(boxes.boxes().empty());
  click(ok_button);
  EXPECT_EQ(7, state.page) << "OK on the installing page only repaints";
  ASSERT_TRUE(pump_until([] { return state.page == 8; }, 5000));
  pump();
  // The try-out field: shown, empty, with the keyboard focus.
  HWND field = tryout_edit();
  EXPECT_TRUE(IsWindowVisible(field));
  EXPECT_EQ(0, GetWindowTextLengthA(field));
  SetForegroundWindow(window_);
  SetFocus(window_);
  EXPECT_EQ(field, GetFocus());
  pump(1800);
  EXPECT_EQ(8, state.page) << "the timer runs once";
  click(ok_button);
  EXPECT_EQ(9, state.page);
  EXPECT_FALSE(window_closed());
  click(ok_button);
  EXPECT_TRUE(window_closed());
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ(L"安装完毕，如不能使用，请重新启动计算机！", boxes.boxes()[0].text);
  EXPECT_EQ(L"智能映舟", boxes.boxes()[0].caption);
}

// The installing page stays for the try-out delay, and the done page is the timer's only
// once: what the user types into the try-out field stays there.
TEST_F(Window, TryoutTimerComesOnceAfterItsDelay) {
  if (!is_64bit_windows()) GTEST_SKIP() << "no done page on 32-bit Windows";
  to_path_page();
  const DWORD clicked = GetTickCount();
  click(ok_button);
  ASSERT_EQ(7, state.page);
  ASSERT_TRUE(pump_until([] { return state.page == 8; }, 10000));
  // A timer never comes early; 1600 ms less the tick count's granularity.
  EXPECT_GE(GetTickCount() - clicked, 1550u);
  pump();
  HWND field = tryout_edit();
  SetForegroundWindow(window_);
  SetFocus(window_);
  ASSERT_EQ(field, GetFocus());
  type(L"zhang");
  pump(3500);  // two more periods
  char text[16] = {};
  GetWindowTextA(field, text, sizeof text);
  EXPECT_STREQ("zhang", text);
  EXPECT_EQ(8, state.page);
}

TEST_F(Window, CancelOnTheInstallingPageClosesWithoutAMessage) {
  if (!is_64bit_windows()) GTEST_SKIP() << "the installing page stays only on 64-bit Windows";
  to_path_page();
  click(ok_button);
  ASSERT_EQ(7, state.page);
  box_recorder boxes;
  click(cancel_button);
  EXPECT_TRUE(window_closed());
  EXPECT_TRUE(boxes.boxes().empty()) << "no report, no completion message";
  pump(1800);
  EXPECT_TRUE(quit_seen);
}

TEST_F(Window, CancelOnTheDonePageFinishesFirst) {
  if (!is_64bit_windows()) GTEST_SKIP() << "no done page on 32-bit Windows";
  to_done_page();
  state.restart_required = 1;
  make_complete_installation();
  box_recorder boxes;
  click(cancel_button, true);
  EXPECT_TRUE(window_closed());
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ(L"安装完毕，请立即重新启动计算机！", boxes.boxes()[0].text);
}

TEST_F(Window, DamagedInstallationIsReportedInsteadOfCompleted) {
  to_path_page();
  DeleteFileA((install_dir + "yingzu4.ime").c_str());
  box_recorder boxes;
  click(ok_button);
  if (is_64bit_windows()) {
    ASSERT_TRUE(pump_until([] { return state.page == 8; }, 5000));
    click(ok_button);
    click(ok_button);
  }
  EXPECT_TRUE(window_closed());
  ASSERT_EQ(1u, boxes.boxes().size());
  // The report is GBK text in the ANSI box, as the system's code page reads it.
  EXPECT_NE(std::wstring::npos,
            boxes.boxes()[0].text.find(as_ansi_box_text("安装出现错误！错误为：")));
}

// Clicks and the close box reach the window while an ownerless box of the sequence is
// open: the window closes once, after the sequence has returned with its memory intact.
TEST_F(Window, CancelAndCloseDuringTheSequenceWaitForIt) {
  while_installing = [] {
    click(cancel_button);
    PostMessageW(state.main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(state.main_window, WM_CLOSE, 0, 0);
    show_message(L"安装中", L"智能映舟", MB_OK);
    click(cancel_button);
  };
  to_path_page();
  box_recorder boxes;
  click(ok_button);
  pump();
  EXPECT_EQ(1, sequence_runs);
  EXPECT_TRUE(work_buffer_held) << "the memory stayed while the sequence ran";
  EXPECT_EQ(1u, boxes.boxes().size());
  EXPECT_TRUE(window_closed());
  EXPECT_TRUE(quit_seen);
  EXPECT_EQ(nullptr, state.work_buffer);
}

// A setup program whose payload resource is missing: the splash keeps its loading text,
// and OK on the path page tells the user instead of installing.
TEST_F(Window, MissingPayloadInstallsNothing) {
  close_window();
  // A module of no payload stands in for the damaged program; the class is looked up by it.
  HMODULE without_payload = GetModuleHandleA("kernel32.dll");
  register_installer_class(without_payload);
  create(without_payload);
  EXPECT_EQ(nullptr, state.payload);
  EXPECT_EQ(RGB(255, 255, 255), pixel(51, 151)) << "the loading text's white cell";
  to_path_page();
  box_recorder boxes;
  click(ok_button);
  EXPECT_EQ(0, sequence_runs);
  EXPECT_TRUE(window_closed());
  ASSERT_EQ(1u, boxes.boxes().size());
  // A wide box: the same words under code page 950 as under 936.
  EXPECT_EQ(L"安装程序文件已损坏，无法安装！请到主页http://www.yingzu.com/重新下载安装程序。",
            boxes.boxes()[0].text);
  EXPECT_EQ(L"智能映舟", boxes.boxes()[0].caption);
}

// A payload cut to a few bytes is no payload either.
TEST_F(Window, PayloadCutShortInstallsNothing) {
  static const unsigned char cut[7] = {'Y', '0', 0x9E, 0x8D, 0x1E, 0, '['};
  state.payload = cut;
  state.payload_size = sizeof cut;
  to_path_page();
  box_recorder boxes;
  click(ok_button);
  EXPECT_EQ(0, sequence_runs);
  EXPECT_TRUE(window_closed());
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ(0u, boxes.boxes()[0].text.find(L"安装程序文件已损坏，无法安装！"));
}

// While the files are deployed, the path page is on the window with the progress bar over
// its path line, whatever page the window has moved to.
TEST_F(Window, DeploymentShowsThePathPageAndTheBar) {
  static COLORREF seen[5];
  while_installing = [] {
    repaint_path_page();
    show_progress(16, 64);
    window_dc dc(state.main_window);
    seen[0] = GetPixel(dc.get(), 31, 200);   // the bar's start
    seen[1] = GetPixel(dc.get(), 113, 200);  // red up to its black end at 30 + 340 * 16 / 64
    seen[4] = GetPixel(dc.get(), 114, 200);
    seen[2] = GetPixel(dc.get(), 120, 200);  // the white bar's rest is not drawn
    seen[3] = GetPixel(dc.get(), 90, 245);   // OK's light top edge
  };
  to_path_page();
  sequence_ends = {sequence_end::refused};
  click(ok_button);
  EXPECT_EQ(1, sequence_runs);
  EXPECT_EQ(RGB(255, 0, 0), seen[0]);
  EXPECT_EQ(RGB(255, 0, 0), seen[1]);
  EXPECT_NE(RGB(255, 0, 0), seen[2]);
  EXPECT_EQ(RGB(255, 255, 255), seen[3]);
  EXPECT_EQ(RGB(0, 0, 0), seen[4]);
}

}  // namespace
