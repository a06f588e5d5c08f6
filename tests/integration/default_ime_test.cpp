// The default-IME checks against the real registry and boxes, on 32-bit and 64-bit
// systems, and the switch to the product's layout on the done page.
#include "integration/default_ime.h"

#include <imm.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/installer_state.h"
#include "integration/product_layout.h"
#include "tests/harness/message_boxes.h"
#include "tests/integration/preload_fixture.h"
#include "tests/integration/registry_fixture.h"
#include "tests/integration/test_system.h"

namespace {

// The caption that expect_box requires of every box.
const std::wstring caption = L"智能映舟安装";
const std::wstring only_input_method =
    L"　　你以前安装的智能映舟为系统默认输入法，并且是系统安装的唯一输入法，请通过微软的输入法管理器增加英文输入法，"
    L"并将智能映舟输入法设置为系统非默认输入法后，重新启动机器才能安装新版本的智能映舟！";
const std::wstring default_input_method =
    L"　　你以前安装的智能映舟为系统默认输入法，请设置为系统非默认输入法后，重新启动机器才能安装新版本的智能映舟！";
const std::wstring question = L"是否设置智能映舟为系统非默认输入法？";
const std::wstring restart = L"请重新启动机器后安装智能映舟！";
const std::wstring wubi_default =
    L"　　你以前安装的映舟五笔为系统默认输入法，请通过微软的输入法管理器将映舟五笔输入法设置为系统非默认输入法后，"
    L"重新启动机器才能安装新版本的映舟五笔！";

// yes_no chooses between an MB_OK box and an MB_YESNO one: OK alone, or Yes and No without OK.
// Cancel is never expected.
void expect_box(const seen_box& box, const std::wstring& text, bool yes_no) {
  EXPECT_EQ(text, box.text);
  EXPECT_EQ(caption, box.caption);
  EXPECT_EQ(!yes_no, box.has_ok);
  EXPECT_EQ(yes_no, box.has_yes);
  EXPECT_EQ(yes_no, box.has_no);
  EXPECT_FALSE(box.has_cancel);
}

// 64-bit Windows is Windows 6 or later with a WOW64 folder; on 5.x the setup asks.
bool asks() { return !(expected_system().sixty_four_bit && expected_system().version != "5.2"); }

// Each test starts from the preload fixture plus three layout entries: the US one, another, and
// the product's under gbk_product_text().
class DefaultIme : public preload_fixture {
 protected:
  void SetUp() override {
    preload_fixture::SetUp();
    put_layout("00000409", L"US");
    put_layout("e0020804", L"其他");
    put_layout(product_id, gbk_product_text());
  }
};

// With the product alone in the user's list, the test expects 0, a single OK box and the list
// unchanged.
TEST_F(DefaultIme, ProductIsTheOnlyEntry) {
  reg::put_nt_list(HKEY_CURRENT_USER, user_preload, {product_id});
  box_recorder recorder;

  EXPECT_EQ(0, check_default_ime());

  ASSERT_EQ(1u, recorder.boxes().size());
  expect_box(recorder.boxes()[0], only_input_method, false);
  EXPECT_EQ((std::vector<std::string>{product_id}), reg::get_nt_list(HKEY_CURRENT_USER, user_preload));
}

// Three answers cover the asking path; when asks() is false only the first is used. When asked,
// {product, 409, e002} becomes {409, product, e002}, the first two places swapped.
TEST_F(DefaultIme, ProductIsDefaultAndTheUserAgrees) {
  reg::put_nt_list(HKEY_CURRENT_USER, user_preload, {product_id, "00000409", "e0020804"});
  reg::put_nt_list(HKEY_USERS, default_profile, {"d1", "d2", "d3"});
  box_recorder recorder({IDOK, IDYES, IDOK});

  EXPECT_EQ(0, check_default_ime());

  if (asks()) {
    ASSERT_EQ(3u, recorder.boxes().size());
    expect_box(recorder.boxes()[0], default_input_method, false);
    expect_box(recorder.boxes()[1], question, true);
    expect_box(recorder.boxes()[2], restart, false);
    EXPECT_EQ((std::vector<std::string>{"00000409", product_id, "e0020804"}),
              reg::get_nt_list(HKEY_CURRENT_USER, user_preload));
    // The default profile gets the current user's first two places.
    EXPECT_EQ((std::vector<std::string>{"00000409", product_id, "d3"}), reg::get_nt_list(HKEY_USERS, default_profile));
    // Places 1 and 2 are the rewritten ones, so each must be stored as plain text in both hives.
    for (int place : {1, 2}) {
      EXPECT_TRUE(place_stored_as_text(windows_family::nt, place));
      EXPECT_TRUE(reg::nt_place_stored_as_text(HKEY_USERS, default_profile, place));
    }
  } else {
    ASSERT_EQ(1u, recorder.boxes().size());
    expect_box(recorder.boxes()[0], default_input_method, false);
    EXPECT_EQ((std::vector<std::string>{product_id, "00000409", "e0020804"}),
              reg::get_nt_list(HKEY_CURRENT_USER, user_preload));
    EXPECT_EQ((std::vector<std::string>{"d1", "d2", "d3"}), reg::get_nt_list(HKEY_USERS, default_profile));
  }
}

// Declining leaves both lists as they were, whether or not the question is asked.
TEST_F(DefaultIme, ProductIsDefaultAndTheUserDeclines) {
  reg::put_nt_list(HKEY_CURRENT_USER, user_preload, {product_id, "00000409"});
  reg::put_nt_list(HKEY_USERS, default_profile, {"d1", "d2"});
  box_recorder recorder({IDOK, IDNO});

  EXPECT_EQ(0, check_default_ime());

  ASSERT_EQ(asks() ? 2u : 1u, recorder.boxes().size());
  expect_box(recorder.boxes()[0], default_input_method, false);
  if (asks()) {
    expect_box(recorder.boxes()[1], question, true);
  }
  EXPECT_EQ((std::vector<std::string>{product_id, "00000409"}), reg::get_nt_list(HKEY_CURRENT_USER, user_preload));
  EXPECT_EQ((std::vector<std::string>{"d1", "d2"}), reg::get_nt_list(HKEY_USERS, default_profile));
}

// The product at place 2, not first: no box, the check passes with 1, and the state records the
// place.
TEST_F(DefaultIme, ProductElsewhereInTheListLetsTheInstallationGoOn) {
  reg::put_nt_list(HKEY_CURRENT_USER, user_preload, {"00000409", product_id});
  box_recorder recorder;

  // Wine's own layout, the active one here, is not the product's.
  EXPECT_EQ(1, check_default_ime());

  EXPECT_TRUE(recorder.boxes().empty());
  EXPECT_EQ(4, state.product_found);
  EXPECT_EQ(2, state.product_position);
}

// With no preload list at all, the check passes with 1 and shows no box.
TEST_F(DefaultIme, NoListAtAll) {
  box_recorder recorder;
  EXPECT_EQ(1, check_default_ime());
  EXPECT_TRUE(recorder.boxes().empty());
}

// Wine describes every layout as its own IME, so the product's layout being the active
// one is given to the check rather than made.
TEST_F(DefaultIme, ActiveProductLayoutRefusesWithTheWubiMessage) {
  reg::put_nt_list(HKEY_CURRENT_USER, user_preload, {"00000409"});
  box_recorder recorder;

  // Nothing in the list is the product's, yet the last argument set to true brings the refusal
  // with the wubi text.
  EXPECT_EQ(0, check_default_ime_for(windows_family::nt, false, true));

  ASSERT_EQ(1u, recorder.boxes().size());
  expect_box(recorder.boxes()[0], wubi_default, false);
}

// Both conditions hold; the box expected is the only-input-method one, so the list is judged
// first.
TEST_F(DefaultIme, DefaultProductIsReportedBeforeTheActiveLayout) {
  reg::put_nt_list(HKEY_CURRENT_USER, user_preload, {product_id});
  box_recorder recorder;

  EXPECT_EQ(0, check_default_ime_for(windows_family::nt, true, true));

  ASSERT_EQ(1u, recorder.boxes().size());
  expect_box(recorder.boxes()[0], only_input_method, false);
}

// A 9x-style list: the first two places swap after Yes, and the default profile is never created.
TEST_F(DefaultIme, NinexListSwappedWhenTheUserAgrees) {
  reg::put_9x_list(HKEY_CURRENT_USER, user_preload, {"E0010804", "00000409", "E0020804"});
  box_recorder recorder({IDOK, IDYES, IDOK});

  EXPECT_EQ(0, check_default_ime_for(windows_family::win9x, false, false));

  ASSERT_EQ(3u, recorder.boxes().size());
  expect_box(recorder.boxes()[1], question, true);
  EXPECT_EQ((std::vector<std::string>{"00000409", "E0010804", "E0020804"}),
            reg::get_9x_list(HKEY_CURRENT_USER, user_preload));
  EXPECT_TRUE(place_stored_as_text(windows_family::win9x, 1));
  EXPECT_TRUE(place_stored_as_text(windows_family::win9x, 2));
  EXPECT_FALSE(reg::exists(HKEY_USERS, default_profile));
}

// Answers for three boxes are queued, yet only the first box appears and the list stays as it was.
TEST_F(DefaultIme, SixtyFourBitSystemIsNotAsked) {
  reg::put_nt_list(HKEY_CURRENT_USER, user_preload, {product_id, "00000409"});
  box_recorder recorder({IDOK, IDYES, IDOK});

  EXPECT_EQ(0, check_default_ime_for(windows_family::nt, true, false));

  ASSERT_EQ(1u, recorder.boxes().size());
  expect_box(recorder.boxes()[0], default_input_method, false);
  EXPECT_EQ((std::vector<std::string>{product_id, "00000409"}), reg::get_nt_list(HKEY_CURRENT_USER, user_preload));
}

struct description_case {
  const char* name;
  std::string bytes;
  bool product;
};

class Descriptions : public testing::TestWithParam<description_case> {};

// The bytes go into a zeroed 64-byte buffer, so each case ends in a nul. The full name matches,
// with or without the version after it; one character short does not.
TEST_P(Descriptions, NameTheProductByItsFirst16GbkBytes) {
  char buffer[64] = {};
  std::memcpy(buffer, GetParam().bytes.data(), GetParam().bytes.size());
  EXPECT_EQ(GetParam().product, names_product_layout(buffer));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Descriptions,
    testing::Values(description_case{"LayoutText", "智能映舟输入平台  7.9", true},
                    description_case{"NameAlone", "智能映舟输入平台", true},
                    description_case{"NameCutShort", "智能映舟输入平", false},
                    // 智能映舟輸入平台 in Big5 (iconv -t BIG5)
                    description_case{"Big5Name", "\xB4\xBC\xAF\xE0\xAC\x4D\xA6\xE0\xBF\xE9\xA4\x4A\xA5\xAD\xA5\x78", false},
                    description_case{"WineIme", "Wine XIM", false},
                    description_case{"LayoutName", "E0010804", false}),
    [](const testing::TestParamInfo<description_case>& info) { return std::string(info.param.name); });

// Layout handles that stand for loaded layouts; the describer is the IMM's stand-in here.
const HKL english = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409));
// Numbers that stand for layout handles; describe compares only their values, so nothing needs to
// be loaded.
const HKL undescribed = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0xE0030804));
const HKL product_first = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0xE0010804));
const HKL product_second = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0xE0020804));

