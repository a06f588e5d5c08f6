/*
 * Paints each installer page by hand with GDI, from the page_resources the window passes in and
 * from the shared state (payload, work_buffer, install_dir). Backgrounds are 310 horizontal
 * one-pixel lines, each drawn with its own pen. Texts go through two text_out overloads, one for
 * wide literals and one for GBK byte strings, at fixed coordinates. The splash bitmap is unpacked
 * from the payload into work_buffer and checked by read_bitmap before GDI sees it. Painters do not
 * restore what they select, so the text font, the last text colour and the white frame pen stay
 * selected in the context afterwards.
 */
#include "ui/page_painting.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "archive/archive_reader.h"
#include "core/handles.h"
#include "core/installer_state.h"
#include "integration/default_ime.h"

namespace {

// One gradient line per y in [0, 310), each 400 pixels long.
constexpr int page_width = 400;
constexpr int page_lines = 310;

constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF grey = RGB(128, 128, 128);
constexpr COLORREF label_colour = RGB(255, 128, 128);
constexpr COLORREF subtitle_face = RGB(255, 187, 187);
constexpr COLORREF edition_shadow = RGB(96, 96, 128);
constexpr COLORREF edition_colour = RGB(33, 205, 173);
constexpr COLORREF version_colour = RGB(0, 0, 192);

// The payload entry drawn twice on the splash page: the whole picture, then a two-row strip
// stretched over the edition's name.
constexpr char splash_bitmap[] = "lumo1.bmp";

// The splash page (wide texts).
constexpr wchar_t loading_text[] = L"安装程序正在载入文件，请等待……";
constexpr wchar_t edition_name[] = L"映舟拼音";
constexpr wchar_t splash_question[] = L"您尝试过映舟语句输入技术吗？";
constexpr wchar_t splash_promise[] = L"映舟语句将给你带来新的输入体验……";
constexpr wchar_t splash_version[] = L"7.9 版";
// The website page (wide texts).
constexpr wchar_t website_title[] = L"智能映舟输入平台  系统安装";
constexpr wchar_t website_edition[] = L"映舟拼音专版";
constexpr const wchar_t* website_prompt[] = {L"请输入你所在单位网站或你所在地政府网站的网址，",
                                             L"智能映舟就可每天自动从所输入网站上下载相关文章，",
                                             L"组建或增加系统文章库，以方便你的快速输入。"};
constexpr wchar_t website_field_label[] = L"所在单位网址：";
// The path page (wide texts, the path line GBK).
constexpr wchar_t path_title[] = L"智能映舟输入平台";
constexpr wchar_t path_subtitle[] = L"映舟五笔 7.9 版  系统安装";
constexpr wchar_t path_systems_1[] = L"本版本适用于：WINDOWS NT、WIN2000、";
constexpr wchar_t path_systems_2[] = L"WINDOWS XP、VISTA及WIN7中文系统。";
constexpr char path_line_format[] = "安装路径：%s";
// The installing and done pages (GBK texts).
constexpr char installing_title[] = "智能映舟7.9版安装";
constexpr char installing_subtitle[] = "智能映舟正在处理有关数据……";
constexpr char done_title[] = "欢迎使用映舟系统";
constexpr char done_subtitle[] = "欢迎使用映舟输入系统";
constexpr char done_installed[] = "智能映舟已经安装在你的系统中!";
constexpr char done_try_it[] = "请在下面的框中试着用映舟系统输入你的姓名。";
constexpr char done_name_label[] = "请输入你的姓名：";
// The button labels: OK's on the first three pages and on the done page, then Cancel's.
constexpr wchar_t install_label[] = L"确 定 安 装";
constexpr char quit_label[] = "确 定 退 出";
constexpr wchar_t cancel_label[] = L"放 弃 退 出";
constexpr char cancel_label_gbk[] = "放 弃 退 出";

// Overload resolution picks TextOutW or TextOutA from the literal's type; the length is taken up
// to the terminator, in bytes for GBK.
void text_out(HDC dc, int x, int y, const wchar_t* text) {
  TextOutW(dc, x, y, text, static_cast<int>(std::wcslen(text)));
}

void text_out(HDC dc, int x, int y, const char* text) {
  TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

template <class Colour_of_line>
void draw_lines(HDC dc, Colour_of_line colour_of_line) {
  for (int y = 0; y < page_lines; ++y) {
    // The selection guard is declared after the pen, so it ends before the pen does on each of the
    // 310 passes.
    unique_gdi_object pen(CreatePen(PS_SOLID, 1, colour_of_line(y)));
    selected_object selected(dc, pen.get());
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, page_width, y);
  }
}

// The labels of both buttons, the last drawing of every page with buttons.
template <class Text>
void draw_button_labels(HDC dc, const page_resources& r, Text ok_label, Text cancel) {
  SetTextColor(dc, label_colour);
  // Labels sit 5 pixels right and 2 down inside their frame: a rectangle at (40, 245) puts its
  // label at (45, 247).
  text_out(dc, r.ok_button_rect.left + 5, r.ok_button_rect.top + 2, ok_label);
  text_out(dc, r.cancel_button_rect.left + 5, r.cancel_button_rect.top + 2, cancel);
}

void draw_frame(HDC dc, const RECT& rect) {
  draw_button_frame(dc, rect.left, rect.top, rect.right, rect.bottom);
}

// The start of the path, installing and done pages: the gradient, the embossed title at
// (30, 20), then the text font for what follows.
template <class Char>
void begin_titled_page(HDC dc, const page_resources& r, const Char* title) {
  draw_page_gradient(dc);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, r.title_font);
  emboss_text(dc, title, 30, 20);
  SelectObject(dc, r.text_font);
}

