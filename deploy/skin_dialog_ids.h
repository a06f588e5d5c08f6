// The controls of the skin dialog "PYKEY" / "PYKEYB", shared by the resource script and
// the dialog procedure (plain macros: the resource compiler reads this file too).
#pragma once

#define IDC_SKIN_OK 105
#define IDC_TWO_LINE_WINDOW 101
#define IDC_SINGLE_LINE_WINDOW 102
#define IDC_TWO_WINDOWS 106
#define IDC_WINDOWS_STYLE_WINDOW 107
#define IDC_COOL_PORCELAIN 110
#define IDC_PINK_PORCELAIN 111
#define IDC_LITTLE_ANGEL 112