// Used in place of ImmGetDescriptionA: the english handle is described as "US", every other one
// with the product's text.
UINT WINAPI describe(HKL layout, LPSTR buffer, UINT size) {
  const char* text = layout == english ? "US" : "智能映舟输入平台  7.9";
  std::strncpy(buffer, text, size);
  // A layout without a description: the buffer holds the product's name, the call fails.
  return layout == undescribed ? 0 : static_cast<UINT>(std::strlen(buffer));
}

// Over all four, the first product layout that is described is product_first. undescribed is
// skipped although its buffer holds the name, so the first two give nullptr, as does an empty
// list.
TEST(LoadedLayouts, FirstDescribedProductLayoutIsFound) {
  const HKL loaded[] = {english, undescribed, product_first, product_second};
  EXPECT_EQ(product_first, find_product_layout(loaded, 4, describe));
  EXPECT_EQ(nullptr, find_product_layout(loaded, 2, describe));
  EXPECT_EQ(nullptr, find_product_layout(loaded, 0, describe));
}

// Wine's real layouts, described through the real IMM call, must not match.
TEST(LoadedLayouts, WinesLayoutsAreNotTheProducts) {
  HKL loaded[50];
  const int count = GetKeyboardLayoutList(50, loaded);
  ASSERT_GT(count, 0);
  EXPECT_EQ(nullptr, find_product_layout(loaded, count, ImmGetDescriptionA));
}

