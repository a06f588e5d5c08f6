// What a person does with mouse and keyboard, through the system's input queue as real
// devices deliver it (SendInput), not as messages posted to a window.
#pragma once

#include <windows.h>

#include <string>

// A press and release of the left (or right) button at a point of the screen.
void mouse_click_at(POINT screen, bool right = false);

// The same at the centre of a window or control, once it is what lies under that point.
void mouse_click_on(HWND window);

// Keystrokes of the characters into whatever has the keyboard focus.
void type_text(const std::wstring& text);
