/*
 * Paints the manual removal zone on top of the main plot. It turns the zone marks into point
 * indices, draws a blue mark on the data point behind each set mark, and with both set joins the
 * preview points in red. It reads the shared mode flags and spectrum arrays and changes neither.
 */
#include "edit/MANCREpainterWin.h"

#include "edit/CREfuncs.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnArraysWin.h"

namespace {

// Draws a cross with arms of 7 pixels, then a diamond round it; the horizontal stroke ends at the
// right tip, where the diamond starts.
void DRAW_MARK(HDC dc, const PLOT_RGN& band, float x, float y) {
    int px = 0, py = 0;
    CONVERT_WORLD_TO_PIXELS(band, x, y, px, py);
    MoveToEx(dc, px, py - 7, nullptr);
    LineTo(dc, px, py + 7);
    MoveToEx(dc, px - 7, py, nullptr);
    LineTo(dc, px + 7, py);
    LineTo(dc, px, py + 7);
    LineTo(dc, px - 7, py);
    LineTo(dc, px, py - 7);
    LineTo(dc, px + 7, py);
}

}  // namespace

void PAINTMANCRE() {
    const auto& f = MODE_FLAGS;
    if (!f.MANCRE_LEFT_SET) return;
    int i1 = 0, i2 = 0;
    if (!MANCRE_ZONE_POINTS(i1, i2)) return;
    const std::size_t s = SLOT(PRIMARY_SPEC);
    const int n = SPECDATA.NUMDATA[s];
    // With one mark set, i2 stands for no chosen point, so only i1 has to lie in 1..n.
    if (f.MANCRE_RIGHT_SET ? !(1 <= i1 && i1 <= i2 && i2 <= n) : !(1 <= i1 && i1 <= n)) return;
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    HDC dc = GetDC(main);
    if (!dc) return;
    SelectClipRgn(dc, MAIN_FRAME_RGN);
    PLOT_RGN band;
    SHARERGN(band, PRIMARY_SPEC);
    const auto& x = SPECDATA.X[s];
    const auto& y = SPECDATA.Y[s];
    {
        HPEN blue = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(dc, blue);
        DRAW_MARK(dc, band, x[static_cast<std::size_t>(i1 - 1)], y[static_cast<std::size_t>(i1 - 1)]);
        if (f.MANCRE_RIGHT_SET)
            DRAW_MARK(dc, band, x[static_cast<std::size_t>(i2 - 1)], y[static_cast<std::size_t>(i2 - 1)]);
        // The old pen goes back first, since GDI does not delete a pen still selected into a
        // device context.
        SelectObject(dc, old);
        DeleteObject(blue);
    }
    if (f.MANCRE_RIGHT_SET) {
        HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, red);
        const std::vector<CRE_POINT> pts = MANCRE_PREVIEW_POINTS();
        for (std::size_t k = 0; k < pts.size(); ++k) {
            int px = 0, py = 0;
            CONVERT_WORLD_TO_PIXELS(band, pts[k].X, pts[k].Y, px, py);
            if (k == 0) MoveToEx(dc, px, py, nullptr);
            else LineTo(dc, px, py);
        }
        SelectObject(dc, old);
        DeleteObject(red);
    }
    SelectClipRgn(dc, nullptr);
    ReleaseDC(main, dc);
}