// The buffer is filled with 'x' and holds no nul, so a length under 51 shows the function wrote a
// terminator.
TEST(ActiveLayout, DescriptionOrNameAlwaysTerminated) {
  char buffer[51];
  std::memset(buffer, 'x', sizeof buffer);
  read_active_layout_description(buffer, sizeof buffer);
  EXPECT_LT(std::strlen(buffer), sizeof buffer);
  EXPECT_GT(std::strlen(buffer), 0u);
  EXPECT_FALSE(names_product_layout(buffer));
}

// What activate_installed_layout asks of Windows, seen in place of ActivateKeyboardLayout:
// Wine refuses KLF_SETFORPROCESS and would show no switch to look at.
struct activation_call {
  HKL layout;
  UINT flags;
};
// Cleared in each SetUp and filled by record_activation.
std::vector<activation_call> activations;

HKL WINAPI record_activation(HKL layout, UINT flags) {
  activations.push_back({layout, flags});
  // Gives the current layout back as the previous one, which is what the real call returns.
  return GetKeyboardLayout(0);
}

// A layout of the user's language other than the active one: Wine switches the thread to
// such a layout when asked without KLF_SETFORPROCESS.
HKL inactive_layout() {
  // Keeps the low 16 bits, the language, of the active layout and replaces the upper bits, so the
  // handle differs from the active one while keeping its language.
  const ULONG_PTR language = reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(0)) & 0xFFFF;
  return reinterpret_cast<HKL>(language | 0xE0F00000);
}

