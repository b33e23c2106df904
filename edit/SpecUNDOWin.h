// The undo record store of this run (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

enum : int { UNDO_PREPARE = 1, UNDO_REGISTER = 2, UNDO_BACK = 4, UNDO_FORWARD = 5,
             UNDO_ASK = 10, UNDO_DELETE_RECORDS = 69 };
// Actions 2, 4, 5 and 69.
void CREATE_APPEND_UNDO_FILE(int action);
// Action 1: prepares the store; its index file is named after the main window.
void CREATE_APPEND_UNDO_FILE(int action, HWND main_window);
// Action 10: whether undo and redo are possible for the primary spectrum.
void CREATE_APPEND_UNDO_FILE(int action, int unused, bool& undo_possible, bool& redo_possible);
