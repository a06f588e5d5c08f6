// setup.exe started without arguments as a user starts it, and what a person does with its
// window: real mouse clicks and keystrokes through the system's input, the boxes read and
// answered one by one, the skin dialog found and clicked.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/harness/message_boxes.h"

class setup_session {
 public:
  explicit setup_session(const std::wstring& arguments = L"");
  // Ends a setup.exe still running (a failed test), so that the next one starts clean.
  ~setup_session();
  setup_session(const setup_session&) = delete;
  setup_session& operator=(const setup_session&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD process_id() const { return process_.dwProcessId; }

  // The installer window once it is shown and has painted its first page.
  HWND window(DWORD timeout_ms = 20000);
  // A press and release at a point of the window's client area, or at a control's centre.
  void click(POINT client_point, bool right = false);
  void click_control(HWND control);
  // A click on the close box in the window's caption; false when the caption has none.
  bool click_close_box();
  // Moves a box or dialog of setup.exe aside, as a person drags it off the window.
  void move_aside(HWND window);
  // Keystrokes into whatever has the keyboard focus.
  void type(const std::wstring& text);

  // The window's edit fields: the website field (x 130) and the try-out field (x 120).
  HWND website_field();
  HWND tryout_field();
  // The window of setup.exe's thread that has the keyboard focus.
  HWND focus();

  // Waits for the next box of setup.exe; boxes of the companion it starts are answered
  // with OK meanwhile and kept in companion_boxes. False when none comes in time or
  // setup.exe ends first.
  bool next_box(HWND* box, seen_box* seen, DWORD timeout_ms = 60000);
  // Waits for a dialog of setup.exe with that caption (companion boxes answered meanwhile).
  HWND dialog(const std::wstring& caption, DWORD timeout_ms = 60000);
  // Waits until done() holds, answering companion boxes meanwhile.
  bool wait(bool (*done)(setup_session&), DWORD timeout_ms);

  // Waits for setup.exe to end and for the companion to finish; its exit code.
  bool exited(DWORD* exit_code, DWORD timeout_ms = 60000);

  std::vector<seen_box> companion_boxes;

 private:
  void answer_companion_boxes();
  HWND child_at_x(int x);

  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
  std::vector<HWND> seen_boxes_;
};