// The subtitle of the installing and done pages: grey layers and a light face twice.
void draw_layered_subtitle(HDC dc, const char* text) {
  SetTextColor(dc, grey);
  // Each layer covers the one before; drawing the face at x 91 and again at 92 thickens its
  // strokes by a pixel.
  for (int offset : {88, 89, 90}) text_out(dc, offset, offset, text);
  SetTextColor(dc, subtitle_face);
  text_out(dc, 91, 91, text);
  text_out(dc, 92, 91, text);
}

// The edition's name over the strip of the bitmap that carried another one.
void draw_edition_overlay(HDC dc) {
  // Destination 128 x 35 at (73, 90) from a source only 2 rows tall at the same place, so two rows
  // of the picture are stretched over the old name's strip.
  draw_payload_bitmap(400, 190, dc, splash_bitmap, 73, 90, 128, 35, 73, 90, 128, 2);
  // 30 px tall, 15 wide, bold; the shadow at (75, 90) lies under the face at (83, 93).
  unique_gdi_object font(
      CreateFontW(30, 15, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"楷体"));
  selected_object selected(dc, font.get());
  SetTextColor(dc, edition_shadow);
  text_out(dc, 75, 90, edition_name);
  SetTextColor(dc, edition_colour);
  text_out(dc, 83, 93, edition_name);
}

// A bitmap file in memory whose headers and pixels all lie inside it.
struct bitmap_file {
  const BITMAPINFOHEADER* info;
  const void* pixels;
  unsigned width, height;  // the low 16 bits of the header's fields, as drawn
};

