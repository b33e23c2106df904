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
// Puts the panel back right above the main window when the main window came above it:
// under Wine, a click in the main window can raise it over the panel it owns.
void KEEP_PANEL_OVER_MAIN();
// Watches for a while, from a focus change into the main window, that the panel stays
// above it: under Wine's virtual desktop that focus change raises the main window over
// the panel some moments later, unannounced.
void WATCH_PANEL_ORDER();
// Brings the main window, with the panel over it, above other programs' windows: under
// Wine, choosing the main window again after another program's window does not raise it.
void RAISE_MAIN_WITH_PANEL();
// Keeps the visible page on top of its siblings, once the panel is shown.
void SHOW_PAGE_OVER_PANEL();
// Places a tab page over its tab control: centred across, 10 pixels below the centre
// down (under the tab headers); size and stacking order kept.
void CENTERTABS(HWND page, HWND tab);
// Creates a tab page from its template as a hidden child dialog of `holder`, the window
// that holds the tab control, above that tab control in the stacking order.
HWND MAKE_TAB_PAGE(HWND holder, int resource, DLGPROC procedure);
