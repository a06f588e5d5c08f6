// The install procedure in-process, on the real payload: a first installation, upgrades
// over an earlier module that running programs hold, the in-use refusal, the preload
// promotion of Windows 5.x, and the companion's command line.
#include "setup/install_procedure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/installer_state.h"
#include "core/windows_version.h"
#include "integration/install_ime.h"
#include "setup/exit_codes.h"
#include "setup/silent_mode.h"
#include "tests/harness/message_boxes.h"
#include "tests/harness/registry_text.h"
#include "tests/setup/install_check.h"
#include "tests/setup/setup_test_support.h"

namespace {

const char earlier_id[] = "E0200804";
const char us_layout[] = "00000409";
const wchar_t in_use_text[] =
    L"\u3000\u3000你以前安装的映舟五笔正在使用，请关闭使用映舟五笔的所有窗口，或者重新启动机器后，"
    L"才能安装新版本的映舟五笔！";

// A module as a running program holds it: mapped as an image from a handle that shares
// reading and deleting, so that it can be renamed but neither deleted nor overwritten.
// Share mode 0 and no mapping stand for one that cannot even be renamed.
enum class hold { loaded, exclusive };
class held_file {
 public:
  held_file(const std::string& path, hold how)
      : file_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_EXECUTE,
                          how == hold::loaded ? FILE_SHARE_READ | FILE_SHARE_DELETE : 0, nullptr,
                          OPEN_EXISTING, 0, nullptr)) {
    if (how != hold::loaded || file_ == INVALID_HANDLE_VALUE) return;
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
    if (mapping_) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
  }
  ~held_file() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  held_file(const held_file&) = delete;
  held_file& operator=(const held_file&) = delete;
  bool valid(hold how) const {
    return file_ != INVALID_HANDLE_VALUE && (how != hold::loaded || view_ != nullptr);
  }

 private:
  HANDLE file_;
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
};

// An input method manager that refuses the IME, which Wine's never does: it records what
// it was asked.
struct ime_request {
  std::wstring module, text;
};
std::vector<ime_request> ime_requests;

HKL WINAPI refuse_ime(LPCWSTR module, LPCWSTR text) {
  ime_requests.push_back({module, text});
  return nullptr;
}

// The layout entries written by hand name the module alone, as Keyboard Layouts names an
// IME; the input method manager's entries (the companion's on 64-bit Windows) name it by
// its path in the system directory.
bool written_by_hand(const layout_entry& entry) { return entry.ime_file == L"YINGZU4.IME"; }

std::vector<std::string> module_dirs() {
  std::vector<std::string> dirs{system_dir_path()};
  if (wow64_expected()) dirs.push_back(wow64_dir_path());
  return dirs;
}