// Accepts only what GDI can read straight from the buffer: uncompressed, bottom-up (positive
// height) bitmaps whose header, colour table and pixel rows all end inside the n bytes.
bool read_bitmap(const unsigned char* file, size_t n, bitmap_file* out) {
  constexpr size_t file_header = 14;
  // 14 bytes of file header plus the 40-byte info header is the smallest acceptable file.
  if (n < file_header + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M') return false;
  BITMAPINFOHEADER info;
  // Copied out because the header need not be aligned inside the buffer.
  std::memcpy(&info, file + file_header, sizeof info);
  // bfOffBits, little-endian at bytes 10 to 13; the top byte is widened first so the shift by 24
  // cannot reach an int's sign bit.
  const uint32_t pixel_offset =
      file[10] | file[11] << 8 | file[12] << 16 | static_cast<uint32_t>(file[13]) << 24;
  const unsigned bits = info.biBitCount;
  if (info.biSize < sizeof info || info.biSize > n - file_header || info.biWidth <= 0 ||
      info.biHeight <= 0 || info.biWidth > 0x7FFF || info.biHeight > 0x7FFF ||
      info.biCompression != BI_RGB ||
      !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
    return false;
  // The colour table after the header, for the palette formats.
  const uint64_t colours = bits <= 8 ? (info.biClrUsed ? info.biClrUsed : 1u << bits) : 0;
  // Rows are padded to 4 bytes: 400 pixels at 24 bits give (9600 + 31) / 32 * 4 = 1200 bytes, and
  // 190 rows 228000 bytes.
  const uint64_t stride = (static_cast<uint64_t>(info.biWidth) * bits + 31) / 32 * 4;
  const uint64_t pixel_bytes = stride * static_cast<uint64_t>(info.biHeight);
  // The sums are 64-bit, so nothing overflows. pixel_offset is checked against n before n -
  // pixel_offset is formed, so that difference cannot wrap.
  if (file_header + info.biSize + colours * sizeof(RGBQUAD) > n || pixel_offset > n ||
      pixel_bytes > n - pixel_offset)
    return false;
  out->info = reinterpret_cast<const BITMAPINFOHEADER*>(file + file_header);
  out->pixels = file + pixel_offset;
  out->width = static_cast<unsigned>(info.biWidth) & 0xFFFF;
  out->height = static_cast<unsigned>(info.biHeight) & 0xFFFF;
  return true;
}

int at_most(int value, int limit) { return value < limit ? value : limit; }

// Black, three grey layers below and to the right, a white face on top.
template <class Char>
void emboss(HDC dc, const Char* text, int x, int y) {
  SetTextColor(dc, black);
  text_out(dc, x, y, text);
  SetTextColor(dc, grey);
  for (int offset : {8, 9, 10}) text_out(dc, x + offset, y + offset, text);
  SetTextColor(dc, white);
  text_out(dc, x + 11, y + 11, text);
}

}  // namespace

void draw_page_gradient(HDC dc) {
  // Integer division per line: at y = 155 the colour is RGB(75, 127, 175).
  draw_lines(dc, [](int y) {
    const int r = 150 * y / page_lines;
    const int g = 255 * y / page_lines;
    return RGB(r, g, 250 - r);
  });
}

void draw_splash_gradient(HDC dc) {
  // The green wraps rather than saturating: the splash shows bands.
  draw_lines(dc, [](int y) {
    // C++ remainder keeps the sign, hence the second modulo: y = 0 gives -112, then 144; y = 56
    // gives 0, and y = 184 wraps to 0 again.
    const int green = ((2 * y - 112) % 256 + 256) % 256;
    return RGB(0, green, 250 - 140 * y / page_lines);
  });
}

void emboss_text(HDC dc, const wchar_t* text, int x, int y) { emboss(dc, text, x, y); }

void emboss_text(HDC dc, const char* text, int x, int y) { emboss(dc, text, x, y); }

void draw_button_frame(HDC dc, int left, int top, int right, int bottom) {
  // Black bottom and right edges first, from the bottom-left corner, then white top and left edges
  // from the top-right one.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, left, bottom, nullptr);
  LineTo(dc, right, bottom);
  LineTo(dc, right, top);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, right, top, nullptr);
  LineTo(dc, left, top);
  LineTo(dc, left, bottom);
}

void draw_payload_bitmap(int limit_x, int limit_y, HDC dc, const char* entry_name, int dx, int dy,
                         int dw, int dh, int sx, int sy, int sw, int sh) {
  // Without either buffer the call is silent, and the caller's background shows through.
  if (!state.payload || !state.work_buffer) return;
  // The returned length is the only bound read_bitmap checks the unpacked bytes against, at
  // scratch_data_offset.
  const size_t n = extract_entry_length(byte_span{state.payload, state.payload_size}, entry_name,
                                        mutable_byte_span{state.work_buffer, work_buffer_size});
  bitmap_file bitmap;
  if (!read_bitmap(state.work_buffer + scratch_data_offset, n, &bitmap)) return;
  const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.height);

  // Clipping trace for a 300 x 150 bitmap with the splash call (destination and source 0, 0, 400,
  // 190): limits become 300 and 150, sw 300 and sh 150, while dw and dh stay 400 and 190, so the
  // whole picture is stretched to the full area.
  limit_x = at_most(limit_x, dx + width);
  limit_y = at_most(limit_y, dy + height);
  sx = at_most(sx, width);
  sy = at_most(sy, height);
  if (sx + sw > width) sw = width - sx;
  if (sy + sh > height) sh = height - sy;
  dx = at_most(dx, limit_x);
  dy = at_most(dy, limit_y);
  // The destination size is only zeroed when its start is at or past a limit, never shortened.
  if (dx >= limit_x) dw = 0;
  if (dy >= limit_y) dh = 0;

  // The header inside the file serves as the BITMAPINFO, so a palette format's colour table is the
  // one that follows it in the file.
  unique_gdi_object picture(CreateDIBitmap(dc, bitmap.info, CBM_INIT, bitmap.pixels,
                                           reinterpret_cast<const BITMAPINFO*>(bitmap.info),
                                           DIB_RGB_COLORS));
  unique_memory_dc memory(CreateCompatibleDC(dc));
  if (!picture || !memory) return;
  selected_object selected(memory.get(), picture.get());
  // With a zero dw or dh nothing reaches the page.
  StretchBlt(dc, dx, dy, dw, dh, memory.get(), sx, sy, sw, sh, SRCCOPY);
}

