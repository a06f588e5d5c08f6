// setup.exe started without arguments, as nearly every user meets it, clicked through
// page by page with the real mouse and keyboard: the splash page, the web address typed
// on the website page, the path page, the skin dialog, the boxes, the done page on 64-bit
// Windows; then what landed on disk.
//   ui_e2e_test MAJOR.MINOR BITS
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "tests/harness/setup_session.h"
#include "tests/setup/install_check.h"
#include "tests/setup/setup_test_support.h"

namespace {

const POINT ok_button = {90, 257};
const POINT cancel_button = {310, 257};
const POINT website_field_point = {240, 205};
const std::wstring address = L"http://www.yz.gov.cn/";
const char exclusions[] =
    "ying320.ime ying321.ime ying640.ime ying641.ime yzszsj43.yzh setupw64.exe yingcyzk.bak "
    "vivadidu.exe yinglum6.exe ";

bool traditional() { return GetOEMCP() == 950; }

// A box's text and caption exactly, and an OK button alone.
void expect_ok_box(const seen_box& box, const std::wstring& text, const std::wstring& caption) {
  EXPECT_EQ(text, box.text);
  EXPECT_EQ(caption, box.caption);
  EXPECT_TRUE(box.has_ok);
  EXPECT_FALSE(box.has_cancel || box.has_yes || box.has_no);
}
bool done_page_expected() { return wow64_expected(); }

std::wstring skin_dialog_caption() {
  return traditional() ? L"智能映舟皮膚及窗口模式選擇" : L"智能映舟皮肤及窗口模式选择";
}

void start_clean() {
  remove_tree("C:\\Program Files\\yingzu");
  DeleteFileA(windows_path_file().c_str());
  DeleteFileA("C:\\yingzu\\yingpath.yzh");
}

// The user's own files of an earlier installation, which the path file names.
const std::string users_phrases = "我的短语 1\r\n我的短语 2\r\n";
const std::string users_settings(200, '\x07');
void make_earlier_installation() {
  start_clean();
  const std::string dir = installed_dir;
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  ASSERT_TRUE(write_file(windows_path_file(), dir));
  ASSERT_TRUE(write_file(dir + "yingdwdw.txt", users_phrases));
  ASSERT_TRUE(write_file(dir + "yzszsj43.yzh", users_settings));
  ASSERT_TRUE(write_file(dir + "userck.txt", ""));
}

// From the splash page to the path page, typing the address on the way.
void to_path_page(setup_session& s) {
  ASSERT_NE(nullptr, s.window());
  s.click(ok_button);
  ASSERT_TRUE(
      s.wait([](setup_session& t) { return IsWindowVisible(t.website_field()) != 0; }, 5000))
      << "the website page";
  s.click(website_field_point);
  s.type(address);
  s.click(ok_button);
  ASSERT_TRUE(s.wait([](setup_session& t) { return t.website_field() == nullptr; }, 5000))
      << "the website field goes with its page";
}

// On to the path page and OK: the question whether to keep the earlier data.
void to_the_question(setup_session& s, HWND* box, seen_box* seen) {
  to_path_page(s);
  s.click(ok_button);
  ASSERT_TRUE(s.next_box(box, seen)) << "the question";
  EXPECT_EQ(L"检测到安装目录下有智能映舟以前的词组等数据文件，是否保留？", seen->text);
  EXPECT_TRUE(seen->has_yes && seen->has_no);
}

// The skin dialog: "单行窗口" and "小天使", then OK.
void choose_single_line_and_angel(setup_session& s) {
  HWND dialog = s.dialog(skin_dialog_caption());
  ASSERT_NE(nullptr, dialog) << "the skin dialog";
  s.click_control(GetDlgItem(dialog, 102));
  s.click_control(GetDlgItem(dialog, 112));
  s.click_control(GetDlgItem(dialog, 105));
}

// On 64-bit Windows the done page comes after the timer; OK twice leaves it.
void leave_done_page(setup_session& s) {
  if (!done_page_expected()) return;
  ASSERT_TRUE(
      s.wait([](setup_session& t) { return IsWindowVisible(t.tryout_field()) != 0; }, 15000))
      << "the done page";
  EXPECT_EQ(s.tryout_field(), s.focus()) << "the try-out field has the keyboard focus";
  EXPECT_EQ(0, GetWindowTextLengthA(s.tryout_field()));
  s.click(ok_button);
  EXPECT_TRUE(IsWindow(s.window())) << "the first OK only confirms";
  s.click(ok_button);
}

void answer_completion(setup_session& s,
                       const wchar_t* text = L"安装完毕，如不能使用，请重新启动计算机！") {
  HWND box = nullptr;
  seen_box seen;
  ASSERT_TRUE(s.next_box(&box, &seen)) << "the completion message";
  expect_ok_box(seen, text, L"智能映舟");
  answer_box(box, IDOK);
}

void expect_ended_well(setup_session& s) {
  DWORD exit_code = 99;
  ASSERT_TRUE(s.exited(&exit_code));
  EXPECT_EQ(0u, exit_code);
  if (wow64_expected()) {
    ASSERT_EQ(1u, s.companion_boxes.size());
    EXPECT_EQ(companion_success_text, s.companion_boxes[0].text);
  } else {
    EXPECT_TRUE(s.companion_boxes.empty());
  }
}

std::string payload_skin_file(const char* name) {
  // The skin archive as installed, unpacked with the project's reader into a scratch dir.
  const std::string skin = read_file(std::string(installed_dir) + "小天使.yzz");
  std::vector<unsigned char> work(2097152);
  const size_t n = extract_entry_length(
      byte_span{reinterpret_cast<const unsigned char*>(skin.data()), skin.size()}, name,
      mutable_byte_span{work.data(), work.size()});
  return std::string(reinterpret_cast<const char*>(work.data()) + 100, n);
}

void expect_first_settings() {
  const std::string dir = installed_dir;
  const std::string record = read_file(dir + "yzszsj43.yzh");
  ASSERT_EQ(200u, record.size());
  EXPECT_EQ(1, record[0]) << "the single-line window";
  EXPECT_EQ(0, record[21]);
  EXPECT_EQ(0, record[36]) << "the Pinyin edition";
  EXPECT_EQ(10, record[80]);
  if (traditional()) {
    EXPECT_EQ(1, record[15]) << "the traditional-Chinese system";
  }
  EXPECT_EQ(std::string("YZWBPYBZ=1", 11), read_file(dir + "wbpybz.yzh"));
  const std::string net = read_file(dir + "yznetsj.dat");
  EXPECT_NE(std::string::npos, net.find("\r\nYZNETURL2=http://www.yz.gov.cn/\r\n")) << net;
  const std::string stamp = read_file(dir + "install.yzh");
  EXPECT_FALSE(stamp.empty());
  EXPECT_EQ(std::string::npos, stamp.find_first_not_of("-0123456789")) << stamp;
  // The little angel's pieces.
  EXPECT_EQ(payload_skin_file("yzbmpsx1.bmp"), read_file(dir + "yzbmpsx1.bmp"));
  EXPECT_EQ(payload_skin_file("yzbmp8.yzh"), read_file(dir + "yzbmp8.yzh"));
}

}  // namespace

