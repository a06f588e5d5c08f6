// splash_timer.exe WARM_UP SETUP BITMAP [USER_MB]: once the warm-up program has run, starts SETUP
// without arguments and measures the time until its window (class "installWClass") shows
// the splash bitmap: the pixels at a few points of the client area, read from the screen
// as the user sees them, all equal BITMAP's there (the splash draws the bitmap's top
// 400 x 190 pixels at client (0, 0)). Then the window is closed (WM_CLOSE). Prints:
//   painted_ms=T closed=1
// Exits 3, printing what the points showed, when the bitmap does not appear in time.
// With USER_MB, an earlier installation is laid out first, as an upgrade finds it: the path
// file naming Program Files\yingzu\, and there the user's word library and two phrase files
// of USER_MB / 3 MB each, which the window saves before anything else.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/windows/launch.h"

namespace {

constexpr DWORD time_limit_ms = 60000;
constexpr DWORD poll_ms = 2;
constexpr int probe_count = 5;
// Inside the bitmap's 400 x 190 and inside the client area, which is narrower than 400 (the
// window is 400 wide with its frame); clear of what the splash draws over the bitmap: the
// edition strip (73..201, 90..125), the version at (220, 100), the question at (10, 165).
constexpr POINT probes[probe_count] = {{5, 5}, {370, 5}, {200, 40}, {5, 140}, {370, 185}};

// The colour of an uncompressed 24- or 32-bit bitmap file at (x, y) from its top.
bool bitmap_pixel(const std::vector<unsigned char>& file, int x, int y, COLORREF* out) {
  BITMAPFILEHEADER head;
  BITMAPINFOHEADER info;
  if (file.size() < sizeof head + sizeof info) return false;
  std::memcpy(&head, file.data(), sizeof head);
  std::memcpy(&info, file.data() + sizeof head, sizeof info);
  if (head.bfType != 0x4D42 || info.biCompression != BI_RGB ||
      (info.biBitCount != 24 && info.biBitCount != 32) || x >= info.biWidth ||
      y >= (info.biHeight < 0 ? -info.biHeight : info.biHeight))
    return false;
  const size_t stride = (static_cast<size_t>(info.biWidth) * info.biBitCount + 31) / 32 * 4;
  const size_t row = info.biHeight > 0 ? static_cast<size_t>(info.biHeight - 1 - y) : y;
  const size_t at = head.bfOffBits + row * stride + static_cast<size_t>(x) * info.biBitCount / 8;
  if (at + 3 > file.size()) return false;
  *out = RGB(file[at + 2], file[at + 1], file[at]);
  return true;
}

struct window_search {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK match_window(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<window_search*>(lparam);
  wchar_t class_name[32];
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process_id && IsWindowVisible(window) &&
      GetClassNameW(window, class_name, 32) && lstrcmpW(class_name, L"installWClass") == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// How many probes show the bitmap's colour on the screen; seen receives what they show.
int matching_probes(HWND window, const COLORREF* expected, COLORREF* seen) {
  HDC screen = GetDC(nullptr);
  int matching = 0;
  for (int i = 0; i < probe_count; ++i) {
    POINT at = probes[i];
    ClientToScreen(window, &at);
    seen[i] = GetPixel(screen, at.x, at.y);
    if (seen[i] == expected[i]) ++matching;
  }
  ReleaseDC(nullptr, screen);
  return matching;
}

bool write_text_file(const std::wstring& path, size_t size, const std::string& line) {
  std::string text;
  text.reserve(size + line.size() + 16);
  for (size_t i = 0; text.size() < size; ++i) text += line + std::to_string(i) + "\r\n";
  text.resize(size);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size();
  CloseHandle(file);
  return ok;
}

bool lay_out_earlier_installation(unsigned user_mb) {
  wchar_t program_files[MAX_PATH], windows[MAX_PATH];
  if (!SHGetSpecialFolderPathW(nullptr, program_files, CSIDL_PROGRAM_FILES, FALSE) ||
      !GetWindowsDirectoryW(windows, MAX_PATH))
    return false;
  const std::wstring dir = std::wstring(program_files) + L"\\yingzu\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  char dir_ansi[MAX_PATH];
  if (!WideCharToMultiByte(CP_ACP, 0, dir.c_str(), -1, dir_ansi, MAX_PATH, nullptr, nullptr))
    return false;
  HANDLE path_file = CreateFileW((std::wstring(windows) + L"\\yingpath.yzh").c_str(), GENERIC_WRITE,
                                 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (path_file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(path_file, dir_ansi, static_cast<DWORD>(std::strlen(dir_ansi)), &written,
                            nullptr);
  CloseHandle(path_file);
  const size_t each = (size_t(user_mb) << 20) / 3;
  return ok && write_text_file(dir + L"yingpyck.yzh", each, "zhongguo renmin ") &&
         write_text_file(dir + L"yingdwdw.txt", each, "my phrase ") &&
         write_text_file(dir + L"yingzdym.yzh", each, "my own word ");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: splash_timer WARM_UP SETUP BITMAP [USER_MB]\n");
    return 2;
  }
  if (argc == 5 && !lay_out_earlier_installation(static_cast<unsigned>(_wtoi(argv[4])))) {
    std::fprintf(stderr, "splash_timer: cannot lay out the earlier installation\n");
    return 2;
  }
  std::vector<unsigned char> bitmap;
  HANDLE file = CreateFileW(argv[3], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    bitmap.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    if (!ReadFile(file, bitmap.data(), static_cast<DWORD>(bitmap.size()), &got, nullptr)) got = 0;
    bitmap.resize(got);
    CloseHandle(file);
  }
  COLORREF expected[probe_count];
  for (int i = 0; i < probe_count; ++i) {
    if (!bitmap_pixel(bitmap, probes[i].x, probes[i].y, &expected[i])) {
      std::fprintf(stderr, "splash_timer: cannot read the bitmap's pixels\n");
      return 2;
    }
  }
  if (!warm_up(argv[1])) {
    std::fprintf(stderr, "splash_timer: cannot run the warm-up program\n");
    return 2;
  }

  const double started = now_ms();
  PROCESS_INFORMATION process = start_program(command_line(1, argv + 2));
  if (!process.hProcess) {
    std::fprintf(stderr, "splash_timer: cannot start the setup\n");
    return 2;
  }
  window_search search{process.dwProcessId, nullptr};
  COLORREF seen[probe_count] = {};
  double painted = -1;
  while (painted < 0 && now_ms() - started < time_limit_ms &&
         WaitForSingleObject(process.hProcess, poll_ms) == WAIT_TIMEOUT) {
    if (!search.found) EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    if (search.found && matching_probes(search.found, expected, seen) == probe_count)
      painted = now_ms() - started;
  }

  int rc = 0;
  if (painted < 0) {
    std::fprintf(stderr, "splash_timer: no splash bitmap within %lu ms (window %s); the points show",
                 time_limit_ms, search.found ? "found" : "not found");
    for (int i = 0; i < probe_count; ++i)
      std::fprintf(stderr, " %06lX (want %06lX)", seen[i], expected[i]);
    std::fprintf(stderr, "\n");
    rc = 3;
  }
  if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
  const bool closed = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
  if (!closed) TerminateProcess(process.hProcess, 3);
  if (rc == 0) std::printf("painted_ms=%.3f closed=%d\n", painted, closed ? 1 : 0);
  std::fflush(stdout);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return rc;
}
