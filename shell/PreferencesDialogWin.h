// The Preferences dialog (Win32 half): pen widths of the X-ray overlays, live, with Cancel
// putting back the values found at opening.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK pref_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK prefxray_dlg_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

void SET_UP_PREF_TAB(HWND tab);
// 1 saves HKL_PEN_SIZE and PEAK_PEN_SIZE, 2 puts the saved values back; others nothing.
void GRAB_INI_PREF_VALS(int mode);
void INI_PREFXRAY_DLG(HWND page);
void ON_XRAY_PREF_SPIN(HWND page, int static_id, int position, int& pen);

// The open Preferences dialog and its "X-ray" page; null when none is open. The dialog's
// state exists once, so a second Preferences command brings the open one forward.
HWND PREFERENCES_DIALOG();
HWND PREFERENCES_XRAY_PAGE();
