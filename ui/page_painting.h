// The installer's pages, painted by hand with GDI: colour gradients of horizontal lines,
// texts at fixed places (titles embossed in layers), raised frames for the two buttons and
// the input line, and on the splash page a bitmap taken from the payload.
#pragma once

#include <windows.h>

// What the window creates for its pages and the painters draw with.
struct page_resources {
  HFONT text_font;   // 22 px "宋体"
  HFONT title_font;  // 40 px "楷体"
  RECT ok_button_rect;
  RECT cancel_button_rect;
  RECT field_frame_rect;
  HWND tryout_edit;  // shown on the done page, hidden on the path page
};

// The window's rectangles: the two buttons and the framed line of the website field and
// the installation path.
constexpr RECT ok_button_area = {40, 245, 140, 270};
constexpr RECT cancel_button_area = {260, 245, 360, 270};
constexpr RECT field_frame_area = {30, 192, 365, 217};

// Each draws its page completely on a device context of the window. The splash page shows
// its loading text until the bitmap covers it; without the bitmap (no payload, no work
// buffer, no "lumo1.bmp") the text stays.
void paint_splash_page(HDC dc, const page_resources& r);
void paint_website_page(HDC dc, const page_resources& r);
void paint_path_page(HDC dc, const page_resources& r);
void paint_installing_page(HDC dc, const page_resources& r);
// Also makes the product's layout the process's one, so that the try-out field types
// with the new input method.
void paint_done_page(HDC dc, const page_resources& r);

// 310 lines from RGB(0, 0, 250) at the top to RGB(149, 254, 101) at the bottom.
void draw_page_gradient(HDC dc);
// The splash page's bands: green (2y - 112) mod 256, blue falling from 250 to 111.
void draw_splash_gradient(HDC dc);

// The text in black at (x, y), grey at +8, +9 and +10, white at +11; the colour is left
// white. Drawn with the font selected.
void emboss_text(HDC dc, const wchar_t* text, int x, int y);
void emboss_text(HDC dc, const char* text, int x, int y);

// A raised frame, light top and left edges, dark bottom and right ones; the inside is not
// filled. The white pen stays selected.
void draw_button_frame(HDC dc, int left, int top, int right, int bottom);

// Copies from the payload entry's bitmap (an uncompressed "BM" file, unpacked into
// work_buffer) the source rectangle to the destination one, stretching as StretchBlt
// does. The source is cut to the bitmap; a destination that starts at or past the limits
// (themselves cut to the bitmap's size from the destination's corner) is empty. Draws
// nothing for a missing entry, a file that is not a whole bitmap of 1 to 32 bits per
// pixel, or without payload or work buffer.
void draw_payload_bitmap(int limit_x, int limit_y, HDC dc, const char* entry_name, int dx, int dy,
                         int dw, int dh, int sx, int sy, int sw, int sh);
