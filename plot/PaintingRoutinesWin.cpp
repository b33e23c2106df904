/*
 * Marks the stacked band under the mouse by drawing straight into the window through a DC of its
 * own. The slot marked last is remembered here, so moving within one band redraws nothing, while
 * entering another colours the new band and then puts the old one back to black. A mouse outside
 * every active band leaves the mark and the stored hit as they are.
 */
#include "plot/PaintingRoutinesWin.h"

#include "plot/BackgroundLabelWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnPainterWin.h"

namespace {
int MARKED_BEFORE = 0;   // the slot of the last marking
bool IS_ACTIVE(int s) { return SLOT(s) < SPECDATA.ACTIVE.size() && SPECDATA.ACTIVE[SLOT(s)]; }
}  // namespace

void CHECK_SPECRGN(const PIXEL_POINT& mouse) {
    auto& v = MAIN_VIEW_STATE;
    if (!v.STACK_MODE || NUM_SPECTRA <= 1) return;
    const auto& boxes = SPEC_DISPLAY_ARRAYS.HRGN;
    int hit = 0;
    for (int s = 1; s <= NUM_SPECTRA && static_cast<std::size_t>(s) <= boxes.size(); ++s) {
        if (IS_ACTIVE(s) && MOUSEINBOX(mouse, boxes[SLOT(s)])) {
            hit = s;
            break;
        }
    }
    if (hit == 0) return;
    // Stored before the early return, so the hit is right again even if it was reset while the
    // mark stayed.
    v.SPEC_RGN_HIT = hit;
    if (hit == MARKED_BEFORE) return;
    PAINT_INDV_SPEC(hit, RGB(255, 0, 0));
    DISPLAYSPECNAME(hit, RGB(0, 0, 0));
    // The number of spectra may have shrunk since the last marking, so the remembered slot is
    // checked first.
    if (MARKED_BEFORE >= 1 && MARKED_BEFORE <= NUM_SPECTRA) {
        // The white name goes first, so the black line then covers whatever its text cell wiped
        // out.
        DISPLAYSPECNAME(MARKED_BEFORE, RGB(255, 255, 255));
        PAINT_INDV_SPEC(MARKED_BEFORE, RGB(0, 0, 0));
    }
    MARKED_BEFORE = hit;
}

void PAINT_INDV_SPEC(int s, COLORREF colour) {
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SelectClipRgn(dc, MAIN_FRAME_RGN);
    OwnedPen pen(CreatePen(PS_SOLID, 1, colour));
    SelectGuard use(dc, pen.get());
    DRAW_SPEC_POLYLINE(dc, s, RGN_BOX(MAIN_FRAME_RGN));
}

void DISPLAYSPECNAME(int s, COLORREF colour) {
    if (s < 1 || s > NUM_SPECTRA || SLOT(s) >= SPECDATA.NAME.size() || SLOT(s) >= SPEC_DISPLAY_ARRAYS.HRGN.size())
        return;
    const PIXEL_BOX band = SPEC_DISPLAY_ARRAYS.HRGN[SLOT(s)];
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    OwnedFont font(MAKE_PLOT_FONT(14, 6, 700));
    SetTextColor(dc, colour);
    SetTextAlign(dc, 0);
    SelectGuard use(dc, font.get());
    std::string name = SPECDATA.NAME[SLOT(s)];
    const auto a = name.find_first_not_of(' ');
    name = a == std::string::npos ? std::string() : name.substr(a, name.find_last_not_of(' ') - a + 1);
    TextOutA(dc, MAIN_RGN_BOX.left, band.top, name.c_str(), static_cast<int>(name.size()));
}