void remove_modules() {
  for (const std::string& dir : module_dirs())
    for (const char* name : {"yingzu4.ime", "yingzu2.ime", "yingzu1.ime", "yingdel.exe"}) {
      SetFileAttributesA((dir + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((dir + "\\" + name).c_str());
    }
}

class InstallProcedure : public testing::Test {
 protected:
  void SetUp() override { start_over(); }
  void start_over() {
    // Wine gives a thread's first window its own preload "1"; let that happen before
    // the list is laid out, so that it stays as the test writes it.
    static HWND first_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr,
                                               nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, first_window);
    wait_for_companion();
    remove_tree("C:\\Program Files\\yingzu");
    remove_modules();
    remove_product_layout_entries();
    // Wine puts the active layout at place 1 of the list whenever a program starts (the
    // companion too): every test's list begins with it, so that it stays as written, and
    // none takes it from what an earlier test left.
    char active[KL_NAMELENGTH] = {};
    ASSERT_TRUE(GetKeyboardLayoutNameA(active));
    default_layout_ = active;

    payload_ = test_payload();
    ASSERT_GT(archive_entry_count(payload_), 0u);
    work_.assign(work_buffer_size, 0);
    // An earlier module: any real image of this process's kind will do, so that it can
    // be mapped as a loaded module is; this test program is one.
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    old_module = read_file(self);
    ASSERT_FALSE(old_module.empty());
    state = installer_state{};
    state.oem_code_page = GetOEMCP();
    state.run_mode = run_silent;
    is_64bit_windows();
    state.payload = reinterpret_cast<const unsigned char*>(payload_.data());
    state.payload_size = payload_.size();
    state.work_buffer = work_.data();
  }
  void TearDown() override {
    // No test ends with the companion still running, its box unanswered.
    companion_boxes_ = wait_for_companion();
    EXPECT_EQ(0, process_count(L"setupw64.exe"));
    imm_install_ime = product_installer_;
    state.payload = nullptr;
    state.work_buffer = nullptr;
  }

  // An earlier installation: its layout in the preload list and its module in each
  // system directory.
  void prepare_upgrade(std::vector<std::string> preload) {
    ASSERT_TRUE(add_earlier_layout(earlier_id));
    ASSERT_TRUE(write_preload(preload));
    for (const std::string& dir : module_dirs())
      ASSERT_TRUE(write_file(dir + "\\yingzu4.ime", old_module));
  }

  // The procedure as the silent mode runs it, the boxes of this thread recorded; the
  // companion's success box on 64-bit Windows is answered by the watcher afterwards.
  std::vector<seen_box> install() {
    box_recorder recorder;
    install_procedure();
    boxes_ = recorder.boxes();
    companion_boxes_ = wait_for_companion();
    return boxes_;
  }

  void expect_companion_ran() {
    if (!wow64_expected()) {
      EXPECT_TRUE(companion_boxes_.empty());
      return;
    }
    ASSERT_EQ(1u, companion_boxes_.size());
    EXPECT_EQ(companion_success_text, companion_boxes_[0].text);
  }

  void expect_deployed() {
    const std::string dir = installed_dir;
    EXPECT_EQ(static_cast<int>(archive_entry_count(payload_)),
              verify_installed(payload_,
                               "ying320.ime ying321.ime ying640.ime ying641.ime yzszsj43.yzh "
                               "setupw64.exe yingcyzk.bak vivadidu.exe yinglum6.exe "));
    const std::string main32 = md5_of_file(dir + "yingzu4.ime");
    ASSERT_FALSE(main32.empty());
    if (wow64_expected()) {
      EXPECT_EQ(md5_of_file(dir + "yingzu64.ime"), md5_of_file(system_dir_path() + "\\yingzu4.ime"));
      EXPECT_EQ(main32, md5_of_file(wow64_dir_path() + "\\yingzu4.ime"));
    } else {
      EXPECT_EQ(main32, md5_of_file(system_dir_path() + "\\yingzu4.ime"));
    }
    for (const char* variant : {"ying320.ime", "ying321.ime", "ying640.ime", "ying641.ime"})
      EXPECT_FALSE(file_exists(dir + variant)) << variant;
  }

  const ime_installer product_installer_ = imm_install_ime;
  std::string payload_, old_module;
  std::vector<unsigned char> work_;
  std::string default_layout_;
  std::vector<seen_box> boxes_, companion_boxes_;
};

}  // namespace

