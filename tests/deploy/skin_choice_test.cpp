// choose_skin on the real payload unpacked into the prefix, with the real dialog driven
// from a second thread as a person clicks it, and the real boxes.
//   deploy_skin_test PAYLOAD
#include "deploy/skin_choice.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_reader.h"
#include "core/installer_state.h"
#include "deploy/skin_dialog_ids.h"
#include "tests/deploy/test_files.h"
#include "tests/harness/message_boxes.h"
#include "tests/harness/user_input.h"

namespace {

// Read from the command line by main before any test runs and shared by all of them. It also
// reaches choose_skin through state.payload.
bytes payload;
// Scratch space for extract_archive, zero-filled at work_buffer_size. The same buffer reaches
// choose_skin through state.work_buffer.
std::vector<unsigned char> work_buffer(work_buffer_size, 0);
const std::string dir = "C:\\Program Files\\yingzu\\";

// The eight files each skin archive holds. choose_skin unpacks them into the directory, and
// skins_present wants every one of them.
const char* const skin_files[] = {"yzbmp8.yzh",   "yzbmpsx1.bmp", "yzbmpsx2.bmp", "yzbmpsx3.bmp",
                                  "yzbmpsx4.bmp", "yzbmpsx5.bmp", "yzbmpsx6.bmp", "yzbmpsx7.bmp"};
const char cool_skin[] = "冷色瓷面.yzz";
const char pink_skin[] = "粉色瓷面.yzz";
const char angel_skin[] = "小天使.yzz";

// Report fragments compared exactly as they stand; the expected box texts below are assembled from
// them.
const char shortfall_line[] = "有文件没有成功解压，请重新下载安装！\r\n";
const char payload_damaged_sentence[] = "上述文件没有成功复制，请重新下载安装！\r\n";
const char skin_damaged_sentence[] = "皮肤文件没有成功复制，请重新安装皮肤文件！\r\n";

// In template order: the first four form the window-mode row and the last three the skin row, each
// row holding exactly one mark.
const int radio_ids[] = {IDC_TWO_LINE_WINDOW,      IDC_SINGLE_LINE_WINDOW, IDC_TWO_WINDOWS,
                         IDC_WINDOWS_STYLE_WINDOW, IDC_COOL_PORCELAIN,     IDC_PINK_PORCELAIN,
                         IDC_LITTLE_ANGEL};

// OEM code page 950 selects the traditional-character template, with its own caption and OK text.
bool traditional() { return GetOEMCP() == 950; }

std::wstring dialog_caption() {
  return traditional() ? L"智能映舟皮膚及窗口模式選擇" : L"智能映舟皮肤及窗口模式选择";
}

// The checked radio buttons, in template order.
std::vector<int> checked_buttons(HWND dialog) {
  std::vector<int> ids;
  for (int id : radio_ids)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) ids.push_back(id);
  return ids;
}

// Polls every 20 ms, and the unsigned subtraction stays correct across a tick-count wrap. Returns
// false when time runs out, leaving the caller to check the condition itself.
bool wait_until(const std::function<bool()>& done, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(20);
  }
  return true;
}

// message sends BM_CLICK directly. mouse goes through real input, which arrives later, so each
// mouse click waits for its button to become checked.
enum class click_kind { message, mouse };

// What a person does with the dialog, from a second thread while choose_skin waits in
// it: the clicks in order, then optionally Esc and the close box, then OK.
struct dialog_script {
  std::vector<int> clicks;
  click_kind kind = click_kind::message;
  bool try_to_close = false;
};

struct dialog_seen {
  bool shown = false;
  RECT window{}, owner{};
  std::wstring ok_text;
  std::vector<int> checked_at_start;
  std::vector<std::vector<int>> checked_after_click;
  bool open_after_escape = false, open_after_close_box = false;
  // Each control's x, y, width and height in dialog units converted as the dialog
  // converts them, and where it really is, in the dialog's client coordinates.
  std::vector<std::pair<RECT, RECT>> placements;
};

