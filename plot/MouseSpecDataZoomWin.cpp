/*
 * Routes button and mouse events over the plot to either a spectrum drag or a zoom drag. Hovering
 * sets MOUSE_ON_SPEC, the next press reads it to choose the kind of drag, and the release finishes
 * that kind: MOVE_SPEC for a spectrum, DICTATE_ZOOMING for a box. The main plot's rubber band is
 * drawn by inversion, so BAND_DRAWN and BAND_CORNER have to match the screen for it to be erased.
 * After a zoom, ZOOM_MAIN runs the redraw that the evaluation asked for.
 */
#include "plot/MouseSpecDataZoomWin.h"

#include "plot/CursorWin.h"
#include "plot/MouseScrollErrorZoomWin.h"
#include "plot/PaintingRoutinesWin.h"
#include "plot/PaintingWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/SpecRgnMove.h"
#include "plot/SpecRgnMoveWin.h"
#include "plot/ZoomOrganizerWin.h"
#include "shell/MainWindowStatusBarWin.h"
#include "spectra/FileManagerDialogWin.h"

namespace {
bool SPEC_DRAG_ON = false;     // from a press over a spectrum until the release
bool BAND_DRAWN = false;       // the main plot's rubber band is on the screen
PIXEL_POINT BAND_CORNER;       // its second corner as last drawn
}  // namespace

void ON_LBCLICK(const PIXEL_POINT& click) {
    if (MAIN_VIEW_STATE.MOUSE_ON_SPEC) {
        // Returning here keeps the zoom band from being started, so the moves that follow shift
        // the spectrum alone.
        SPEC_DRAG_ON = true;
        return;
    }
    ORGANIZE_ZOOMING(1, click, click);
}

void ON_MOUSEMOVE(WPARAM key_flags, const PIXEL_POINT& click, const PIXEL_POINT& mouse) {
    auto& v = MAIN_VIEW_STATE;
    const bool in_main = MOUSEINBOX(mouse, MAIN_RGN_BOX);
    DISPLAY_SBMOUSE(mouse);
    DISPLAY_SBXRAY(mouse);
    CHECK_SPECRGN(mouse);
    if (key_flags == MK_LBUTTON) {
        if (SPEC_DRAG_ON) {
            DRAW_MOVING(1, mouse.Y);
            SET_PLOT_CURSOR(CURSOR_MOVE);
        } else {
            ORGANIZE_ZOOMING(2, click, mouse);
            SET_PLOT_CURSOR(CURSOR_ZOOM);
        }
        // Leaves before NEARSPEC, so SPEC_UNDER_MOUSE keeps the slot found before the press, even
        // when the drag passes over other spectra.
        return;
    }
    // No left-button drag is going on here, so one whose release never arrived is dropped.
    SPEC_DRAG_ON = false;
    v.SPEC_UNDER_MOUSE = NEARSPEC(mouse);
    // In stack mode MOUSE_ON_SPEC is left false, so a press there starts a zoom and never a
    // spectrum drag.
    if (v.SPEC_UNDER_MOUSE > 0 && !v.STACK_MODE) {
        v.MOUSE_ON_SPEC = true;
        SET_PLOT_CURSOR(CURSOR_MOVE);
        return;
    }
    if (in_main) SET_PLOT_CURSOR(CURSOR_ZOOM);
    v.MOUSE_ON_SPEC = false;
}

void ON_LBUP(const PIXEL_POINT& click, const PIXEL_POINT& mouse) {
    if (SPEC_DRAG_ON) {
        // Cleared before the move is carried out, so the drag is over whatever MOVE_SPEC does.
        SPEC_DRAG_ON = false;
        DRAW_MOVING(2, 0);
        MOVE_SPEC(click, mouse, MAIN_VIEW_STATE.SPEC_UNDER_MOUSE);
        return;
    }
    DICTATE_ZOOMING(click, mouse);
}

void DRAW_ZOOM_BOX(const PIXEL_POINT& a, const PIXEL_POINT& b, HDC dc) {
    MoveToEx(dc, a.X, a.Y, nullptr);
    LineTo(dc, a.X, b.Y);
    LineTo(dc, b.X, b.Y);
    LineTo(dc, b.X, a.Y);
    LineTo(dc, a.X, a.Y);
}

void ZOOM_BOX(int action, const PIXEL_POINT& a, const PIXEL_POINT& b) {
    if (action == 1) {
        // Only forgets the band and draws nothing; a band still visible would stay on the screen.
        BAND_DRAWN = false;
        return;
    }
    if (action != 2 && action != 3) return;
    if (action == 3 && !BAND_DRAWN) return;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SelectClipRgn(dc, MAIN_FRAME_RGN);
    OwnedPen pen(CreatePen(PS_DASHDOTDOT, 1, RGB(0, 0, 255)));
    SelectGuard use(dc, pen.get());
    RopGuard rop(dc, R2_NOTXORPEN);
    if (BAND_DRAWN) DRAW_ZOOM_BOX(a, BAND_CORNER, dc);   // erases the band as last drawn
    // Only the second corner is stored. The caller must pass the same a during the whole drag, or
    // the erasing redraw would miss the old lines.
    BAND_CORNER = b;
    if (action == 2) {
        DRAW_ZOOM_BOX(a, b, dc);
        BAND_DRAWN = true;
    }
}

void DICTATE_ZOOMING(const PIXEL_POINT& click, const PIXEL_POINT& mouse) {
    // Evaluated once for both tests; a drag that touches neither region at its ends does nothing.
    const int target = DICTATE_TARGET(click, mouse);
    if (target == DICTATE_MAIN) ZOOM_MAIN(click, mouse);
    if (target == DICTATE_STRIP) ZOOM_ERR(click, mouse);
}

void ZOOM_MAIN(const PIXEL_POINT& click, const PIXEL_POINT& mouse) {
    switch (ZOOM_MAIN_VIEW(click, mouse)) {
    case ZOOM_FOLLOW::NOTHING:
        ZOOM_BOX(3, click, mouse);   // nothing to evaluate: the band goes at once
        // Skips the steps after the switch too, so the strip's saved view survives a mere click.
        return;
    case ZOOM_FOLLOW::STACK_REPAINT:
        // A stacked zoom is recorded and shown in the strip like every other zoom.
        AFTERUPDATESP(REPAINT_MAIN);
        break;
    case ZOOM_FOLLOW::GLIMPSE: GET_GLIMPSE(2); break;
    case ZOOM_FOLLOW::REFRESH: AFTERUPDATESP(REPAINT_MAIN); break;
    case ZOOM_FOLLOW::ERASE_BAND: ZOOM_BOX(3, click, mouse); break;
    // ZOOM_MAIN_VIEW does not return this value; the strip's own ZOOM_ERR handles it.
    case ZOOM_FOLLOW::STRIP_REPAINT: break;
    }
    // Reached by every result except NOTHING, even when only the band was erased.
    DBLCLICKINRGN(DBLCLICK_FORGET);
    SET_UP_FILEMANAGER_BUTTONS();
}
