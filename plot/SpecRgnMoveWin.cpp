/*
 * Draws a horizontal guide line during a drag and applies the move on release. LINE_SHOWN and
 * LINE_ROW remember the line on screen between calls, so that it can be erased by drawing it
 * again.
 */
#include "plot/SpecRgnMoveWin.h"

#include "plot/PaintingWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/ZoomOrganizerWin.h"

namespace {
bool LINE_SHOWN = false;
int LINE_ROW = 0;

void DRAW_GUIDE(HDC dc, const PIXEL_BOX& box, int row) {
    MoveToEx(dc, box.left, row, nullptr);
    LineTo(dc, box.right, row);
}
}  // namespace

void DRAW_MOVING(int action, int row) {
    if (action != 1 && action != 2) return;
    if (action == 2 && !LINE_SHOWN) return;
    const PIXEL_BOX box = RGN_BOX(MAIN_FRAME_RGN);
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SelectClipRgn(dc, MAIN_FRAME_RGN);
    OwnedPen pen(CreatePen(PS_DASHDOTDOT, 1, RGB(125, 125, 125)));
    SelectGuard use(dc, pen.get());
    // Under this mode a second identical stroke restores the pixels, so erasing needs the old row
    // and an unchanged picture beneath.
    RopGuard rop(dc, R2_NOTXORPEN);
    if (action == 2) {
        LINE_SHOWN = false;
        DRAW_GUIDE(dc, box, LINE_ROW);
        return;
    }
    if (LINE_SHOWN) DRAW_GUIDE(dc, box, LINE_ROW);
    LINE_SHOWN = true;
    DRAW_GUIDE(dc, box, row);
    LINE_ROW = row;
}

void MOVE_SPEC(const PIXEL_POINT& click, const PIXEL_POINT& release, int s) {
    // A refused slot moved nothing, so neither refresh runs.
    if (!MOVE_SPEC_PILE(click, release, s)) return;
    if (MAIN_VIEW_STATE.VERT_AUTOSCALE)
        GET_GLIMPSE(2);
    else
        AFTERUPDATESP(REPAINT_MAIN);
}