// Starts its thread in the constructor so it runs while the test's thread sits in choose_skin's
// modal dialog. finish joins it and returns what it saw, and the destructor joins too, so the
// thread never outlives the driver.
class dialog_driver {
 public:
  // The default wait suits a dialog that must appear; a test expecting none passes a shorter one.
  dialog_driver(dialog_script script, DWORD wait_ms = 10000)
      : script_(std::move(script)), thread_([this, wait_ms] { drive(wait_ms); }) {}
  ~dialog_driver() { finish(); }
  const dialog_seen& finish() {
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  void drive(DWORD wait_ms) {
    HWND dialog = nullptr;
    wait_until(
        [&] {
          // #32770 is the standard dialog window class, and the caption picks this dialog out.
          dialog = FindWindowW(L"#32770", dialog_caption().c_str());
          return dialog && IsWindowVisible(dialog);
        },
        wait_ms);
    // If no dialog appears within the wait, shown stays false and nothing is clicked.
    if (!dialog || !IsWindowVisible(dialog)) return;
    // A person clicks once the dialog has come up in front.
    wait_until([&] { return GetForegroundWindow() == dialog; }, 2000);
    seen_.shown = true;
    GetWindowRect(dialog, &seen_.window);
    // Kept so the dialog's corner can be compared with its owner's.
    GetWindowRect(state.main_window, &seen_.owner);
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, IDC_SKIN_OK, text, 64);
    seen_.ok_text = text;
    seen_.checked_at_start = checked_buttons(dialog);
    record_placements(dialog);
    for (int id : script_.clicks) {
      HWND button = GetDlgItem(dialog, id);
      if (script_.kind == click_kind::mouse) {
        mouse_click_on(button);
        wait_until([&] { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }, 2000);
      } else {
        SendMessageW(button, BM_CLICK, 0, 0);
      }
      // The check state after each click lets tests see that a mark moves within its row.
      seen_.checked_after_click.push_back(checked_buttons(dialog));
    }
    if (script_.try_to_close) {
      SetForegroundWindow(dialog);
      // Esc is posted to the OK button, then the close box is tried. Each gets 300 ms before the
      // dialog's visibility is read.
      PostMessageW(GetDlgItem(dialog, IDC_SKIN_OK), WM_KEYDOWN, VK_ESCAPE, 0);
      PostMessageW(GetDlgItem(dialog, IDC_SKIN_OK), WM_KEYUP, VK_ESCAPE, 0);
      Sleep(300);
      seen_.open_after_escape = IsWindow(dialog) && IsWindowVisible(dialog);
      PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      Sleep(300);
      seen_.open_after_close_box = IsWindow(dialog) && IsWindowVisible(dialog);
    }
    // SendMessageW blocks until the dialog handles the click, which is what lets choose_skin
    // return.
    SendMessageW(GetDlgItem(dialog, IDC_SKIN_OK), BM_CLICK, 0, 0);
  }

  void record_placements(HWND dialog) {
    struct placed {
      int id;
      // Not a rectangle: the fields hold x, y, width and height in dialog units, so after
      // conversion right and bottom are pixel width and height.
      RECT units;
    } controls[] = {
        {IDC_SKIN_OK, {88, 117, 44, 14}},
        {IDC_TWO_LINE_WINDOW, {15, 25, 44, 10}},
        {IDC_SINGLE_LINE_WINDOW, {66, 25, 44, 10}},
        {IDC_TWO_WINDOWS, {113, 25, 36, 10}},
        {IDC_WINDOWS_STYLE_WINDOW, {155, 25, 48, 10}},
        {IDC_COOL_PORCELAIN, {15, 72, 48, 10}},
        {IDC_PINK_PORCELAIN, {84, 72, 48, 10}},
        {IDC_LITTLE_ANGEL, {150, 71, 40, 10}},
    };
    for (const placed& c : controls) {
      // Each of the four numbers is converted on its own, as the dialog is built.
      RECT expected = c.units;
      // Uses the dialog's own base units, so the expected pixels follow whichever template was
      // loaded.
      MapDialogRect(dialog, &expected);
      RECT actual;
      GetWindowRect(GetDlgItem(dialog, c.id), &actual);
      // Converts both corners from screen coordinates to the dialog's client coordinates.
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
      seen_.placements.push_back(
          {expected,
           RECT{actual.left, actual.top, actual.right - actual.left, actual.bottom - actual.top}});
    }
  }

  dialog_script script_;
  dialog_seen seen_;
  // Declared after script_ and seen_, so both are constructed before the thread starts using them.
  // Placing it earlier would start the thread on unconstructed members.
  std::thread thread_;
};

// Unpacks the named skin archive from the installation directory and returns the file's bytes, or
// empty bytes when the file is absent.
bytes skin_entry(const char* archive_name, const char* file) {
  for (const unpacked_entry& entry : unpack_all(read_bytes_or_empty(dir + archive_name)))
    if (entry.name == file) return entry.data;
  return bytes();
}

