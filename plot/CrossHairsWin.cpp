/*
 * Places, steps and removes the red cross over the main plot. It is drawn with an inverting raster
 * mode, so a second DRAWCROSS at the same pixel takes it off again. A double click or a step
 * therefore erases at CROSS_AT first, then changes the point, recomputes CROSS_AT and draws anew.
 * CROSS_AT must hold the pixel of the cross on the screen until that erase is done.
 */
#include "plot/CrossHairsWin.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_FunctsWin.h"
#include "shell/MainWindowStatusBarWin.h"

namespace {
PIXEL_POINT CROSS_AT;   // where the cross was last drawn
}

void DRAWCROSS() {
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    OwnedPen pen(CreatePen(PS_SOLID, 2, RGB(255, 0, 0)));
    // NOTXOR applied twice gives back the pixels below; over white it shows the pen's own red.
    RopGuard rop(dc, R2_NOTXORPEN);
    SelectClipRgn(dc, MAIN_FRAME_RGN);
    SelectGuard use(dc, pen.get());
    MoveToEx(dc, CROSS_AT.X - 8, CROSS_AT.Y, nullptr);
    LineTo(dc, CROSS_AT.X + 8, CROSS_AT.Y);
    MoveToEx(dc, CROSS_AT.X, CROSS_AT.Y - 8, nullptr);
    LineTo(dc, CROSS_AT.X, CROSS_AT.Y + 8);
}

void CROSSHAIR_DBLCLICK(const PIXEL_POINT& mouse) {
    auto& v = MAIN_VIEW_STATE;
    if (MOUSEINBOX(mouse, MAIN_RGN_BOX)) {
        int slot = 0, point = 0;
        if (!CROSSHAIR_PICK(mouse, slot, point)) {
            if (slot >= 1) { v.CROSS_SPEC = slot; v.CROSS_POINT = point; }
            return;
        }
        v.CROSS_SPEC = slot;
        v.CROSS_POINT = point;
        // Must come before CROSS_PIXEL overwrites CROSS_AT, or the old cross could no longer be
        // erased.
        if (v.CROSSHAIR_ON) DRAWCROSS();
        v.CROSSHAIR_ON = true;
        v.CROSS_X = SPECDATA.X[SLOT(slot)][SLOT(point)];
        CROSS_PIXEL(CROSS_AT);
        DRAWCROSS();
        DISPLAY_SBCROSS();
        return;
    }
    if (v.CROSSHAIR_ON) DRAWCROSS();
    v.CROSSHAIR_ON = false;
    DISPLAY_SBCROSS();
}

void CROSSHAIR_MOVE(int direction) {
    auto& v = MAIN_VIEW_STATE;
    const int k = CROSSHAIR_STEP_INDEX(direction);
    // Leaves before the erase: with no cross shown, DRAWCROSS would paint one.
    if (k == 0) return;
    DRAWCROSS();
    v.CROSS_POINT = k;
    v.CROSS_X = SPECDATA.X[SLOT(v.CROSS_SPEC)][SLOT(k)];
    CROSS_PIXEL(CROSS_AT);
    DRAWCROSS();
    DISPLAY_SBCROSS();
}

void CROSSHAIR_REPAINT() {
    if (!MAIN_VIEW_STATE.CROSSHAIR_ON) return;
    // Draws once without erasing, so the plot below must have been painted anew; over a cross
    // still visible this would remove it.
    if (CROSS_PIXEL(CROSS_AT)) DRAWCROSS();
}

void CROSSHAIR_FOLLOW_DATA() {
    auto& v = MAIN_VIEW_STATE;
    if (!v.CROSSHAIR_ON) return;
    if (SLOT_HAS_DATA(v.CROSS_SPEC) && v.CROSS_POINT >= 1 && v.CROSS_POINT <= SPECDATA.NUMDATA[SLOT(v.CROSS_SPEC)])
        v.CROSS_X = SPECDATA.X[SLOT(v.CROSS_SPEC)][SLOT(v.CROSS_POINT)];
    DISPLAY_SBCROSS();
}

void CROSSHAIR_OFF() {
    auto& v = MAIN_VIEW_STATE;
    v.CROSSHAIR_ON = false;
    v.CROSS_SPEC = 0;
    v.CROSS_POINT = 0;
    DISPLAY_SBCROSS();
}
