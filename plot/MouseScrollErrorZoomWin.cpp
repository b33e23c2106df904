/*
 * Draws the rubber band of the overview strip and carries out what a finished drag there asks for.
 * The band is drawn by inversion, so each move first redraws it at BAND_CORNER to erase it and
 * then draws it at the new corner. Action 1 has to come at the press: it clears BAND_DRAWN and
 * reads the strip's edges that later drawing uses.
 */
#include "plot/MouseScrollErrorZoomWin.h"

#include "plot/MouseSpecDataZoom.h"
#include "plot/PaintingWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/ZoomOrganizerWin.h"
#include "spectra/FileManagerDialogWin.h"

namespace {
bool BAND_DRAWN = false;
PIXEL_POINT BAND_CORNER;
int STRIP_TOP = 0, STRIP_BOTTOM = 0;   // edges of the strip's box, read at the press
}  // namespace

void DRAW_SCROLLERROR_ZOOM_BOX(int action, const PIXEL_POINT& a, const PIXEL_POINT& b, HDC dc) {
    if (action == 1) {
        const PIXEL_BOX box = RGN_BOX(SEC_RGN);
        STRIP_TOP = box.top;
        STRIP_BOTTOM = box.bottom;
    } else if (action == 2) {
        // Only the columns of a and b count; the box always spans the full height of the strip.
        MoveToEx(dc, a.X, STRIP_BOTTOM, nullptr);
        LineTo(dc, a.X, STRIP_TOP);
        LineTo(dc, b.X, STRIP_TOP);
        LineTo(dc, b.X, STRIP_BOTTOM);
        LineTo(dc, a.X, STRIP_BOTTOM);
    }
}

void ZOOM_SCROLLERROR_BOX(int action, const PIXEL_POINT& a, const PIXEL_POINT& b) {
    if (action == 1) {
        BAND_DRAWN = false;
        DRAW_SCROLLERROR_ZOOM_BOX(1, a, b, nullptr);
        return;
    }
    if (action != 2 && action != 3) return;
    // With no band on the screen, the inverting redraw would paint one instead of erasing it.
    if (action == 3 && !BAND_DRAWN) return;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SelectClipRgn(dc, SEC_FRAME_RGN);
    OwnedPen pen(CreatePen(PS_DASHDOTDOT, 1, RGB(125, 125, 125)));
    SelectGuard use(dc, pen.get());
    RopGuard rop(dc, R2_NOTXORPEN);
    if (BAND_DRAWN) DRAW_SCROLLERROR_ZOOM_BOX(2, a, BAND_CORNER, dc);
    BAND_CORNER = b;
    if (action == 2) {
        DRAW_SCROLLERROR_ZOOM_BOX(2, a, b, dc);
        BAND_DRAWN = true;
    }
}

void ZOOM_ERR(const PIXEL_POINT& click, const PIXEL_POINT& mouse) {
    // The band goes first, while the picture it was drawn on is still there.
    ZOOM_SCROLLERROR_BOX(3, click, mouse);
    switch (ZOOM_ERR_VIEW(click, mouse)) {
    case ZOOM_FOLLOW::GLIMPSE: GET_GLIMPSE(2); break;
    case ZOOM_FOLLOW::STRIP_REPAINT: {
        // A copy, so the four limits passed on stay as evaluated even if the window changes
        // meanwhile.
        const VIEW_WINDOW w = MAIN_RGN_WINDOW;
        ADJUSTZRGN(w.XMIN, w.XMAX, w.YMIN, w.YMAX);
        REPAINTRGNS(REPAINT_MAIN);
        break;
    }
    // NOTHING left the view as it was, so the buttons need no refresh.
    default: return;
    }
    SET_UP_FILEMANAGER_BUTTONS();   // "Zoom Out" follows ZOOMED_OUT at once
}