class SkinChoice : public testing::Test {
 protected:
  // A fresh installation: the whole payload unpacked into the directory once; each test
  // puts back what the tests change.
  static void SetUpTestSuite() {
    CreateDirectoryA("C:\\Program Files", nullptr);
    CreateDirectoryA(dir.c_str(), nullptr);
    // Runs once per suite, and the full unpack gives the directory a fresh installation.
    extract_archive(byte_span{payload.data(), payload.size()},
                    mutable_byte_span{work_buffer.data(), work_buffer.size()}, dir.c_str(),
                    nullptr);
  }

  // True for the five names the tests overwrite or delete; SetUp passes it to extract_archive.
  static bool changed_by_tests(const char* name) {
    for (const char* changed : {"yzfcz.txt", "setupw64.exe", cool_skin, pink_skin, angel_skin})
      if (std::strcmp(name, changed) == 0) return true;
    return false;
  }

  void SetUp() override {
    extract_archive(byte_span{payload.data(), payload.size()},
                    mutable_byte_span{work_buffer.data(), work_buffer.size()}, dir.c_str(), nullptr,
                    changed_by_tests);
    // The entry count, read little-endian from payload bytes 6 to 9; e.g. 12 00 00 00 gives 18.
    // verify_archive must report that same count before a test starts.
    const int entries = payload[6] | payload[7] << 8 | payload[8] << 16 | payload[9] << 24;
    ASSERT_EQ(entries, verify_archive(byte_span{payload.data(), payload.size()}, dir.c_str(),
                                      nullptr, 0, nullptr));
    // With no skin files present, choose_skin starts as on a first installation.
    for (const char* name : skin_files) DeleteFileA((dir + name).c_str());
    std::strcpy(state.install_dir, dir.c_str());
    state.payload = payload.data();
    state.payload_size = payload.size();
    state.work_buffer = work_buffer.data();
    state.oem_code_page = GetOEMCP();
    state.data_state = no_backup;
    state.instance = GetModuleHandleA(nullptr);
    // 9 lies outside what the dialog sets, so a test can tell whether choose_skin changed these.
    state.status_window_mode = 9;
    state.skin_choice = 9;
    // A non-zero corner gives meaning to the check that the dialog opens at its owner's corner.
    owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 123, 77, 400, 310,
                             nullptr, nullptr, state.instance, nullptr);
    ASSERT_NE(nullptr, owner_);
    state.main_window = owner_;
  }
  void TearDown() override {
    state.main_window = nullptr;
    DestroyWindow(owner_);
  }

  void expect_skin_unpacked(const char* archive_name) {
    for (const char* file : skin_files) {
      const bytes expected = skin_entry(archive_name, file);
      ASSERT_FALSE(expected.empty()) << file;
      EXPECT_EQ(expected, read_bytes_or_empty(dir + file)) << file;
    }
  }

  HWND owner_ = nullptr;
};

TEST_F(SkinChoice, SingleLineWindowAndLittleAngel) {
  box_recorder boxes;
  dialog_driver driver({{IDC_SINGLE_LINE_WINDOW, IDC_LITTLE_ANGEL}, click_kind::mouse});
  choose_skin();
  const dialog_seen& seen = driver.finish();
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(boxes.boxes().empty());
  // The dialog opens with the two-line window and the cool skin marked.
  EXPECT_EQ((std::vector<int>{IDC_TWO_LINE_WINDOW, IDC_COOL_PORCELAIN}), seen.checked_at_start);
  ASSERT_EQ(2u, seen.checked_after_click.size());
  EXPECT_EQ((std::vector<int>{IDC_SINGLE_LINE_WINDOW, IDC_COOL_PORCELAIN}),
            seen.checked_after_click[0]);
  EXPECT_EQ((std::vector<int>{IDC_SINGLE_LINE_WINDOW, IDC_LITTLE_ANGEL}),
            seen.checked_after_click[1]);
  // The single-line window gives mode 2 and the angel skin gives 3.
  EXPECT_EQ(2, state.status_window_mode);
  EXPECT_EQ(3, state.skin_choice);
  expect_skin_unpacked(angel_skin);
}

