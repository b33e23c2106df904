#include "edit/CREfuncsWin.h"

void RUN_AUTO_CRE() { AUTO_REMOVE_CRE_PRIMARY(); }

void ON_CREDBLCLICK(const PIXEL_POINT& mouse) { MARK_CRE_ZONE(mouse); }

void CLEARCRE() {
    CLEAR_CRE_ZONE();
    InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
}