TEST(InteractiveInstallation, FirstInstallationThroughTheWindow) {
  start_clean();
  setup_session s;
  ASSERT_TRUE(s.started());
  to_path_page(s);
  s.click(ok_button);
  choose_single_line_and_angel(s);
  leave_done_page(s);
  answer_completion(s);
  expect_ended_well(s);

  const std::string payload = test_payload();
  std::string report;
  EXPECT_EQ(static_cast<int>(archive_entry_count(payload)),
            verify_installed(payload, exclusions, &report))
      << report;
  expect_first_settings();
  EXPECT_FALSE(file_exists(std::string(installed_dir) + "yingback.yzz"));
  EXPECT_EQ(installed_dir, read_file(windows_path_file()));
}

// An earlier installation with the user's own phrases: Yes keeps them (and says how many
// came back), No leaves the fresh files of the payload.
TEST(InteractiveInstallation, UpgradeAsksToKeepTheUsersFiles) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    make_earlier_installation();
    const std::string dir = installed_dir;
    setup_session s;
    HWND box = nullptr;
    seen_box seen;
    to_the_question(s, &box, &seen);
    answer_box(box, answer);
    choose_single_line_and_angel(s);
    if (answer == IDYES) {
      ASSERT_TRUE(s.next_box(&box, &seen)) << "the restore's message";
      // yzszsj43 as .bak and .yzh, the phrases, the empty list.
      expect_ok_box(seen, L"成功恢复了4个原有数据文件！", L"智能映舟");
      answer_box(box, IDOK);
    }
    leave_done_page(s);
    answer_completion(s);
    expect_ended_well(s);

    const std::string payload = test_payload();
    std::vector<unsigned char> work(2097152);
    const size_t n = extract_entry_length(
        byte_span{reinterpret_cast<const unsigned char*>(payload.data()), payload.size()},
        "yingdwdw.txt", mutable_byte_span{work.data(), work.size()});
    const std::string fresh(reinterpret_cast<const char*>(work.data()) + 100, n);
    if (answer == IDYES) {
      EXPECT_EQ(users_phrases, read_file(dir + "yingdwdw.txt"));
      EXPECT_EQ(users_settings, read_file(dir + "yzszsj43.yzh")) << "the old record comes back";
      EXPECT_TRUE(file_exists(dir + "userck.txt"));
    } else {
      EXPECT_EQ(fresh, read_file(dir + "yingdwdw.txt"));
      EXPECT_EQ(1, read_file(dir + "yzszsj43.yzh")[0]) << "the record of this installation";
    }
  }
}