TEST_F(SkinChoice, EveryMarkOfEachRow) {
  struct row_case {
    std::vector<int> clicks;
    int mode, skin;
    // With no clicks the defaults give mode 1 and skin 1. Otherwise the last click in each row
    // decides, e.g. Windows-style, angel, then cool gives 4 and 1.
    const char* archive;
  } cases[] = {
      {{}, 1, 1, cool_skin},
      {{IDC_TWO_WINDOWS, IDC_PINK_PORCELAIN}, 3, 2, pink_skin},
      {{IDC_WINDOWS_STYLE_WINDOW, IDC_LITTLE_ANGEL, IDC_COOL_PORCELAIN}, 4, 1, cool_skin},
      {{IDC_PINK_PORCELAIN, IDC_TWO_WINDOWS, IDC_TWO_LINE_WINDOW}, 1, 2, pink_skin},
  };
  for (const row_case& c : cases) {
    // mode*10+skin labels each case, e.g. 32.
    SCOPED_TRACE(c.mode * 10 + c.skin);
    // The loop runs choose_skin repeatedly, so each case must start without skin files.
    for (const char* name : skin_files) DeleteFileA((dir + name).c_str());
    box_recorder boxes;
    dialog_driver driver({c.clicks});
    choose_skin();
    const dialog_seen& seen = driver.finish();
    ASSERT_TRUE(seen.shown);
    for (const std::vector<int>& checked : seen.checked_after_click)
      EXPECT_EQ(2u, checked.size()) << "one mark in each row";
    EXPECT_EQ(c.mode, state.status_window_mode);
    EXPECT_EQ(c.skin, state.skin_choice);
    EXPECT_TRUE(boxes.boxes().empty());
    expect_skin_unpacked(c.archive);
  }
}

TEST_F(SkinChoice, OnlyOkClosesTheDialog) {
  dialog_driver driver({{IDC_SINGLE_LINE_WINDOW}, click_kind::message, true});
  choose_skin();
  const dialog_seen& seen = driver.finish();
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(seen.open_after_escape);
  EXPECT_TRUE(seen.open_after_close_box);
  EXPECT_EQ(2, state.status_window_mode);
  // The untouched skin row keeps its default, 1.
  EXPECT_EQ(1, state.skin_choice);
}

// The template of the system's code page, at the owner's corner, laid out as designed.
TEST_F(SkinChoice, TemplateOfTheCodePageAtTheWindowsCorner) {
  dialog_driver driver({});
  choose_skin();
  const dialog_seen& seen = driver.finish();
  ASSERT_TRUE(seen.shown) << "no dialog captioned for code page " << GetOEMCP();
  EXPECT_EQ(traditional() ? L"確定" : L"确定", seen.ok_text);
  // The dialog's top-left corner must equal its owner's.
  EXPECT_EQ(seen.owner.left, seen.window.left);
  EXPECT_EQ(seen.owner.top, seen.window.top);
  ASSERT_EQ(8u, seen.placements.size());
  for (const auto& [expected, actual] : seen.placements) {
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right) << "width";
    EXPECT_EQ(expected.bottom, actual.bottom) << "height";
  }
}

TEST_F(SkinChoice, KeptDataWithAllSkinFilesShowsNoDialog) {
  // All eight present, together with kept data, should skip the dialog.
  for (const char* name : skin_files) ASSERT_TRUE(write_bytes(dir + name, bytes(30, 'u')));
  state.data_state = keep_old_data;
  {
    dialog_driver driver({}, 1500);
    choose_skin();
    EXPECT_FALSE(driver.finish().shown);
  }
  // Still the sentinels, since nothing was chosen.
  EXPECT_EQ(9, state.status_window_mode);
  EXPECT_EQ(9, state.skin_choice);
  EXPECT_EQ(bytes(30, 'u'), read_bytes_or_empty(dir + "yzbmpsx4.bmp")) << "the user's skin stays";

  // One file missing: the dialog as usual.
  ASSERT_TRUE(DeleteFileA((dir + "yzbmpsx7.bmp").c_str()));
  dialog_driver driver({});
  choose_skin();
  EXPECT_TRUE(driver.finish().shown);
  expect_skin_unpacked(cool_skin);
}

TEST_F(SkinChoice, DamagedPayloadFilesAreReported) {
  // Outside the exclusion list: reported; inside it (changed by the installation): not.
  ASSERT_TRUE(write_bytes(dir + "yzfcz.txt", bytes(10, 'x')));
  ASSERT_TRUE(write_bytes(dir + "setupw64.exe", bytes(10, 'x')));
  box_recorder boxes;
  dialog_driver driver({});
  choose_skin();
  EXPECT_TRUE(driver.finish().shown) << "the check does not stop the installation";
  ASSERT_EQ(1u, boxes.boxes().size());
  // The damaged name is followed by four dots, then the shortfall line, a blank line and the
  // sentence. setupw64.exe does not appear.
  const std::string k1 =
      std::string("yzfcz.txt....") + shortfall_line + "\r\n\r\n" + payload_damaged_sentence;
  EXPECT_EQ(as_ansi_box_text(k1), boxes.boxes()[0].text);
  EXPECT_EQ(as_ansi_box_text("智能映舟"), boxes.boxes()[0].caption);
}