void paint_splash_page(HDC dc, const page_resources& r) {
  draw_splash_gradient(dc);
  // As a fresh context draws it, system font, black on opaque white; the bitmap covers it.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, white);
  SetTextColor(dc, black);
  text_out(dc, 50, 150, loading_text);
  SetBkMode(dc, TRANSPARENT);
  // Covers the top 400 x 190 area, the loading text at (50, 150) included.
  draw_payload_bitmap(400, 190, dc, splash_bitmap, 0, 0, 400, 190, 0, 0, 400, 190);
  draw_edition_overlay(dc);
  SelectObject(dc, r.text_font);
  SetTextColor(dc, white);
  // White text drawn over the bitmap's lower part at y 165 and below it at y 195.
  text_out(dc, 10, 165, splash_question);
  text_out(dc, 50, 195, splash_promise);
  SetTextColor(dc, version_colour);
  text_out(dc, 220, 100, splash_version);
  draw_frame(dc, r.ok_button_rect);
  draw_frame(dc, r.cancel_button_rect);
  draw_button_labels(dc, r, install_label, cancel_label);
}

void paint_website_page(HDC dc, const page_resources& r) {
  draw_page_gradient(dc);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, r.text_font);
  SetTextColor(dc, black);
  // A two-layer shadow in the text font, black then white offset by (9, 9), instead of the
  // embossed title font.
  text_out(dc, 30, 10, website_title);
  SetTextColor(dc, white);
  text_out(dc, 39, 19, website_title);
  SetTextColor(dc, edition_colour);
  text_out(dc, 250, 19, website_edition);
  SetTextColor(dc, white);
  int y = 70;
  for (const wchar_t* line : website_prompt) {
    text_out(dc, 20, y, line);
    y += 20;
  }
  draw_frame(dc, r.ok_button_rect);
  draw_frame(dc, r.cancel_button_rect);
  draw_frame(dc, r.field_frame_rect);
  SetTextColor(dc, white);
  // The label fills the left of the framed line, 5 right and 4 down from its corner.
  text_out(dc, r.field_frame_rect.left + 5, r.field_frame_rect.top + 4, website_field_label);
  draw_button_labels(dc, r, install_label, cancel_label);
}

void paint_path_page(HDC dc, const page_resources& r) {
  begin_titled_page(dc, r, path_title);
  emboss_text(dc, path_subtitle, 100, 80);
  SetTextColor(dc, white);
  text_out(dc, 50, 130, path_systems_1);
  text_out(dc, 30, 155, path_systems_2);
  draw_frame(dc, r.ok_button_rect);
  draw_frame(dc, r.cancel_button_rect);
  draw_frame(dc, r.field_frame_rect);
  // The done page shows this field, so leaving it for the path page hides it again; a null handle
  // is skipped.
  if (r.tryout_edit) ShowWindow(r.tryout_edit, SW_HIDE);
  // The format's size covers its own "%s" and terminator, so any terminated install_dir fits;
  // snprintf truncates otherwise.
  char path_line[sizeof path_line_format + sizeof state.install_dir];
  std::snprintf(path_line, sizeof path_line, path_line_format, state.install_dir);
  SetTextColor(dc, white);
  text_out(dc, 35, 196, path_line);
  draw_button_labels(dc, r, install_label, cancel_label);
}

void paint_installing_page(HDC dc, const page_resources& r) {
  // No frames or labels: this page has no buttons to draw.
  begin_titled_page(dc, r, installing_title);
  SetTextColor(dc, black);
  text_out(dc, 80, 80, installing_subtitle);
  draw_layered_subtitle(dc, installing_subtitle);
  SetTextColor(dc, white);
}

void paint_done_page(HDC dc, const page_resources& r) {
  // Shown before the page is painted; activate_installed_layout runs again on every repaint of
  // this page.
  if (r.tryout_edit) ShowWindow(r.tryout_edit, SW_SHOW);
  begin_titled_page(dc, r, done_title);
  draw_layered_subtitle(dc, done_subtitle);
  SetTextColor(dc, white);
  text_out(dc, 50, 130, done_installed);
  text_out(dc, 50, 155, done_try_it);
  text_out(dc, 10, 190, done_name_label);
  draw_frame(dc, r.ok_button_rect);
  draw_frame(dc, r.cancel_button_rect);
  draw_button_labels(dc, r, quit_label, cancel_label_gbk);
  activate_installed_layout();
}
