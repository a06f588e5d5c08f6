// make run without a display: starts setup.exe as a user does and clicks through every
// page as a person would (an address typed on the website page, a skin chosen, the boxes
// answered: earlier data kept), saving a PNG of each page into SCREENS (a host folder),
// taken from the X server with ImageMagick's import.
//   click_through.exe SCREENS
// Exits with setup.exe's exit code, or 2 when a page did not come.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/harness/setup_session.h"

namespace {

const POINT ok_button = {90, 257};
const POINT website_field = {240, 205};
std::string screens;
HWND installer = nullptr;

// ImageMagick's import, a host program: Wine runs a Unix program given by its Unix path,
// but hands back its handle before it has done its work, so the picture is waited for.
bool import_screen(const std::string& arguments, const std::string& file) {
  const std::string in_wine = "Z:" + file;
  DeleteFileA(in_wine.c_str());
  std::string command = "import " + arguments + " " + file;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA("Z:\\usr\\bin\\import", &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // import writes the picture last; a size that has stopped growing is the whole file.
  LONGLONG last = -1;
  for (int i = 0; i < 200; ++i) {
    Sleep(50);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(in_wine.c_str(), GetFileExInfoStandard, &data)) continue;
    const LONGLONG size = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size > 0 && size == last) return true;
    last = size;
  }
  return false;
}

// The screen's part that the windows cover, as the person sees it.
void screenshot(const char* name, HWND extra = nullptr) {
  Sleep(400);
  RECT r;
  GetWindowRect(installer, &r);
  if (extra) {
    RECT e;
    GetWindowRect(extra, &e);
    UnionRect(&r, &r, &e);
  }
  char geometry[64];
  std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld", r.right - r.left, r.bottom - r.top,
                r.left, r.top);
  const std::string file = screens + "/" + name + ".png";
  if (!import_screen("-window root -crop " + std::string(geometry) + " +repage", file))
    std::fprintf(stderr, "click_through: no picture %s\n", file.c_str());
}

int fail(const char* what) {
  std::fprintf(stderr, "click_through: %s did not come\n", what);
  return 2;
}

bool is_yes_no(const seen_box& box) { return box.has_yes && box.has_no; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: click_through.exe SCREENS\n");
    return 2;
  }
  screens = argv[1];
  setup_session s;
  installer = s.window();
  if (!installer) return fail("the installer window");
  screenshot("1-splash");

  s.click(ok_button);
  if (!s.wait([](setup_session& t) { return IsWindowVisible(t.website_field()) != 0; }, 5000))
    return fail("the website page");
  s.click(website_field);
  SetWindowTextA(s.website_field(), "");
  s.type(L"http://www.example.gov.cn/");
  screenshot("2-website");

  s.click(ok_button);
  if (!s.wait([](setup_session& t) { return t.website_field() == nullptr; }, 5000))
    return fail("the path page");
  screenshot("3-path");

  s.click(ok_button);
  // The boxes and the dialog of the installation, in whatever order this system shows them.
  const std::wstring caption =
      GetOEMCP() == 950 ? L"智能映舟皮膚及窗口模式選擇" : L"智能映舟皮肤及窗口模式选择";
  bool dialog_done = false;
  int boxes = 0;
  const DWORD start = GetTickCount();
  for (;;) {
    if (GetTickCount() - start > 300000) return fail("the end of the installation");
    HWND dialog = dialog_done ? nullptr : s.dialog(caption, 500);
    if (dialog) {
      screenshot("4-installing-skin-dialog", dialog);
      s.click_control(GetDlgItem(dialog, 102));
      s.click_control(GetDlgItem(dialog, 112));
      screenshot("5-skin-chosen", dialog);
      s.click_control(GetDlgItem(dialog, 105));
      dialog_done = true;
      continue;
    }
    HWND box = nullptr;
    seen_box seen;
    if (IsWindowVisible(s.tryout_field())) break;
    if (!s.next_box(&box, &seen, 500)) {
      DWORD code = 0;
      if (s.exited(&code, 0)) break;
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "6-box-%d", ++boxes);
    screenshot(name, box);
    // Keep the earlier data when asked.
    answer_box(box, is_yes_no(seen) ? IDYES : IDOK);
  }
  if (IsWindowVisible(s.tryout_field())) {
    screenshot("7-done");
    s.click(ok_button);
    s.click(ok_button);
    HWND box = nullptr;
    seen_box seen;
    if (!s.next_box(&box, &seen)) return fail("the completion message");
    screenshot("8-completed", box);
    answer_box(box, IDOK);
  }
  DWORD exit_code = 2;
  if (!s.exited(&exit_code, 60000)) return fail("the end of setup.exe");
  if (!s.companion_boxes.empty()) std::printf("   the companion reported its registration\n");
  return static_cast<int>(exit_code);
}
