// The X-Ray page's tab control and peak list columns (Win32 half).
#pragma once
#include "shell/VeldrimaxglobalsWin.h"   // windows.h before commctrl.h

#include <commctrl.h>

// Inserts the tabs "Refinement", "Peak Editor", "Imported Files", "Preferences" at 0 to 3,
// text only, through the lent record.
void SET_UP_XRAY_TAB_CONTROL(HWND tab, TCITEMA& item);
// Gives the peak list its eight left-aligned columns (widths from its client width) through
// the lent record and lets the user drag the headers into another order.
void SET_UP_XRAY_LISTVIEW_CONTROL(HWND list, LVCOLUMNA& column);
