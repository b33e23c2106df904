/*
 * Sets the hand or zoom cursor, with the system arrow replacing a null handle.
 */
#include "plot/CursorWin.h"

void SET_PLOT_CURSOR(int which) {
    HCURSOR c = which == CURSOR_MOVE ? WINDOW_HANDLES.HCURSOR_MOVE : WINDOW_HANDLES.HCURSOR_ZOOM;
    if (!c) c = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    SetCursor(c);
}
