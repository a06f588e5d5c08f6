/*
 * Gives the install tests their view of a machine after setup has run. It checks the payload
 * archive beside the test executable against the installed directory and finds the native and
 * WOW64 system directories. It reads and rewrites the HKCU preload list, finds, removes or seeds
 * Keyboard Layouts entries whose text names the product, counts processes and waits for the 64-bit
 * companion while collecting its boxes. Registry readers take a REGSAM view so tests can compare
 * the 32-bit and 64-bit views, and product_layout_entries is the list that
 * remove_product_layout_entries deletes.
 */
#include "tests/setup/install_check.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/md5_hex.h"
#include "tests/setup/setup_test_support.h"

// The trailing backslash lets callers append a file name directly, as in installed_dir + name.
const char installed_dir[] = "C:\\Program Files\\yingzu\\";
// Compared whole with the text of the companion's only box, so it must match the companion's
// wording character for character.
const wchar_t companion_success_text[] = L"智能映舟已安装成功，如不能使用，请重新启动计算机！";

namespace {

const char layouts_key[] = "System\\CurrentControlSet\\Control\\Keyboard Layouts";
const char preload_key[] = "keyboard layout\\preload";
// The prefix is matched with strncmp against the ANSI read of Layout Text, so it matches only when
// the ANSI code page yields these same bytes.
const char gbk_name_prefix[] = "智能映舟输入";  // narrow literals are GBK

}  // namespace

std::string test_payload() {
  char bin[MAX_PATH] = {};
  // The wide directory goes through CP_ACP because read_file takes a narrow path; characters
  // outside the ANSI code page do not survive the conversion.
  WideCharToMultiByte(CP_ACP, 0, test_bin_dir().c_str(), -1, bin, MAX_PATH, nullptr, nullptr);
  return read_file(std::string(bin) + "ruzavar.yzz");
}

unsigned archive_entry_count(const std::string& archive) {
  // The count is a little-endian 32-bit value at byte offset 6, so fewer than 10 bytes (for
  // example an empty payload from a missing file) gives 0; bytes 03 01 00 00 there give 3 + 256 =
  // 259.
  if (archive.size() < 10) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(archive.data()) + 6;
  return unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
}

int verify_installed(const std::string& payload, const char* exclusions, std::string* report) {
  // One static buffer serves every call, and it is reset to empty so a call whose verify_archive
  // writes nothing cannot return the previous report.
  static char text[16384];
  text[0] = 0;
  const int passed = verify_archive(
      byte_span{reinterpret_cast<const unsigned char*>(payload.data()), payload.size()},
      installed_dir, text, sizeof text, exclusions);
  if (report) *report = text;
  return passed;
}

std::string system_dir_path() {
  // Under WOW64 "system32" leads a 32-bit program to syswow64; "Sysnative" to System32.
  if (wow64_expected() && running_under_wow64()) return windows_dir() + "\\Sysnative";
  char dir[MAX_PATH] = {};
  GetSystemDirectoryA(dir, MAX_PATH);
  return dir;
}

