/*
 * Routes mouse presses, moves and double clicks to the zooming of the main plot or the overview
 * strip, and refits or resets the main view. A press clears ZOOM_TARGET, the first move inside
 * either box sets it, and later moves go to that target's routine alone. View changes are made in
 * the shared main-view state before AFTERUPDATESP refreshes.
 */
#include "plot/ZoomOrganizerWin.h"

#include "plot/MainRgnViewer.h"
#include "plot/MouseScrollErrorZoomWin.h"
#include "plot/MouseSpecDataZoom.h"
#include "plot/MouseSpecDataZoomWin.h"
#include "plot/PaintingWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/SpecRgnArrays.h"
#include "spectra/FileManagerDialogWin.h"

namespace {
int ZOOM_TARGET = 0;   // 0 none chosen yet, 1 the main plot, 2 the overview strip
bool COLLECTION_PRESENT() { return NUM_SPECTRA > 0 && !SPECDATA.X.empty() && !SPECDATA.Y.empty() && !SPECDATA.NUMDATA.empty(); }
}  // namespace

void ORGANIZE_ZOOMING(int mode, const PIXEL_POINT& click, const PIXEL_POINT& mouse) {
    if (!COLLECTION_PRESENT()) return;
    if (mode == 1) {
        ZOOM_TARGET = 0;
        ZOOM_BOX(1, click, mouse);
        ZOOM_SCROLLERROR_BOX(1, click, mouse);
    } else if (mode == 2) {
        // Chosen once per press, so a drag that leaves its box keeps its target; outside both
        // boxes it stays 0 and the next move tries again.
        if (ZOOM_TARGET == 0) {
            if (MOUSEINBOX(mouse, MAIN_RGN_BOX))
                ZOOM_TARGET = 1;
            else if (MOUSEINBOX(mouse, SEC_RGN_BOX))
                ZOOM_TARGET = 2;
            return;   // the band is first drawn at the next move
        }
        if (ZOOM_TARGET == 1) ZOOM_BOX(2, click, mouse);
        if (ZOOM_TARGET == 2) ZOOM_SCROLLERROR_BOX(2, click, mouse);
    } else if (mode == 4) {
        if (!MOUSEINBOX(mouse, SEC_RGN_BOX)) return;
        DBLCLICKINRGN(MOUSEINRGN(click, VIEW_ZONE_RGN) ? DBLCLICK_IN_ZONE : DBLCLICK_IN_STRIP);
    }
}

void ZOOM_OUT() {
    MAIN_VIEW_STATE.ZOOMED_OUT = true;
    MAINRGNRESET();
    AFTERUPDATESP(REPAINT_MAIN);
    float a = 0, b = 0, c = 0, d = 0;
    GET_ZOOM_RGN(ZOOM_CLEAR, a, b, c, d);
    SET_UP_FILEMANAGER_BUTTONS();
}

void GET_GLIMPSE(int mode) {
    ADJUST_SPECRGNS();
    // The window's own y fields are passed in, so they keep their range when no visible point lies
    // in the x range.
    TOTMINMAX(MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX, MAIN_RGN_WINDOW.YMIN, MAIN_RGN_WINDOW.YMAX);
    AFTERUPDATESP(mode);
}

void ADJUST_SSCROLL() {
    MAIN_VIEW_STATE.VERT_AUTOSCALE = !MAIN_VIEW_STATE.VERT_AUTOSCALE;
    // Only switching on refits; switching off leaves the current y range.
    if (MAIN_VIEW_STATE.VERT_AUTOSCALE) GET_GLIMPSE(2);
    SET_UP_FILEMANAGER_BUTTONS();
}