// Cancel and the close box while the skin dialog is open: the dialog disables the window,
// so neither does anything, and the installation goes on to its end as usual.
TEST(InteractiveInstallation, CancelAndTheCloseBoxDoNothingDuringTheSkinDialog) {
  start_clean();
  setup_session s;
  to_path_page(s);
  s.click(ok_button);
  HWND dialog = s.dialog(skin_dialog_caption());
  ASSERT_NE(nullptr, dialog);
  s.move_aside(dialog);
  s.click(cancel_button);
  EXPECT_TRUE(s.click_close_box());
  EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays";
  EXPECT_TRUE(IsWindowVisible(s.window()));
  s.click_control(GetDlgItem(dialog, 105));
  leave_done_page(s);
  answer_completion(s);
  expect_ended_well(s);
  const std::string record = read_file(std::string(installed_dir) + "yzszsj43.yzh");
  ASSERT_EQ(200u, record.size());
  EXPECT_EQ(0, record[0]) << "the dialog's first choice, the two-line window";
}

// Cancel and the close box while an ownerless box of the sequence is open: the window is
// enabled and takes them, but closes only once the installation has returned, whole.
TEST(InteractiveInstallation, ClosingDuringABoxOfTheSequenceWaitsForIt) {
  for (bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "Cancel");
    make_earlier_installation();
    const std::string dir = installed_dir;
    setup_session s;
    HWND box = nullptr;
    seen_box seen;
    to_the_question(s, &box, &seen);
    s.move_aside(box);
    if (close_box)
      EXPECT_TRUE(s.click_close_box());
    else
      s.click(cancel_button);
    EXPECT_TRUE(IsWindowVisible(s.window())) << "the window waits for the installation";
    EXPECT_TRUE(IsWindowVisible(box));
    answer_box(box, IDYES);
    choose_single_line_and_angel(s);
    ASSERT_TRUE(s.next_box(&box, &seen)) << "the restore's message";
    EXPECT_EQ(L"成功恢复了4个原有数据文件！", seen.text);
    answer_box(box, IDOK);
    // Then the window closes: no done page, no completion message.
    expect_ended_well(s);
    EXPECT_EQ(users_phrases, read_file(dir + "yingdwdw.txt"));
    EXPECT_TRUE(file_exists(dir + "install.yzh"));
  }
}
