// Menu-bar states and the popup menus of the plot area.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Sets the menu bar's items enabled or greyed; called when the menu is about to open.
void SETUP_ANDADJUST_MENUS();
// 1 puts the Open Another item in place after Open, 2 removes it.
void ADJUST_ADD_FILE(int mode, HMENU menu);
// 1 the plot menu, 2 the spectrum menu, at a point in client pixels of the main window.
void HANDLE_POPUP_MENU(int mode, const PIXEL_POINT& point);