TEST_F(InstallProcedure, FirstInstallationSkipsTheOldModuleStep) {
  ASSERT_TRUE(write_preload({default_layout_, us_layout}));
  // A module that cannot be deleted in the directory the old-module step looks at first:
  // had the step run, restart_required would be 1. The deployment moves it aside itself.
  const std::string watched = (wow64_expected() ? wow64_dir_path() : system_dir_path()) + "\\yingzu4.ime";
  ASSERT_TRUE(write_file(watched, old_module));
  {
    held_file held(watched, hold::loaded);
    ASSERT_TRUE(held.valid(hold::loaded));
    EXPECT_TRUE(install().empty()) << "first box: " << (boxes_.empty() ? "" : "shown");
  }
  EXPECT_EQ(0, state.restart_required);
  // Wine's input method manager accepted the IME: nothing was written by hand.
  EXPECT_NE(nullptr, state.installed_hkl);
  for (const layout_entry& entry : product_layout_entries())
    EXPECT_FALSE(written_by_hand(entry)) << entry.id;
  expect_deployed();
  expect_companion_ran();
  EXPECT_EQ(old_module, read_file(watched.substr(0, watched.size() - 5) + "2.ime"));
  EXPECT_TRUE(directory_exists(std::string(installed_dir) + "filer"));
  EXPECT_EQ(installed_dir, read_file(windows_path_file()));
}

TEST_F(InstallProcedure, UpgradeMovesALoadedModuleAside) {
  struct upgrade_case {
    const char* name;
    bool hold_system, hold_wow64;
    int restart_required;
  } cases[] = {
      {"nothing held: deleted", false, false, 0},
      {"held in the system directory", true, false, 0},
      {"held in SysWOW64", false, true, 1},
      {"held in both", true, true, 1},
  };
  for (const upgrade_case& c : cases) {
    if (c.hold_wow64 && !wow64_expected()) continue;
    SCOPED_TRACE(c.name);
    start_over();
    prepare_upgrade({default_layout_, earlier_id, us_layout});
    {
      std::unique_ptr<held_file> system, wow64;
      if (c.hold_system) system.reset(new held_file(system_dir_path() + "\\yingzu4.ime", hold::loaded));
      if (c.hold_wow64) wow64.reset(new held_file(wow64_dir_path() + "\\yingzu4.ime", hold::loaded));
      ASSERT_TRUE(!system || system->valid(hold::loaded));
      ASSERT_TRUE(!wow64 || wow64->valid(hold::loaded));
      install();
    }
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(c.restart_required, state.restart_required);
    EXPECT_EQ(c.hold_system ? old_module : "", read_file(system_dir_path() + "\\yingzu2.ime"));
    if (wow64_expected()) {
      EXPECT_EQ(c.hold_wow64 ? old_module : "", read_file(wow64_dir_path() + "\\yingzu2.ime"));
    }
    expect_deployed();
    expect_companion_ran();
  }
}

TEST_F(InstallProcedure, AModuleThatCannotBeMovedStopsBeforeAnythingIsDeployed) {
  for (bool in_wow64 : {false, true}) {
    if (in_wow64 && !wow64_expected()) continue;
    SCOPED_TRACE(in_wow64 ? "SysWOW64" : "system directory");
    start_over();
    prepare_upgrade({default_layout_, earlier_id});
    const std::string locked = (in_wow64 ? wow64_dir_path() : system_dir_path()) + "\\yingzu4.ime";
    {
      held_file held(locked, hold::exclusive);
      ASSERT_TRUE(held.valid(hold::exclusive));
      install();
    }
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(in_use_text, boxes_[0].text);
    EXPECT_EQ(L"智能映舟安装", boxes_[0].caption);
    EXPECT_TRUE(boxes_[0].has_ok);
    EXPECT_FALSE(boxes_[0].has_cancel);
    EXPECT_EQ(1, state.restart_required);
    EXPECT_EQ(old_module, read_file(locked));
    // Only what the preparation makes: the settings files and the "filer" folder.
    const std::vector<std::string> prepared{"filer", "wbpybz.yzh", "yznetsj.dat"};
    EXPECT_EQ(prepared, directory_names("C:\\Program Files\\yingzu"));
    EXPECT_TRUE(companion_boxes_.empty());
    EXPECT_EQ(0, process_count(L"setupw64.exe"));
  }
}

