/*
 * Checks the installed directory after setup and, at the first failed check, shows one report with
 * a diagnosis, advice and a code line. first_failure runs the checks in a fixed order: the
 * directory score from count_installed_files, the file total, then one readable file from each of
 * three name lists through probe_file. Each check that runs adds its piece to the code line before
 * its outcome is judged. verification_report splits one zeroed global block between the code line
 * and the report.
 */
#include "deploy/verification_report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "archive/contains_text.h"
#include "core/handles.h"
#include "core/install_dir.h"
#include "core/installer_state.h"
#include "core/message_box.h"
#include "core/names.h"
#include "deploy/installed_files.h"

namespace {

constexpr char report_heading[] = "智能映舟汉字输入系统7.9版安装情况报告。";
constexpr char report_lead_in[] = "安装出现错误！错误为：";
constexpr char report_advice_format[] = "请到主页%s重新下载安装！并解除杀毒软件对安装过程的拦截！";
constexpr char report_caption[] = "智能映舟";
constexpr char paragraph[] = "\r\n\r\n";

constexpr char no_install_dir[] = "检测不到安装路径！";
constexpr char files_incomplete[] = "文件不完整！";
constexpr char no_wubi_library[] = "无五笔词库文件！";
constexpr char no_pinyin_library[] = "无拼音词库文件！";
constexpr char file_missing[] = "缺少文件！";

// The help desk's code line: one piece per check that ran.
constexpr char path_code_format[] = "path--%s--%d;";
constexpr char count_code_format[] = "F--%d;";
constexpr char probe_code_format[] = "FR%d--%x;";

constexpr size_t report_block_size = 69376;
constexpr uint8_t healthy_dir_score = 14;
constexpr int least_file_count = 74;

constexpr const char* wubi_libraries[] = {"yingcyzk.yzh", "yingcyzk.bak", "yingcyzk.dat"};
constexpr const char* pinyin_libraries[] = {"yingpyck.yzh", "yingpyck.bak", "yingpyck.dat"};
constexpr const char* ime_modules[] = {"yingzu4.ime"};

// Puts the process's current directory back, whatever the look into directories did to it.
class current_directory_kept {
 public:
  // An unreadable or overlong current directory leaves saved_ empty, and the destructor then
  // restores nothing.
  current_directory_kept() {
    const DWORD n = GetCurrentDirectoryA(sizeof saved_, saved_);
    if (n == 0 || n >= sizeof saved_) saved_[0] = 0;
  }
  ~current_directory_kept() {
    if (saved_[0] != 0) SetCurrentDirectoryA(saved_);
  }
  current_directory_kept(const current_directory_kept&) = delete;
  current_directory_kept& operator=(const current_directory_kept&) = delete;

 private:
  char saved_[MAX_PATH];
};

// A report that never grows past its block.
struct report_text {
  char* text;
  size_t capacity;
  size_t length = 0;
  void append(const char* piece) {
    // strnlen bounded by capacity keeps the scan inside the block; a piece that would not fit with
    // its terminator is dropped whole, never cut.
    const size_t n = strnlen(piece, capacity);
    if (length + n + 1 > capacity) return;
    std::memcpy(text + length, piece, n + 1);
    length += n;
  }
  template <class... Args>
  void append_format(const char* format, Args... args) {
    char piece[MAX_PATH + 64];
    const int n = std::snprintf(piece, sizeof piece, format, args...);
    // An empty piece, or one longer than MAX_PATH + 63 characters, is left out.
    if (n > 0 && static_cast<size_t>(n) < sizeof piece) append(piece);
  }
};

// Probes the names in order up to the first readable one; the last probe's result.
template <size_t N>
unsigned probe_first_readable(const char* const (&names)[N]) {
  unsigned char scratch[20];
  unsigned result = 0;
  for (const char* name : names) {
    result = probe_file(name, scratch);
    // Stops at the first success; otherwise the result is the last name's, so with all three word
    // libraries missing the third one's error is reported.
    if (result == probe_success) break;
  }
  return result;
}

// The diagnosis of the first failing check, or null when all pass; codes collects the
// code line of every check that ran.
const char* first_failure(report_text* codes) {
  const installed_file_counts counts = count_installed_files();
  codes->append_format(path_code_format, state.install_dir, counts.dir_score);
  // Every part of the score must hold to reach 14: 1 for a listing that returned anything, 10 for
  // entering the directory and 3 for its attributes.
  if (counts.dir_score < healthy_dir_score) return no_install_dir;

  const int total = counts.txt_count + counts.yzh_count + counts.other_count;
  codes->append_format(count_code_format, total);
  // For example, 60 files give the code line "path--<dir>--14;F--60;" and the incomplete-files
  // diagnosis, and the probes never run.
  if (total < least_file_count) return files_incomplete;

  const unsigned wubi = probe_first_readable(wubi_libraries);
  codes->append_format(probe_code_format, 1, wubi);
  if (wubi != probe_success) return no_wubi_library;
  const unsigned pinyin = probe_first_readable(pinyin_libraries);
  codes->append_format(probe_code_format, 2, pinyin);
  if (pinyin != probe_success) return no_pinyin_library;
  const unsigned module = probe_first_readable(ime_modules);
  codes->append_format(probe_code_format, 3, module);
  if (module != probe_success) return file_missing;
  return nullptr;
}

}  // namespace