// product_activator is initialised when the fixture is built, before SetUp swaps in the recorder,
// so TearDown can put the original back.
class Activation : public testing::Test {
 protected:
  void SetUp() override {
    reset_installer_state();
    activations.clear();
    activate_keyboard_layout = record_activation;
  }
  void TearDown() override { activate_keyboard_layout = product_activator; }

  const layout_activator product_activator = activate_keyboard_layout;
};

// Page 6 is before the done pages, so even a known layout leads to no call.
TEST_F(Activation, NothingBeforeTheDonePages) {
  state.page = 6;
  state.installed_hkl = inactive_layout();
  EXPECT_FALSE(activate_installed_layout());
  EXPECT_TRUE(activations.empty());
}

// Page 8 with no known layout: installed_hkl stays null after each call and nothing is activated,
// so a later call searches again.
TEST_F(Activation, ProductLayoutNotLoadedIsSearchedAgainNextTime) {
  state.page = 8;
  EXPECT_FALSE(activate_installed_layout());
  EXPECT_EQ(nullptr, state.installed_hkl);
  EXPECT_FALSE(activate_installed_layout());
  EXPECT_EQ(nullptr, state.installed_hkl);
  EXPECT_TRUE(activations.empty());
}

// Each of pages 7, 8 and 9 makes exactly one call, process-wide, and keeps installed_hkl.
TEST_F(Activation, KnownLayoutIsActivatedForTheProcessOnTheDonePages) {
  const HKL installed = inactive_layout();
  ASSERT_NE(GetKeyboardLayout(0), installed);
  for (int page : {7, 8, 9}) {
    SCOPED_TRACE(page);
    activations.clear();
    state.page = page;
    state.installed_hkl = installed;
    EXPECT_TRUE(activate_installed_layout());
    EXPECT_EQ(installed, state.installed_hkl);
    ASSERT_EQ(1u, activations.size());
    EXPECT_EQ(installed, activations[0].layout);
    EXPECT_EQ(static_cast<UINT>(KLF_SETFORPROCESS), activations[0].flags);
  }
}

// The product's own call reaches Wine, which answers KLF_SETFORPROCESS with
// ERROR_CALL_NOT_IMPLEMENTED and keeps the thread's layout; without the flag it would have
// switched the thread to the layout.
TEST_F(Activation, WineRefusesTheProcessWideActivation) {
  // The real activator is put back for this test only; TearDown restores it anyway.
  activate_keyboard_layout = product_activator;
  const HKL before = GetKeyboardLayout(0);
  state.page = 7;
  state.installed_hkl = inactive_layout();

  // Cleared first so that the error read after the call comes from it.
  SetLastError(ERROR_SUCCESS);
  const bool asked = activate_installed_layout();
  const DWORD error = GetLastError();
  const HKL after = GetKeyboardLayout(0);
  // Later tests expect Wine's layout, whatever happened here.
  if (after != before) ActivateKeyboardLayout(before, 0);

  EXPECT_TRUE(asked);
  EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), error);
  EXPECT_EQ(before, after);
}

}  // namespace