// Between the two deployment passes (the IME is installed in between), the module the
// second pass places in the system directory is held without sharing: that copy fails.
ime_installer real_installer = nullptr;
std::string blocked_module;
HANDLE blocker = INVALID_HANDLE_VALUE;
HKL WINAPI install_then_block_module(LPCWSTR module, LPCWSTR text) {
  const HKL installed = real_installer(module, text);
  blocker = CreateFileA(blocked_module.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  return installed;
}

// The silent mode's exit code by how the upgrade went: a restart is asked for only when
// everything was placed; a failure of either pass is a failure, a module moved aside or not.
TEST_F(InstallProcedure, SilentExitCodeTellsFailureBeforeRestart) {
  struct exit_case {
    const char* title;
    bool hold_wow64;          // loaded: moved aside, Windows releases it at the restart
    bool block_second_pass;
    DWORD exit_code;
  } cases[] = {
      {"complete", false, false, 0},
      {"an earlier module moved aside", true, false, 3010},
      {"a second-pass copy failed", false, true, 1603},
      {"moved aside, and a second-pass copy failed", true, true, 1603},
  };
  for (const exit_case& c : cases) {
    if (c.hold_wow64 && !wow64_expected()) continue;
    SCOPED_TRACE(c.title);
    start_over();
    prepare_upgrade({default_layout_, earlier_id, us_layout});
    real_installer = product_installer_;
    blocked_module = system_dir_path() + "\\yingzu4.ime";
    if (c.block_second_pass) imm_install_ime = install_then_block_module;
    int exit_code = -1;
    {
      std::unique_ptr<held_file> wow64;
      if (c.hold_wow64) wow64.reset(new held_file(wow64_dir_path() + "\\yingzu4.ime", hold::loaded));
      ASSERT_TRUE(!wow64 || wow64->valid(hold::loaded));
      box_recorder recorder;
      exit_code = run_silent_install(GetModuleHandleA(nullptr));
      boxes_ = recorder.boxes();
    }
    if (blocker != INVALID_HANDLE_VALUE) CloseHandle(blocker);
    blocker = INVALID_HANDLE_VALUE;
    imm_install_ime = product_installer_;
    wait_for_companion();
    EXPECT_EQ(c.exit_code, static_cast<DWORD>(exit_code));
    EXPECT_EQ(c.block_second_pass ? 1u : 0u, boxes_.size()) << "the failed copy is told";
  }
}

TEST_F(InstallProcedure, Windows5PromotesTheProductAfterRegistration) {
  prepare_upgrade({default_layout_, us_layout, earlier_id});
  install();
  EXPECT_TRUE(boxes_.empty());
  const std::vector<std::string> preload = read_preload();
  ASSERT_GE(preload.size(), 3u);
  if (expected_system.major <= 5) {
    EXPECT_EQ(earlier_id, preload[1]);
    EXPECT_EQ(us_layout, preload[2]);
  } else {
    EXPECT_EQ(us_layout, preload[1]);
    EXPECT_EQ(earlier_id, preload[2]);
  }
  expect_deployed();
}

// A Keyboard Layouts entry of another IME for the list's first layout, as Windows has one
// for every listed layout (Wine lists its own without one); removed with the test.
class other_ime_entry {
 public:
  explicit other_ime_entry(const std::string& id) : path_(std::string(layouts_key) + "\\" + id) {
    HKEY key = nullptr;
    const char text[] = "Other IME";
    created_ = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                               nullptr, &key, nullptr) == ERROR_SUCCESS &&
               RegSetValueExA(key, "layout text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              sizeof text) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
  }
  ~other_ime_entry() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, path_.c_str()); }
  other_ime_entry(const other_ime_entry&) = delete;
  other_ime_entry& operator=(const other_ime_entry&) = delete;
  bool created() const { return created_; }

 private:
  static constexpr char layouts_key[] = "System\\CurrentControlSet\\Control\\Keyboard Layouts";
  std::string path_;
  bool created_ = false;
};