bool running_under_wow64() {
  BOOL wow64 = FALSE;
  // If IsWow64Process fails, the result is false, as for a native process.
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string wow64_dir_path() { return windows_dir() + "\\syswow64"; }

// Judged from expected_system, the description of the system under test, not from what this
// process detects at run time.
bool wow64_expected() { return expected_system.major >= 6 && expected_system.is_64bit; }

std::vector<std::string> read_preload(REGSAM view) {
  std::vector<std::string> ids;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, preload_key, 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return ids;
  // Values are read as "1", "2", ... until the first one that cannot be read, so with values 1, 2
  // and 4 only two ids come back. A value longer than the buffer also fails the query and ends the
  // list.
  for (int place = 1;; ++place) {
    char data[64] = {};
    // One byte is held back so the buffer stays zero-terminated even if the stored value lacks a
    // terminator.
    DWORD size = sizeof data - 1;
    if (RegQueryValueExA(key, std::to_string(place).c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
      break;
    ids.push_back(data);
  }
  RegCloseKey(key);
  return ids;
}

bool write_preload(const std::vector<std::string>& ids) {
  // Deleting the key first removes numbered values beyond the new list's length; the list is
  // rewritten from "1" so read_preload finds it without gaps.
  RegDeleteKeyA(HKEY_CURRENT_USER, preload_key);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, preload_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = true;
  for (size_t i = 0; i < ids.size(); ++i)
    ok = ok && RegSetValueExA(key, std::to_string(i + 1).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(ids[i].c_str()),
                              static_cast<DWORD>(ids[i].size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

std::vector<layout_entry> product_layout_entries(REGSAM view) {
  std::vector<layout_entry> entries;
  HKEY layouts = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, layouts_key, 0, KEY_READ | view, &layouts) != ERROR_SUCCESS)
    return entries;
  // Enumeration by index stops at the first failure, which is the normal end of the list; subkeys
  // that cannot be opened are skipped.
  for (DWORD i = 0;; ++i) {
    char id[64] = {};
    DWORD id_size = sizeof id;
    if (RegEnumKeyExA(layouts, i, id, &id_size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    HKEY layout = nullptr;
    if (RegOpenKeyExA(layouts, id, 0, KEY_READ | view, &layout) != ERROR_SUCCESS) continue;
    char narrow[256] = {};
    DWORD narrow_size = sizeof narrow - 1;
    wchar_t wide[256] = {}, ime_file[MAX_PATH] = {};
    // One wide character is held back in each buffer so it stays terminated; a missing value
    // leaves its buffer empty, which matches neither prefix.
    DWORD wide_size = sizeof wide - sizeof(wchar_t), file_size = sizeof ime_file - sizeof(wchar_t);
    RegQueryValueExA(layout, "Layout Text", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow),
                     &narrow_size);
    RegQueryValueExW(layout, L"Layout Text", nullptr, nullptr, reinterpret_cast<BYTE*>(wide),
                     &wide_size);
    RegQueryValueExW(layout, L"Ime File", nullptr, nullptr, reinterpret_cast<BYTE*>(ime_file),
                     &file_size);
    RegCloseKey(layout);
    // The narrow read catches GBK text written by the ANSI functions, and the wide read catches
    // Unicode text; rfind with position 0 is a starts-with test.
    if (std::strncmp(narrow, gbk_name_prefix, std::strlen(gbk_name_prefix)) == 0 ||
        std::wstring(wide).rfind(L"智能映舟", 0) == 0)
      entries.push_back({id, ime_file, wide});
  }
  RegCloseKey(layouts);
  return entries;
}

void remove_product_layout_entries() {
  // The entries are collected before any deletion, so deleting does not shift the enumeration that
  // finds them.
  for (const layout_entry& entry : product_layout_entries())
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(layouts_key) + "\\" + entry.id).c_str());
}

bool add_earlier_layout(const std::string& id) {
  HKEY layout = nullptr;
  // Value names differ in case from those product_layout_entries reads, but registry value names
  // are case-insensitive, so they name the same values. Sizes exclude the terminator, and a failed
  // write skips the later ones.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(layouts_key) + "\\" + id).c_str(), 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &layout, nullptr) != ERROR_SUCCESS)
    return false;
  const char text[] = "智能映舟输入平台  7.9";
  const char file[] = "YINGZU4.IME";
  const char kbd[] = "kbdus.dll";
  const bool ok =
      RegSetValueExA(layout, "layout text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     sizeof text - 1) == ERROR_SUCCESS &&
      RegSetValueExA(layout, "IME file", 0, REG_SZ, reinterpret_cast<const BYTE*>(file),
                     sizeof file - 1) == ERROR_SUCCESS &&
      RegSetValueExA(layout, "layout file", 0, REG_SZ, reinterpret_cast<const BYTE*>(kbd),
                     sizeof kbd - 1) == ERROR_SUCCESS;
  RegCloseKey(layout);
  return ok;
}

std::wstring read_hklm_string(const wchar_t* key, const wchar_t* value, REGSAM view,
                             bool* found) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  HKEY opened = nullptr;
  bool ok = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | view, &opened) == ERROR_SUCCESS;
  if (ok) {
    // Only REG_SZ counts as found; any other type reports not found with an empty string.
    ok = RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
             ERROR_SUCCESS &&
         type == REG_SZ;
    RegCloseKey(opened);
  }
  if (found) *found = ok;
  // The string is built from the returned size, and c_str() then cuts it at the first zero,
  // dropping the stored terminator: "abc" stored as 8 bytes gives 4 wide characters and returns
  // "abc". An empty value is found and returns "".
  return ok ? std::wstring(data, size / sizeof(wchar_t)).c_str() : std::wstring();
}

int process_count(const wchar_t* exe_name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // A failed snapshot counts as no matching process.
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  PROCESSENTRY32W entry = {};
  // dwSize must be set before Process32FirstW, or the walk yields nothing.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, exe_name) == 0) ++count;
  CloseHandle(snapshot);
  return count;
}

std::vector<seen_box> wait_for_companion(DWORD timeout_ms) {
  // The watcher starts before polling, so boxes that appear while setupw64.exe still runs are
  // captured. Reaching the timeout is not reported here; callers check process_count afterwards.
  process_box_watcher watcher(0);
  const DWORD start = GetTickCount();
  while (process_count(L"setupw64.exe") > 0 && GetTickCount() - start < timeout_ms) Sleep(100);
  watcher.stop();
  return watcher.boxes();
}

std::vector<std::string> label_versions(const std::string& bytes) {
  const std::wstring name = L"智能映舟输入平台";
  // The needle is the raw UTF-16LE bytes of the name (wchar_t is 2 bytes on Windows), and
  // searching from p + 1 also tries odd byte offsets.
  const std::string needle(reinterpret_cast<const char*>(name.data()), name.size() * 2);
  std::vector<std::string> versions;
  for (size_t p = bytes.find(needle); p != std::string::npos; p = bytes.find(needle, p + 1)) {
    const size_t q = p + needle.size();
    // Ten bytes must follow the name: blank, any character, digit, point and digit, two bytes
    // each.
    if (q + 10 > bytes.size()) break;
    // Only a label: a blank, any character, then digit, point, digit (UTF-16LE).
    const auto digit = [&](size_t at) {
      return bytes[at] >= '0' && bytes[at] <= '9' && bytes[at + 1] == 0;
    };
    if (bytes[q] != ' ' || bytes[q + 1] != 0 || bytes[q + 6] != '.' || bytes[q + 7] != 0 ||
        !digit(q + 4) || !digit(q + 8))
      continue;
    // For "  7.9" the second blank is the "any character", and the low bytes at q+4, q+6 and q+8
    // give "7.9".
    versions.push_back(std::string{bytes[q + 4], bytes[q + 6], bytes[q + 8]});
  }
  return versions;
}

std::string md5_of_file(const std::string& path) {
  char digest[34] = {};
  // Failure, for example a missing file, returns an empty digest rather than a hex string.
  if (!file_md5_hex(path.c_str(), digest)) return std::string();
  return digest;
}

std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // Plain byte-order sort, so the same directory always lists in the same order for comparison.
  std::sort(names.begin(), names.end());
  return names;
}
