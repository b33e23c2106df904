// The main panel: a modeless tool window with four page tabs and "Finished".
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

inline constexpr const char* TXT_FINISH_ASK = "Are You Really Finished?";
inline constexpr const char* TTL_FINISH_ASK = "Finish";

INT_PTR CALLBACK main_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Inserts the four tabs "File Manager", "SpecEdit", "Raman Library" and "X-Ray".
void SET_UP_MAINDLG_TAB_CONTROL(HWND tab);
// Enables the panel's tabs while spectra are loaded, disables them otherwise.
void ENABLE_MAINDLG_TAB();
// Brings the visible page to the top and activates it, once the panel is shown: the
// start page is shown while the panel is still hidden, and a panel activated after it
// can cover it on screen (as under Wine).
void SHOW_PAGE_OVER_PANEL();
// Places a tab page over its tab control: centred across, 10 pixels below the centre
// down (under the tab headers); size and stacking order kept.
void CENTERTABS(HWND page, HWND tab);
