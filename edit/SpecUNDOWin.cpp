// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "edit/SpecUNDOWin.h"

void CREATE_APPEND_UNDO_FILE(int) {}
void CREATE_APPEND_UNDO_FILE(int, HWND) {}
void CREATE_APPEND_UNDO_FILE(int, int, bool& undo_possible, bool& redo_possible) {
    undo_possible = false;
    redo_possible = false;
}