TEST_F(SkinChoice, MissingSkinArchiveRepeatsThePayloadReport) {
  ASSERT_TRUE(write_bytes(dir + "yzfcz.txt", bytes(10, 'x')));
  ASSERT_TRUE(DeleteFileA((dir + cool_skin).c_str()));
  box_recorder boxes;
  dialog_driver driver({});
  choose_skin();
  driver.finish();
  // The payload check misses the skin archive too.
  const std::string k1_now = std::string("yzfcz.txt....") + cool_skin + "...." + shortfall_line +
                             "\r\n\r\n" + payload_damaged_sentence;
  // The payload report comes first, then the same text with the skin sentence appended.
  ASSERT_EQ(2u, boxes.boxes().size());
  EXPECT_EQ(as_ansi_box_text(k1_now), boxes.boxes()[0].text);
  EXPECT_EQ(as_ansi_box_text(k1_now + skin_damaged_sentence), boxes.boxes()[1].text);
  // With its archive gone, no skin file is written.
  for (const char* name : skin_files) EXPECT_FALSE(is_file(dir + name)) << name;
}

TEST_F(SkinChoice, DamagedSkinArchiveIsReported) {
  // The third picture's stream spoilt: it does not unpack, and the check finds it missing.
  bytes archive = read_bytes_or_empty(dir + pink_skin);
  ASSERT_GT(archive.size(), 200u);
  const std::vector<unpacked_entry> entries = unpack_all(archive);
  ASSERT_EQ(8u, entries.size());
  // Entries start at byte 10. Each has a 20-byte header whose bytes 16 to 19 hold the
  // little-endian stream length, so three steps reach the fourth entry. That entry's name starts 2
  // bytes into its header.
  size_t at = 10;
  for (int i = 0; i < 3; ++i)
    at += 20 + (archive[at + 16] | archive[at + 17] << 8 | archive[at + 18] << 16 |
                archive[at + 19] << 24);
  ASSERT_EQ(std::string("yzbmpsx3.bmp"), std::string(reinterpret_cast<char*>(&archive[at + 2])));
  // Flipping the first two stream bytes keeps the size but stops this entry from unpacking.
  archive[at + 20] ^= 0xFF;
  archive[at + 21] ^= 0xFF;
  ASSERT_TRUE(write_bytes(dir + pink_skin, archive));

  box_recorder boxes;
  dialog_driver driver({{IDC_PINK_PORCELAIN}});
  choose_skin();
  ASSERT_TRUE(driver.finish().shown);
  // The payload check sees the changed archive first.
  ASSERT_EQ(3u, boxes.boxes().size());
  EXPECT_EQ(as_ansi_box_text(std::string(pink_skin) + "...." + shortfall_line + "\r\n\r\n" +
                             payload_damaged_sentence),
            boxes.boxes()[0].text);
  EXPECT_EQ(as_ansi_box_text("没有成功解压复制yzbmpsx3.bmp文件！请重新下载安装。"),
            boxes.boxes()[1].text);
  EXPECT_EQ(as_ansi_box_text(std::string("yzbmpsx3.bmp....") + shortfall_line + "\r\n\r\n" +
                             skin_damaged_sentence),
            boxes.boxes()[2].text);
  EXPECT_FALSE(is_file(dir + "yzbmpsx3.bmp"));
  // Unpacking goes on past the damaged entry.
  EXPECT_TRUE(is_file(dir + "yzbmpsx4.bmp"));
}

TEST_F(SkinChoice, SkinsPresentWantsAllEight) {
  // SetUp deleted the skin files, so none are present yet.
  EXPECT_EQ(0, skins_present());
  for (const char* name : skin_files) ASSERT_TRUE(write_bytes(dir + name, bytes(1, 's')));
  EXPECT_EQ(1, skins_present());
  ASSERT_TRUE(DeleteFileA((dir + "yzbmp8.yzh").c_str()));
  // One missing file is enough for 0.
  EXPECT_EQ(0, skins_present());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest removes its own flags first, so exactly one argument, the payload path, must
  // remain. If it is missing or unreadable, the program exits with 2.
  if (argc != 2 || !read_bytes(argv[1], &payload)) {
    std::fprintf(stderr, "usage: deploy_skin_test PAYLOAD\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
