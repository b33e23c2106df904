/*
 * Draws the highlight of the main view in the overview strip and carries out the strip's double
 * clicks. A view change runs through ADJUSTZRGN, which recomputes the zone and then has
 * HIGHLIGHT_ZONE wipe the old marks and draw new ones. SEC_RGN_STATE carries the last drawn pixels
 * and the saved view from one call to the next.
 */
#include "plot/SecRgnViewerWin.h"

#include "plot/PaintingWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/ZoomOrganizer.h"
#include "plot/ZoomOrganizerWin.h"
#include "spectra/FileManagerDialogWin.h"

void ADJUSTZRGN(float XMIN, float XMAX, float YMIN, float YMAX) {
    // With no overlap the highlight stays as it was last drawn.
    if (COMPUTE_VIEW_ZONE(XMIN, XMAX, YMIN, YMAX)) HIGHLIGHT_ZONE(1);
}

namespace {
void FILL(HDC dc, const PIXEL_BOX& b, HBRUSH brush) {
    OwnedRgn r(CreateRectRgn(b.left, b.top, b.right, b.bottom));
    FillRgn(dc, r.get(), brush);
}
void FRAME(HDC dc, const PIXEL_BOX& b, HBRUSH brush, int w, int h) {
    OwnedRgn r(CreateRectRgn(b.left, b.top, b.right, b.bottom));
    FrameRgn(dc, r.get(), brush, w, h);
}
}  // namespace

void HIGHLIGHT_ZONE(int action) {
    if (action != 1 || !WINDOW_HANDLES.HWND_MAIN) return;
    auto& st = SEC_RGN_STATE;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SelectClipRgn(dc, SEC_FRAME_RGN);
    OwnedBrush grey(CreateSolidBrush(RGB(180, 180, 180)));
    OwnedBrush blue(CreateSolidBrush(RGB(0, 0, 220)));
    OwnedBrush white(CreateSolidBrush(RGB(255, 255, 255)));
    // Has to come before COMPUTE_ZONE_PIXELS, which overwrites the pixels needed to wipe the old
    // highlight.
    HIGHLIGHT_RECTS old = ZONE_RECTS(st.ZONE, st.COLUMN);
    FILL(dc, old.below, white.get());
    FILL(dc, old.above, white.get());
    FRAME(dc, old.column, white.get(), 3, 1);
    COMPUTE_ZONE_PIXELS();
    const HIGHLIGHT_RECTS now = ZONE_RECTS(st.ZONE, st.COLUMN);
    // The old region handle is freed first; otherwise each redraw would leak one.
    if (VIEW_ZONE_RGN) DeleteObject(VIEW_ZONE_RGN);
    VIEW_ZONE_RGN = CreateRectRgn(now.column.left, now.column.top, now.column.right, now.column.bottom);
    FILL(dc, now.below, grey.get());
    FILL(dc, now.above, grey.get());
    FRAME(dc, now.column, blue.get(), 3, 1);
    // Covers the outer line of the blue frame, which leaves blue two pixels wide at the left and
    // right sides.
    FRAME(dc, now.column, white.get(), 1, 1);
}

void DBLCLICKINRGN(int mode) {
    auto& st = SEC_RGN_STATE;
    auto& v = MAIN_VIEW_STATE;
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    if (mode == DBLCLICK_IN_ZONE) {
        v.VERT_AUTOSCALE = !v.VERT_AUTOSCALE;
        if (!st.VIEW_SAVED) {
            // Stored before the fitted view is requested, so that the next click in the zone can
            // bring this window back.
            st.SAVED_VIEW = MAIN_RGN_WINDOW;
            GET_GLIMPSE(2);
            st.VIEW_SAVED = true;
        } else {
            MAIN_RGN_WINDOW = st.SAVED_VIEW;
            AFTERUPDATESP(REPAINT_MAIN);
            st.VIEW_SAVED = false;
        }
        // Read after both branches, so the zoom record and the highlight get the window now in
        // force.
        VIEW_WINDOW w = MAIN_RGN_WINDOW;
        GET_ZOOM_RGN(ZOOM_RECORD, w.XMIN, w.XMAX, w.YMIN, w.YMAX);
        if (main && GAP_RGN) InvalidateRgn(main, GAP_RGN, TRUE);
        if (main && MAIN_FRAME_RGN) InvalidateRgn(main, MAIN_FRAME_RGN, TRUE);
        ADJUSTZRGN(w.XMIN, w.XMAX, w.YMIN, w.YMAX);
        SET_UP_FILEMANAGER_BUTTONS();
    } else if (mode == DBLCLICK_IN_STRIP) {
        FULL_PRIMARY_VIEW();
        if (v.VERT_AUTOSCALE)
            GET_GLIMPSE(2);
        else
            AFTERUPDATESP(REPAINT_MAIN);
        // The saved view is dropped, so the next click in the zone saves a fresh one.
        st.VIEW_SAVED = false;
        SET_UP_FILEMANAGER_BUTTONS();
    } else if (mode == DBLCLICK_FORGET) {
        st.VIEW_SAVED = false;
    }
}
