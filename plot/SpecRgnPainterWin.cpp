/*
 * Paints the spectra of the main plot with GDI. PAINT_SPECRGNS checks the collection, sets the
 * clip region and passes its device context to PAINT_SPECRGNS_ON, which selects a pen for each
 * step of SPEC_PAINT_ORDER and lets DRAW_SPEC_POLYLINE build and send the lines. With nothing
 * loaded INI_DISP writes a name instead.
 */
#include "plot/SpecRgnPainterWin.h"

#include "plot/BackgroundLabelWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnArrays.h"

#include <vector>

bool COLLECTION_READY() {
    // Without the max, a negative count would turn into a huge unsigned size.
    const auto n = static_cast<std::size_t>(std::max(NUM_SPECTRA, 0));
    const auto& d = SPECDATA;
    return d.NAME.size() >= n && d.PATH.size() >= n && d.X.size() >= n && d.Y.size() >= n &&
           d.Y_EXTREMES.size() >= n && d.NUMDATA.size() >= n && d.ACTIVE.size() >= n;
}

long long DRAW_SPEC_POLYLINE(HDC dc, int s, const PIXEL_BOX& box) {
    if (!SLOT_HAS_DATA(s)) return 0;
    RGN_VIEW band;
    SHARERGN(band, s);
    // The static buffers are shared by all calls, so this function must not run on two threads at
    // once.
    static POLYLINE_SET lines;   // reused: no allocation per paint once grown
    lines.CLEAR();
    BUILD_SPEC_POLYLINE(band, box, SPECDATA.X[SLOT(s)].data(), SPECDATA.Y[SLOT(s)].data(),
                        SPECDATA.NUMDATA[SLOT(s)], lines);
    if (lines.COUNTS.empty()) return 0;
    static std::vector<POINT> pts;
    static std::vector<DWORD> counts;
    pts.resize(lines.PTS.size());
    for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = POINT{lines.PTS[i].X, lines.PTS[i].Y};
    counts.assign(lines.COUNTS.begin(), lines.COUNTS.end());
    // GDI needs at least two points per polyline, which COLUMN_REDUCER ensures before it records a
    // count.
    PolyPolyline(dc, pts.data(), counts.data(), static_cast<DWORD>(counts.size()));
    return lines.SEGMENTS();
}

void PAINT_SPECRGNS() {
    // Reset first, so that the early returns below leave 0 rather than the previous paint's count.
    PAINT_SEGMENTS_LAST = 0;
    if (NUM_SPECTRA < 1) {
        INI_DISP();
        return;
    }
    if (!COLLECTION_READY()) return;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SelectClipRgn(dc, MAIN_FRAME_RGN);
    PAINT_SEGMENTS_LAST = PAINT_SPECRGNS_ON(dc, RGN_BOX(MAIN_FRAME_RGN));
}

long long PAINT_SPECRGNS_ON(HDC dc, const PIXEL_BOX& box) {
    long long segments = 0;
    for (const PAINT_STEP& step : SPEC_PAINT_ORDER()) {
        const COLORREF colour = step.colour == 0 ? RGB(0, 0, 0) : AS_COLORREF(RAND_BRUSH_COLOUR(step.colour));
        OwnedPen pen(CreatePen(PS_SOLID, 1, colour));
        // Declared after the pen, so it is destroyed before it; GDI does not delete a pen that is
        // still selected.
        SelectGuard use(dc, pen.get());
        segments += DRAW_SPEC_POLYLINE(dc, step.slot, box);
    }
    return segments;
}

void INI_DISP() {
    const PIXEL_BOX b = MAIN_RGN_BOX;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    OwnedFont font(MAKE_PLOT_FONT(75, 30, 400));
    SelectGuard use(dc, font.get());
    // With TA_CENTER this x is the middle of the text: edges 100 and 300 give 200.
    const int x = NEAREST_INT(static_cast<float>(b.left) + 0.5f * static_cast<float>(b.right - b.left));
    const int y = NEAREST_INT(0.5f * static_cast<float>(b.bottom - b.top));
    static const char NAME[] = "Veldrimax";
    // The array holds 10 bytes with its terminator, so 9 characters are drawn.
    TextOutA(dc, x, y, NAME, static_cast<int>(sizeof NAME - 1));
}
