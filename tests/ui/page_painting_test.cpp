// The page painters on a 400 x 310 memory bitmap (the whole page, also the rows the
// window's client area cuts off), pixels read back with GetPixel.
//   ui_painting_test PAYLOAD
// The tests of where texts end (Faces) need the faces of a Chinese Windows that the
// harness's prefix has: AR PL SungtiL GB for 宋体, AR PL KaitiM GB for 楷体.
#include "ui/page_painting.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "core/handles.h"
#include "core/installer_state.h"
#include "tests/deploy/test_files.h"

namespace {

bytes payload;
std::vector<unsigned char> work_buffer(work_buffer_size, 0);

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);

// A page-sized bitmap to paint on, with the window's fonts and rectangles.
class Canvas : public testing::Test {
 protected:
  void SetUp() override {
    window_dc screen(nullptr);
    dc_.reset(CreateCompatibleDC(screen.get()));
    picture_.reset(CreateCompatibleBitmap(screen.get(), 400, 310));
    ASSERT_TRUE(dc_ && picture_);
    selected_ = SelectObject(dc_.get(), picture_.get());
    text_font_.reset(CreateFontW(22, 7, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    title_font_.reset(CreateFontW(40, 20, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"楷体"));
    resources_ = {static_cast<HFONT>(text_font_.get()),
                  static_cast<HFONT>(title_font_.get()),
                  ok_button_area,
                  cancel_button_area,
                  field_frame_area,
                  nullptr};
    state.payload = payload.data();
    state.payload_size = payload.size();
    state.work_buffer = work_buffer.data();
    std::strcpy(state.install_dir, "C:\\Program Files\\yingzu\\");
    fill(RGB(1, 2, 3));
  }
  void TearDown() override {
    SelectObject(dc_.get(), selected_);
    state.work_buffer = nullptr;
  }
  void fill(COLORREF colour) {
    unique_gdi_object brush(CreateSolidBrush(colour));
    RECT all = {0, 0, 400, 310};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(brush.get()));
  }
  COLORREF pixel(int x, int y) { return GetPixel(dc_.get(), x, y); }

  unique_memory_dc dc_;
  unique_gdi_object picture_, text_font_, title_font_;
  HGDIOBJ selected_ = nullptr;
  page_resources resources_{};
};

std::string colour_text(COLORREF c) {
  char text[32];
  std::snprintf(text, sizeof text, "RGB(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

#define EXPECT_COLOUR(expected, actual) EXPECT_EQ(colour_text(expected), colour_text(actual))

TEST_F(Canvas, PageGradientRunsOverAll310Lines) {
  draw_page_gradient(dc_.get());
  EXPECT_COLOUR(RGB(0, 0, 250), pixel(0, 0));
  EXPECT_COLOUR(RGB(0, 0, 250), pixel(399, 0));
  EXPECT_COLOUR(RGB(75, 127, 175), pixel(200, 155));
  EXPECT_COLOUR(RGB(149, 254, 101), pixel(0, 309));
  EXPECT_COLOUR(RGB(149, 254, 101), pixel(399, 309));
}

TEST_F(Canvas, SplashGradientWrapsItsGreen) {
  draw_splash_gradient(dc_.get());
  struct line {
    int y;
    COLORREF colour;
  } lines[] = {
      {0, RGB(0, 144, 250)},   {55, RGB(0, 254, 226)}, {56, RGB(0, 0, 225)},
      {183, RGB(0, 254, 168)}, {184, RGB(0, 0, 167)},  {309, RGB(0, 250, 111)},
  };
  for (const line& l : lines) {
    EXPECT_COLOUR(l.colour, pixel(0, l.y)) << "line " << l.y;
    EXPECT_COLOUR(l.colour, pixel(399, l.y)) << "line " << l.y;
  }
}

TEST_F(Canvas, ButtonFrameIsRaised) {
  draw_button_frame(dc_.get(), 40, 245, 140, 270);
  EXPECT_COLOUR(white, pixel(90, 245));   // top
  EXPECT_COLOUR(white, pixel(40, 257));   // left
  EXPECT_COLOUR(black, pixel(90, 270));   // bottom
  EXPECT_COLOUR(black, pixel(140, 257));  // right
  EXPECT_COLOUR(RGB(1, 2, 3), pixel(90, 257)) << "the inside is not filled";
}

// The splash bitmap as the payload carries it, bottom-up, 24 bits.
struct splash_bitmap {
  bytes file;
  int width = 0, height = 0;
  COLORREF at(int x, int y) const {
    const size_t offset = file[10] | file[11] << 8 | file[12] << 16;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const unsigned char* p = &file[offset + (height - 1 - y) * stride + 3 * x];
    return RGB(p[2], p[1], p[0]);
  }
};

splash_bitmap payload_splash() {
  splash_bitmap bitmap;
  for (const unpacked_entry& entry : unpack_all(payload))
    if (entry.name == "lumo1.bmp") bitmap.file = entry.data;
  if (bitmap.file.size() > 26) {
    bitmap.width = bitmap.file[18] | bitmap.file[19] << 8;
    bitmap.height = bitmap.file[22] | bitmap.file[23] << 8;
  }
  return bitmap;
}

TEST_F(Canvas, SplashShowsTheBitmapsTopAndTheEditionStrip) {
  const splash_bitmap bitmap = payload_splash();
  ASSERT_EQ(401, bitmap.width);
  ASSERT_EQ(310, bitmap.height);
  paint_splash_page(dc_.get(), resources_);
  // The 400 x 190 copy, unscaled, where no text lies over it.
  for (const POINT p : {POINT{0, 0}, POINT{399, 0}, POINT{10, 10}, POINT{300, 50}, POINT{399, 189},
                        POINT{0, 189}, POINT{51, 151}})
    EXPECT_COLOUR(bitmap.at(p.x, p.y), pixel(p.x, p.y)) << p.x << "," << p.y;
  // Below it the splash gradient.
  EXPECT_COLOUR(RGB(0, 12, 165), pixel(395, 190)) << "line 190";
  // The strip: rows 90 and 91 stretched over the edition name the bitmap carries there;
  // the name's ink is gone, only the plain rows and the overlay's two colours remain.
  const COLORREF plain = bitmap.at(100, 90);
  const COLORREF name_ink = RGB(36, 70, 140);
  bool ink_in_bitmap = false;
  for (int y = 90; y < 125; ++y)
    for (int x = 73; x < 201; ++x) ink_in_bitmap = ink_in_bitmap || bitmap.at(x, y) == name_ink;
  EXPECT_TRUE(ink_in_bitmap) << "the bitmap carries an edition name in the strip";
  int ink_left = 0, plain_seen = 0;
  for (int y = 90; y < 125; ++y)
    for (int x = 73; x < 201; ++x) {
      ink_left += pixel(x, y) == name_ink;
      plain_seen += pixel(x, y) == plain;
    }
  EXPECT_EQ(0, ink_left);
  EXPECT_GT(plain_seen, 128 * 35 / 3);
  EXPECT_COLOUR(plain, pixel(74, 123));
  // The edition's name in its two colours.
  bool shadow = false, face = false;
  for (int y = 90; y < 125; ++y)
    for (int x = 73; x < 210; ++x) {
      shadow = shadow || pixel(x, y) == RGB(96, 96, 128);
      face = face || pixel(x, y) == RGB(33, 205, 173);
    }
  EXPECT_TRUE(shadow);
  EXPECT_TRUE(face);
}

TEST_F(Canvas, SplashWithoutItsBitmapKeepsTheLoadingText) {
  struct missing_case {
    const char* title;
    bool no_payload, no_work_buffer, other_payload;
  } cases[] = {
      {"no payload", true, false, false},
      {"no work buffer", false, true, false},
      {"no lumo1.bmp in the payload", false, false, true},
  };
  // A payload of one entry that is not the bitmap.
  const std::string other_dir = "C:\\other\\";
  CreateDirectoryA(other_dir.c_str(), nullptr);
  ASSERT_TRUE(write_bytes(other_dir + "blank.jpg", bytes(100, 'j')));
  DeleteFileA((other_dir + "other.yzz").c_str());
  ASSERT_TRUE(
      append_to_archive((other_dir + "other.yzz").c_str(), (other_dir + "blank.jpg").c_str()));
  const bytes other = read_bytes_or_empty(other_dir + "other.yzz");
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.title);
    fill(RGB(1, 2, 3));
    state.payload = c.no_payload ? nullptr : c.other_payload ? other.data() : payload.data();
    state.payload_size = c.no_payload ? 0 : c.other_payload ? other.size() : payload.size();
    state.work_buffer = c.no_work_buffer ? nullptr : work_buffer.data();
    paint_splash_page(dc_.get(), resources_);
    // Black text on its white cell at (50, 150); the gradient around it.
    int white_cells = 0, black_ink = 0;
    for (int y = 150; y < 166; ++y)
      for (int x = 50; x < 250; ++x) {
        white_cells += pixel(x, y) == white;
        black_ink += pixel(x, y) == black;
      }
    EXPECT_GT(white_cells, 200 * 16 / 2);
    EXPECT_GT(black_ink, 50);
    EXPECT_COLOUR(RGB(0, 144, 250), pixel(399, 0)) << "no bitmap over the gradient";
  }
}

TEST_F(Canvas, LaterPagesFrameTheirButtonsAndLabelThem) {
  using painter = void (*)(HDC, const page_resources&);
  struct page_case {
    const char* title;
    painter paint;
    bool buttons, field;
  } cases[] = {
      {"website", paint_website_page, true, true},
      {"path", paint_path_page, true, true},
      {"installing", paint_installing_page, false, false},
      {"done", paint_done_page, true, false},
  };
  for (const page_case& c : cases) {
    SCOPED_TRACE(c.title);
    fill(RGB(1, 2, 3));
    c.paint(dc_.get(), resources_);
    EXPECT_COLOUR(RGB(0, 0, 250), pixel(399, 0));
    EXPECT_COLOUR(RGB(149, 254, 101), pixel(399, 309));
    // Frames: light top, dark bottom of OK, Cancel and the field line.
    EXPECT_EQ(c.buttons, pixel(90, 245) == white);
    EXPECT_EQ(c.buttons, pixel(90, 270) == black);
    EXPECT_EQ(c.buttons, pixel(355, 270) == black);
    EXPECT_EQ(c.field, pixel(362, 192) == white);
    EXPECT_EQ(c.field, pixel(362, 217) == black);
    // The labels' colour inside the buttons.
    int label = 0;
    for (int y = 247; y < 269; ++y)
      for (int x = 45; x < 139; ++x) label += pixel(x, y) == RGB(255, 128, 128);
    EXPECT_EQ(c.buttons, label > 0);
  }
}

// The white text's ink on the path line: its pixels, smoothed or not, are far lighter
// than the gradient there (red about 100).
int path_line_ink(HDC dc) {
  int ink = 0;
  for (int y = 196; y < 216; ++y)
    for (int x = 35; x < 360; ++x) ink += GetRValue(GetPixel(dc, x, y)) > 160;
  return ink;
}

TEST_F(Canvas, PathPageShowsTheInstallationPath) {
  paint_path_page(dc_.get(), resources_);
  const int with_path = path_line_ink(dc_.get());
  std::strcpy(state.install_dir, "");
  fill(RGB(1, 2, 3));
  paint_path_page(dc_.get(), resources_);
  const int label_only = path_line_ink(dc_.get());
  EXPECT_GT(label_only, 50) << "the label";
  EXPECT_GT(with_path, label_only + 100) << "the directory is drawn after the label";
}

// The window's texts, by the font each is drawn with.
const wchar_t* const text_font_texts[] = {
    L"您尝试过映舟语句输入技术吗？", L"映舟语句将给你带来新的输入体验……", L"7.9 版",
    L"智能映舟输入平台  系统安装", L"映舟拼音专版",
    L"请输入你所在单位网站或你所在地政府网站的网址，",
    L"智能映舟就可每天自动从所输入网站上下载相关文章，",
    L"组建或增加系统文章库，以方便你的快速输入。", L"所在单位网址：",
    L"映舟五笔 7.9 版  系统安装", L"本版本适用于：WINDOWS NT、WIN2000、",
    L"WINDOWS XP、VISTA及WIN7中文系统。", L"安装路径：C:\\Program Files\\yingzu\\",
    L"智能映舟正在处理有关数据……", L"欢迎使用映舟输入系统", L"智能映舟已经安装在你的系统中!",
    L"请在下面的框中试着用映舟系统输入你的姓名。", L"请输入你的姓名：", L"确 定 安 装",
    L"放 弃 退 出", L"确 定 退 出"};
const wchar_t* const title_font_texts[] = {L"智能映舟输入平台", L"智能映舟7.9版安装",
                                           L"欢迎使用映舟系统"};

// Every character of the window's texts has a glyph in the face its font gets, on either
// code page, and the faces have the cells the painting reckons with: a Hanzi two Latin
// letters wide, as high as the font.
TEST(Faces, EveryTextOfTheWindowHasItsGlyphs) {
  struct face_case {
    const char* title;
    int height, width, weight;
    DWORD charset;
    const wchar_t* face;
    std::vector<const wchar_t*> texts;
  } cases[] = {
      {"text font", 22, 7, 0, GB2312_CHARSET, L"宋体",
       {std::begin(text_font_texts), std::end(text_font_texts)}},
      {"title font", 40, 20, 0, GB2312_CHARSET, L"楷体",
       {std::begin(title_font_texts), std::end(title_font_texts)}},
      {"splash edition font", 30, 15, FW_BOLD, GB2312_CHARSET, L"楷体", {L"映舟拼音"}},
  };
  // The skin dialog of code page 950 asks for "System" (10 points, DEFAULT_CHARSET): its
  // traditional characters lie outside GB2312.
  const face_case traditional_dialog = {
      "traditional skin dialog", 13, 0, 0, DEFAULT_CHARSET, L"System",
      {L"智能映舟皮膚及窗口模式選擇", L"確定", L"輸入法狀態窗口模式選擇", L"輸入法皮膚選擇",
       L"雙行窗口", L"單行窗口", L"雙窗口", L"仿WIN窗口", L"冷色瓷面", L"粉色瓷面", L"小天使",
       L"注：你也可在安裝完畢后改變這些參數。"}};
  window_dc screen(nullptr);
  unique_memory_dc dc(CreateCompatibleDC(screen.get()));
  std::vector<face_case> all(std::begin(cases), std::end(cases));
  if (GetACP() == 950) all.push_back(traditional_dialog);
  for (const face_case& c : all) {
    SCOPED_TRACE(c.title);
    unique_gdi_object font(CreateFontW(c.height, c.width, 0, 0, c.weight, 0, 0, 0, c.charset,
                                       0, 0, 0, 0, c.face));
    const HGDIOBJ old = SelectObject(dc.get(), font.get());
    TEXTMETRICW metrics;
    ASSERT_TRUE(GetTextMetricsW(dc.get(), &metrics));
    if (c.width != 0) {
      EXPECT_EQ(c.height, metrics.tmHeight);
    }
    SIZE hanzi, latin;
    GetTextExtentPoint32W(dc.get(), L"中", 1, &hanzi);
    GetTextExtentPoint32W(dc.get(), L"W", 1, &latin);
    if (c.weight == 0 && c.width != 0) {
      EXPECT_EQ(2 * c.width, hanzi.cx);
      EXPECT_EQ(c.width, latin.cx);
    }
    for (size_t t = 0; t < c.texts.size(); ++t) {
      const wchar_t* text = c.texts[t];
      const int length = static_cast<int>(std::wcslen(text));
      std::vector<WORD> glyphs(length);
      ASSERT_EQ(static_cast<DWORD>(length),
                GetGlyphIndicesW(dc.get(), text, length, glyphs.data(),
                                 GGI_MARK_NONEXISTING_GLYPHS));
      for (int i = 0; i < length; ++i)
        EXPECT_NE(0xFFFF, glyphs[i]) << "character " << i << " of text " << t;
    }
    SelectObject(dc.get(), old);
  }
}

COLORREF gradient_at(int y) {
  const int r = 150 * y / 310;
  return RGB(r, 255 * y / 310, 250 - r);
}

// Where the texts end, with SimSun's and KaiTi's metrics: the titles inside the window,
// the field labels before their fields (the try-out field at x 120, the website field at
// x 130; a full-width colon's ink stays in the left of its cell).
TEST_F(Canvas, FacesTextsEndInsideTheWindowAndBeforeTheFields) {
  using painter = void (*)(HDC, const page_resources&);
  struct area_case {
    const char* title;
    painter paint;
    RECT clear;  // only the gradient here
  } cases[] = {
      {"path page's title", paint_path_page, {385, 20, 400, 75}},
      {"installing page's title", paint_installing_page, {385, 20, 400, 75}},
      {"done page's title", paint_done_page, {385, 20, 400, 75}},
      {"website field's label", paint_website_page, {131, 196, 360, 216}},
      {"try-out field's label", paint_done_page, {121, 195, 350, 215}},
  };
  for (const area_case& c : cases) {
    SCOPED_TRACE(c.title);
    fill(RGB(1, 2, 3));
    c.paint(dc_.get(), resources_);
    int ink = 0;
    for (int y = c.clear.top; y < c.clear.bottom; ++y)
      for (int x = c.clear.left; x < c.clear.right; ++x) ink += pixel(x, y) != gradient_at(y);
    EXPECT_EQ(0, ink);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2 || !read_bytes(argv[1], &payload)) {
    std::fprintf(stderr, "usage: ui_painting_test PAYLOAD\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
