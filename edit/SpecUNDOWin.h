// The undo record store of this run (Win32 half): the main window's handle names the
// files, running copies are recognised by their windows, and a loaded state is shown.
#pragma once
#include <string>

#include "edit/SpecUNDO.h"
#include "shell/VeldrimaxglobalsWin.h"

// Actions 2, 3, 4, 5 and 69; 4 and 5 refresh the x range and the whole plot.
void CREATE_APPEND_UNDO_FILE(int action);
// Action 1: prepares the store; its index file is named after the main window.
void CREATE_APPEND_UNDO_FILE(int action, HWND main_window);
// Action 10: whether undo and redo are possible for the primary spectrum.
void CREATE_APPEND_UNDO_FILE(int action, int unused, bool& undo_possible, bool& redo_possible);
