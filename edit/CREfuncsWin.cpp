#include "edit/CREfuncsWin.h"

#include "edit/SpecUNDOWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SpecRgnArrays.h"

namespace {
// A removed spike can have set the spectrum's whole intensity range: the band, the pile
// limits and the strip are taken afresh, as after background removal.
void REFRESH_AFTER_CRE() {
    RESET_YVALS();
    RESETSTACK();
    AFTERUPDATESP(REPAINT_ALL);
}
}  // namespace

void RUN_AUTO_CRE() {
    const EditRollback keep(PRIMARY_SPEC);
    if (AUTO_REMOVE_CRE_PRIMARY()) REFRESH_AFTER_CRE();
}

bool RUN_MANUAL_CRE() {
    const EditRollback keep(PRIMARY_SPEC);
    CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);   // the state to go back to, when it has none yet
    if (!ACCEPT_MANUAL_REMOVE_CRE()) return false;
    CREATE_APPEND_UNDO_FILE(UNDO_RECORD);
    REFRESH_AFTER_CRE();
    return true;
}

void ON_CREDBLCLICK(const PIXEL_POINT& mouse) { MARK_CRE_ZONE(mouse); }

void CLEARCRE() {
    CLEAR_CRE_ZONE();
    InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
}
