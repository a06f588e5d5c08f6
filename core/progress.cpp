/*
 * Paints the progress bar and the path page straight onto the main window's device context,
 * skipping silent runs and a missing window. set_path_page_painter stores the painter that
 * repaint_path_page later calls.
 */
#include "core/progress.h"

#include <windows.h>

#include "core/handles.h"
#include "core/installer_state.h"

namespace {

// progress_box: x 30, y 188, width 340, height 30; the bar leaves its top 3 rows free.
constexpr int bar_left = 30;
constexpr int bar_top = 188 + 3;
constexpr int bar_width = 340;
constexpr int bar_bottom = 188 + 30;
constexpr COLORREF progress_colour = RGB(255, 0, 0);

path_page_painter installed_painter = nullptr;

// For example, done 3 of total 4 fills 340 * 3 / 4 = 255 pixels; done above total fills the full
// width.
int bar_fill(int done, int total) {
  if (total == 0) return 0;
  if (total < done) return bar_width;
  // 64-bit, so that a large done cannot overflow on the way.
  return static_cast<int>(static_cast<long long>(bar_width) * done / total);
}

}  // namespace

void show_progress(int done, int total) {
  if (state.run_mode == run_silent || !state.main_window) return;
  window_dc dc(state.main_window);
  if (!dc) return;
  if (done >= 1) {
    unique_gdi_object brush(CreateSolidBrush(progress_colour));
    if (!brush) return;
    // Puts the old brush back before the new brush is deleted, since selected is destroyed before
    // brush.
    selected_object selected(dc.get(), brush.get());
    Rectangle(dc.get(), bar_left, bar_top, bar_left + bar_fill(done, total), bar_bottom);
  } else {
    selected_object selected(dc.get(), GetStockObject(WHITE_BRUSH));
    Rectangle(dc.get(), bar_left, bar_top, bar_left + bar_width, bar_bottom);
  }
}

void set_path_page_painter(path_page_painter painter) { installed_painter = painter; }

void repaint_path_page() {
  if (state.run_mode == run_silent || !state.main_window || !installed_painter) return;
  window_dc dc(state.main_window);
  if (dc) installed_painter(dc.get());
}
