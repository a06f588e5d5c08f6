/*
 * Produces mouse clicks and keystrokes through SendInput. Clicks first place the cursor with
 * SetCursorPos, since the sent mouse events carry no position of their own. Typing sends each
 * character as a Unicode key down and up.
 */
#include "tests/harness/user_input.h"

void mouse_click_at(POINT screen, bool right) {
  SetCursorPos(screen.x, screen.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

void mouse_click_on(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Waits up to 100 × 20 ms, 2 s, for the window to be what lies under its centre, then clicks
  // anyway.
  for (int i = 0; i < 100 && WindowFromPoint(centre) != window; ++i) Sleep(20);
  mouse_click_at(centre);
}

void type_text(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wScan = input[1].ki.wScan = c;
    input[0].ki.dwFlags = KEYEVENTF_UNICODE;
    input[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
  }
}
