// The File Manager page of the main panel: the loaded spectra with their state, making
// one primary, showing and hiding, deleting, the view controls and the display mode.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK filemanager_dialog_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Inserts the list's two columns "Visibility:" and "File Name:".
void SET_UP_FILEMANAGER_LISTVIEW(HWND page);
// Rebuilds the list of loaded spectra on the page (nothing while the panel is closed).
void HANDLE_FILEMANAGER_LISTVIEW();
// Sets the page's buttons and its count of loaded spectra (nothing while the panel is closed).
void SET_UP_FILEMANAGER_BUTTONS();
// Position, counted from 1, of the first selected row of a list control; -1 for none.
void GET_LV_ITEM(HWND dialog, int id, int& position);
// Enter inverts the visibility of the selected spectra; Backspace and Delete delete them.
void HANDLE_FILEMANAGER_KEYDOWN(HWND page, const NMHDR* notification);
// Inverts the visibility of the selected spectra other than the primary one.
void ADJUST_VISIBLE_FILEMANAGER(HWND page);
// After a spectrum was shown, hidden or deleted: the page's list and buttons, the bands
// and the stack, the plot; an emptied collection looks as at start.
void REFRESH_AFTER_LIST_CHANGE();
// Deletes every selected spectrum, removing its row at once.
void ORGANIZE_DELETE_SPECDATA_FILE(HWND page);
