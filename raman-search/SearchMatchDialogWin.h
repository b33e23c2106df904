// The Raman Library page of the main panel: the result list of the library entries, the
// Search button, the mineral details of the focused row, adding or removing an entry as
// a spectrum and the entry's web page.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK search_match_dlg_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Page state: the current row of the list (from 0; -1 none, -99 right after the page was
// shown) and the row whose details are shown (-99 none).
inline int SEARCH_LIST_ROW = -1;
inline int SEARCH_SHOWN_ROW = -99;

// Inserts the three columns "% Match:", "Spectrum Name:" and "ZIRVO ID:".
void SET_UP_SEARCHMATCH_LISTVIEW_CONTROL(HWND page);
// Writes the details of a row into static 1117: a blank for -1, the library count for -99.
void DISPLAY_MINERAL_DETAILS(int row, HWND page);
// Mode 1 shows the result list's popup menu ("View...", "Open ZIRVO Database....").
void HANDLE_SEARCH_POPUP_MENU(int mode, HWND page);
// Opens the row's entry on the reference database's site.
void ON_OPENSITE(int row, HWND page);
// Adds the row's reference spectrum, or removes it when it is loaded, and marks the row.
void ON_SEARCHDBLCLK(int row, HWND page);

// How a web page is handed to the system (the shell's "open" by default); tests put a
// recorder in its place. nullptr restores the default.
using WEB_PAGE_OPENER = void (*)(const std::string& address);
void SET_WEB_PAGE_OPENER(WEB_PAGE_OPENER opener);