TEST_F(InstallProcedure, RefusedImeIsRegisteredInTheRegistryInstead) {
  ASSERT_TRUE(write_preload({default_layout_, us_layout}));
  const other_ime_entry listed_ime(default_layout_);
  ASSERT_TRUE(listed_ime.created());
  ime_requests.clear();
  imm_install_ime = refuse_ime;

  install();

  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(1u, ime_requests.size());
  wchar_t system_dir[MAX_PATH] = {};
  GetSystemDirectoryW(system_dir, MAX_PATH);
  EXPECT_EQ(0, lstrcmpiW((std::wstring(system_dir) + L"\\yingzu4.ime").c_str(),
                         ime_requests[0].module.c_str()))
      << testing::PrintToString(ime_requests[0].module);
  EXPECT_EQ(L"智能映舟输入平台  7.9", ime_requests[0].text);
  EXPECT_EQ(nullptr, state.installed_hkl);

  std::vector<layout_entry> by_hand;
  for (const layout_entry& entry : product_layout_entries()) {
    if (written_by_hand(entry)) {
      by_hand.push_back(entry);
    } else {
      EXPECT_TRUE(wow64_expected()) << "an entry of the input method manager: " << entry.id;
    }
  }
  ASSERT_EQ(1u, by_hand.size());
  const bool big5 = GetOEMCP() == 950;
  const std::string& id = by_hand[0].id;
  ASSERT_EQ(8u, id.size());
  EXPECT_NE(0, lstrcmpiA(default_layout_.c_str(), id.c_str())) << "a new id above the listed one";
  EXPECT_EQ(big5 ? "0404" : "0804", id.substr(4));
  EXPECT_EQ(big5 ? L"智能映舟輸入平台  7.9" : L"智能映舟输入平台  7.9", by_hand[0].text);
  const std::string layouts = "System\\CurrentControlSet\\Control\\Keyboard Layouts\\" + id;
  for (const char* value : {"IME file", "layout file", "layout text"})
    EXPECT_TRUE(stored_as_text(HKEY_LOCAL_MACHINE, layouts, value));
  EXPECT_EQ(L"kbdus.dll",
            read_hklm_string(std::wstring(layouts.begin(), layouts.end()).c_str(), L"layout file"));

  // The id joins the user's list; on Windows 5.x a GBK layout text is found again and
  // promoted to place 2.
  std::string listed = id;
  for (char& c : listed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool promoted = expected_system.major <= 5 && !big5;
  const std::vector<std::string> expected =
      promoted ? std::vector<std::string>{default_layout_, listed, us_layout}
               : std::vector<std::string>{default_layout_, us_layout, listed};
  EXPECT_EQ(expected, read_preload());
  for (int place = promoted ? 2 : 3; place <= 3; ++place)
    EXPECT_TRUE(stored_as_text(HKEY_CURRENT_USER, "keyboard layout\\preload",
                               std::to_string(place).c_str()));
  expect_deployed();
  expect_companion_ran();
}

TEST(CompanionCommand, QuotesTheProgramAndHandsTheDirectoryOn) {
  char command[300];
  ASSERT_TRUE(compose_companion_command("C:\\Program Files\\yingzu\\", command, sizeof command));
  EXPECT_STREQ("\"C:\\Program Files\\yingzu\\setupw64.exe\" regyz32=C:\\Program Files\\yingzu\\",
               command);
  // Exactly fitting, then one byte short.
  const size_t needed = std::strlen(command) + 1;
  EXPECT_TRUE(compose_companion_command("C:\\Program Files\\yingzu\\", command, needed));
  EXPECT_FALSE(compose_companion_command("C:\\Program Files\\yingzu\\", command, needed - 1));
  EXPECT_STREQ("", command);
  const std::string long_dir = "C:\\" + std::string(196, 'd') + "\\";
  EXPECT_FALSE(compose_companion_command(long_dir.c_str(), command, sizeof command));
  EXPECT_STREQ("", command);
}
