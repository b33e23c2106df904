// The main panel: a modeless tool window with four page tabs and "Finished".
#pragma once
#include <string>

#include "shell/GuardedProcWin.h"
#include "shell/VeldrimaxglobalsWin.h"

inline constexpr const char* TXT_FINISH_ASK = "Are You Really Finished?";
inline constexpr const char* TTL_FINISH_ASK = "Finish";

INT_PTR CALLBACK main_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Inserts the four tabs "File Manager", "SpecEdit", "Raman Library" and "X-Ray".
void SET_UP_MAINDLG_TAB_CONTROL(HWND tab);
// Enables the panel's tabs while spectra are loaded, disables them otherwise.
void ENABLE_MAINDLG_TAB();
// Puts the floating panel back right above the main window when the main window came
// above it: under Wine, the main window's activation, a click in it or one of its menus can
// raise it over the panel it owns. With `restack` (the main window activated, given the
// focus, restacked, its menus entered or left), also when the system's order already has
// the panel above: Wine's virtual desktop shows a window that takes the focus over the
// others without changing that order. The docked panel is a child of the main window,
// always over it.
void KEEP_PANEL_OVER_MAIN(bool restack = false);
// Brings the main window, with the panel over it, above other programs' windows: under
// Wine, choosing the main window again after another program's window does not raise it.
void RAISE_MAIN_WITH_PANEL();
// Sets the panel's outer height (0 or more than its template's: the template's), its tab
// control giving up or taking back the difference; the pages are placed again.
void FIT_PANEL_HEIGHT(int height);
// Sets the height of the docked panel whose top lies at screen row `top` so that it ends
// above screen row `bottom` (the main window's status bar), as far as its controls allow.
void FIT_DOCKED_PANEL(int top, int bottom);
// Keeps the visible page on top of its siblings, once the panel is shown.
void SHOW_PAGE_OVER_PANEL();
// Places a tab page over its tab control: centred across, 10 pixels below the centre
// down (under the tab headers); size and stacking order kept.
void CENTERTABS(HWND page, HWND tab);
// Creates a tab page from its template as a hidden child dialog of `holder`, the window
// that holds the tab control, above that tab control in the stacking order. The page's
// procedure runs guarded (GUARDED_DLGPROC): `MAKE_TAB_PAGE<xrayprefproc>(page, IDD_...)`.
template <DLGPROC PROC>
HWND MAKE_TAB_PAGE(HWND holder, int resource);
// Puts a page just made (none: nothing) above its tab control among its siblings.
HWND RAISE_TAB_PAGE(HWND page);

template <DLGPROC PROC>
HWND MAKE_TAB_PAGE(HWND holder, int resource) {
    return RAISE_TAB_PAGE(CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(resource), holder,
                                             GUARDED_DLGPROC<PROC>, 0));
}
