// The one way the setup shows a message: a box with no owner window. GBK texts go
// through the ANSI box, UTF-16 texts through the wide one, as each message is written.
// Every box, shown or not, goes into the setup log with the answer it got.
#pragma once

#include <windows.h>

int show_message(const char* text, const char* caption, UINT style);
int show_message(const wchar_t* text, const wchar_t* caption, UINT style);

// For a run nobody watches: from now on no box is shown; each returns the answer of its
// default button, as Enter would give it (OK, or Yes of Yes/No), and is logged only.
void suppress_message_boxes();
bool message_boxes_suppressed();

// How a setup that shows no box tells the programs it starts (the 64-bit companion) to
// show none either, without touching their command lines: this environment variable,
// which children inherit.
constexpr char no_boxes_variable[] = "YZSETUP_SUPPRESSMSGBOXES";
// Sets the variable in this process's environment.
void pass_box_suppression_to_children();
// Whether the program that started this one asked for no boxes.
bool box_suppression_inherited();

// The answer a suppressed box of that style takes.
int unattended_answer(UINT style);
