// Drawing on the installer window from inside the install sequence, which runs within one
// click handler: these paint at once instead of waiting for the message loop.
#pragma once

#include <windows.h>

// Draws the progress bar over the path line of main_window: red from x 30 to
// 30 + 340 * done / total (the full 340 when done exceeds total, none when total is 0)
// for done >= 1, the empty white bar over the full width for done <= 0; rows 191 to 217.
// Draws nothing in the silent mode or while there is no window.
void show_progress(int done, int total);

// Paints the path page on main_window now, whatever page the window shows, through the
// painter the window installs. Nothing in the silent mode, while there is no window or
// no painter.
void repaint_path_page();

// The window's path-page painter, given a device context of main_window.
using path_page_painter = void (*)(HDC dc);
void set_path_page_painter(path_page_painter painter);