installed_file_counts count_installed_files() {
  installed_file_counts counts{};
  append_backslash(state.install_dir);
  const current_directory_kept kept;

  const installed_path pattern("*.*");
  if (pattern.fits()) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.get(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        // Set for any entry, even "." and "..", so an empty but listable directory still scores 1.
        counts.dir_score = 1;
        const char* name = found.cFileName;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // What can be entered is a directory and is not counted.
        const installed_path path(name);
        // Entering each name is the directory test; it moves the current directory, which kept
        // puts back when this function returns.
        if (path.fits() && SetCurrentDirectoryA(path.get())) continue;
        if (contains_text(name, ".txt"))
          ++counts.txt_count;
        else if (contains_text(name, ".yzh"))
          ++counts.yzh_count;
        else
          ++counts.other_count;
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
  }
  if (SetCurrentDirectoryA(state.install_dir)) counts.dir_score += 10;
  // Equality, not a bit test: the 3 is added only when FILE_ATTRIBUTE_DIRECTORY is the sole
  // attribute set.
  if (GetFileAttributesA(state.install_dir) == FILE_ATTRIBUTE_DIRECTORY) counts.dir_score += 3;
  return counts;
}

unsigned probe_file(const char* name, unsigned char (&scratch)[20]) {
  const installed_path path(name);
  if (!path.fits()) return ERROR_FILENAME_EXCED_RANGE;
  unique_file file = open_for_reading(path.get());
  if (!file) return GetLastError();
  DWORD got = 0;
  // A read that reaches the end early succeeds without an error of its own.
  SetLastError(0);
  if (!ReadFile(file.get(), scratch, sizeof scratch, &got, nullptr)) got = 0;
  const unsigned error = got == sizeof scratch ? 0 : GetLastError();
  // For example, a 5-byte file gives 5 * 256 = 1280, a full 20-byte read gives 5120, and a failed
  // open returns the bare error code.
  return got * 256 + error;
}

int verification_report() {
  locked_global_memory block(GMEM_MOVEABLE | GMEM_ZEROINIT, report_block_size);
  if (!block) return 0;
  // The code line gets half the block; the report the other half.
  char* text = static_cast<char*>(block.data());
  // Each half is 34688 bytes; the codes sit in the upper half so that the report can append them
  // at its end.
  report_text codes{text + report_block_size / 2, report_block_size / 2};
  codes.text[0] = 0;
  const char* diagnosis = first_failure(&codes);
  if (!diagnosis) return 0;

  report_text report{text, report_block_size / 2};
  report.append(report_heading);
  report.append(paragraph);
  report.append(report_lead_in);
  report.append(diagnosis);
  report.append(paragraph);
  report.append_format(report_advice_format, home_page_address);
  report.append(paragraph);
  report.append(codes.text);
  show_message(report.text, report_caption, MB_OK);
  return 1;
}
