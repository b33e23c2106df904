/*
 * Joins the portable mapping to GDI regions: a region's box is read and passed on with its world
 * window to the core functions. It also makes the plot regions, which live in shared globals and
 * are replaced whenever the layout is set up.
 */
#include "plot/Region_FunctsWin.h"

PIXEL_BOX RGN_BOX(HRGN rgn) {
    RECT r{};
    if (!rgn || GetRgnBox(rgn, &r) == ERROR) return PIXEL_BOX{};
    return PIXEL_BOX{r.left, r.top, r.right, r.bottom};
}

RGN_VIEW VIEW_OF(const PLOT_RGN& rgn) {
    return RGN_VIEW{VIEW_WINDOW{rgn.XMIN, rgn.XMAX, rgn.YMIN, rgn.YMAX}, RGN_BOX(rgn.RGN)};
}

PLOT_RGN MAIN_PLOT_RGN() {
    const VIEW_WINDOW& w = MAIN_RGN_WINDOW;
    return PLOT_RGN{MAIN_RGN, w.XMIN, w.XMAX, w.YMIN, w.YMAX};
}

PLOT_RGN SEC_PLOT_RGN() {
    const VIEW_WINDOW& w = SEC_RGN_WINDOW;
    return PLOT_RGN{SEC_RGN, w.XMIN, w.XMAX, w.YMIN, w.YMAX};
}

void CONVERT_WORLD_TO_PIXELS(const PLOT_RGN& rgn, float x, float y, int& px, int& py) {
    // The box is read from the region again for each point; for long runs a PIXEL_MAPPER saves
    // that.
    CONVERT_WORLD_TO_PIXELS(VIEW_OF(rgn), x, y, px, py);
}

void CONVERT_PIXELS_TO_WORLD(const PLOT_RGN& rgn, float& x, float& y, int px, int py, bool& ok) {
    CONVERT_PIXELS_TO_WORLD(VIEW_OF(rgn), x, y, px, py, ok);
}

void IS_IN_REGION(const PLOT_RGN& rgn, int mode, WORLD_POINT& world, PIXEL_POINT& pixel, bool& inside) {
    IS_IN_REGION(VIEW_OF(rgn), mode, world, pixel, inside);
}

bool MOUSEINRGN(const PIXEL_POINT& p, HRGN rgn) { return MOUSEINBOX(p, RGN_BOX(rgn)); }

void FRAME_RECT_RGN(HRGN rgn, int width, int height, HWND window, HBRUSH brush) {
    if (!rgn) return;
    WindowDc dc(window);
    FrameRgn(dc, rgn, brush, width, height);
}

void CLIP_TO(HDC dc, HRGN rgn) { SelectClipRgn(dc, rgn); }   // the DC takes a copy

namespace {
void REPLACE(HRGN& target, const PIXEL_BOX& b) {
    // The old region is deleted here, so copies of its handle must not be used afterwards.
    if (target) DeleteObject(target);
    target = CreateRectRgn(b.left, b.top, b.right, b.bottom);
}
}  // namespace

void SETUPPLOTTINGRGNS(const PIXEL_BOX& mf, const PIXEL_BOX& sf) {
    REPLACE(MAIN_FRAME_RGN, mf);
    REPLACE(SEC_FRAME_RGN, sf);
    // A frame from 10 to 510 gives a plot from 12 to 508.
    MAIN_RGN_BOX = PIXEL_BOX{mf.left + 2, mf.top + 2, mf.right - 2, mf.bottom - 2};
    SEC_RGN_BOX = PIXEL_BOX{sf.left + 2, sf.top + 2, sf.right - 2, sf.bottom - 2};
    REPLACE(MAIN_RGN, MAIN_RGN_BOX);
    REPLACE(SEC_RGN, SEC_RGN_BOX);
    // Fills the height between the two frames, inset at the sides like the main plot.
    REPLACE(GAP_RGN, PIXEL_BOX{mf.left + 2, mf.bottom, mf.right - 2, sf.top});
    // The box as the region reports it (the platform orders the corners).
    MAIN_RGN_BOX = RGN_BOX(MAIN_RGN);
    SEC_RGN_BOX = RGN_BOX(SEC_RGN);
}
