/*
 * Carries the strokes computed by the portable core out as GDI lines on the main window. Each
 * painter computes its strokes first, then shares one helper that opens a window device context
 * and paints them clipped to the main frame or the strip. The painters for all peaks first check
 * the shared peak store.
 */
#include "xray-peaks/XrayPainterWin.h"

#include "plot/Region_FunctsWin.h"

namespace {

// Nothing to draw takes no device context.
void DRAW_ON_MAIN_WINDOW(HRGN clip, const std::vector<PAINT_STROKE>& strokes) {
    if (strokes.empty() || !WINDOW_HANDLES.HWND_MAIN) return;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    if (!dc) return;
    PAINT_STROKES(dc, clip, strokes);
}

}  // namespace

HPEN CREATE_STROKE_PEN(const PAINT_STROKE& s) {
    const COLORREF colour = RGB(s.R, s.G, s.B);
    // a cosmetic pen wider than one pixel draws solid whatever its style
    if (s.STYLE != STROKE_SOLID && s.WIDTH > 1) {
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        const DWORD style = PS_GEOMETRIC | PS_ENDCAP_FLAT | static_cast<DWORD>(s.STYLE);
        return ExtCreatePen(style, static_cast<DWORD>(s.WIDTH), &brush, 0, nullptr);
    }
    return CreatePen(s.STYLE, s.WIDTH, colour);
}

void PAINT_STROKES(HDC dc, HRGN clip, const std::vector<PAINT_STROKE>& strokes) {
    SelectClipRgn(dc, clip);
    for (const PAINT_STROKE& s : strokes) {
        OwnedPen pen(CREATE_STROKE_PEN(s));
        // A pen that could not be made costs only its own stroke; the later ones still draw.
        if (!pen.get()) continue;
        // Declared after the pen, so destroyed before it: GDI must not delete a pen that is still
        // selected.
        SelectGuard use(dc, pen.get());
        for (const PEN_MOVE& m : s.MOVES) {
            if (m.DRAW) LineTo(dc, m.X, m.Y);
            else MoveToEx(dc, m.X, m.Y, nullptr);
        }
    }
    // Removes clipping altogether; a region selected before the call is not restored.
    SelectClipRgn(dc, nullptr);
}

void DRAW_HKL_LINES() { DRAW_ON_MAIN_WINDOW(MAIN_FRAME_RGN, HKL_LINE_STROKES()); }

void DRAW_PEAKS(const PEAK_RECORD& rec) { DRAW_ON_MAIN_WINDOW(MAIN_FRAME_RGN, PEAK_CURVE_STROKES(rec)); }

void DRAW_ALL_XRAY_PEAKS() {
    const auto& S = X_RAY_PEAK_STORE;
    if (!S.MADE || S.NUM_PEAKS <= 0) return;
    const auto n = static_cast<std::size_t>(S.NUM_PEAKS);
    // One array shorter than the peak count stops all curves, since the loop indexes the four in
    // parallel.
    if (S.PEAK_LOCS.size() < n || S.PEAK_WID.size() < n || S.PEAK_INTS.size() < n || S.PEAK_BG.size() < n) return;
    for (std::size_t i = 0; i < n; ++i) DRAW_PEAKS({S.PEAK_INTS[i], S.PEAK_WID[i], S.PEAK_LOCS[i], S.PEAK_BG[i]});
}

void DRAW_PEAK_TICKS(const float* peak_loc, int n) { DRAW_ON_MAIN_WINDOW(SEC_FRAME_RGN, PEAK_TICK_STROKES(peak_loc, n)); }

void DRAW_ALL_XRAY_PEAK_TICKS() {
    const auto& S = X_RAY_PEAK_STORE;
    // Ticks need positions only, so the other arrays are not checked.
    if (!S.MADE || S.NUM_PEAKS <= 0 || S.PEAK_LOCS.size() < static_cast<std::size_t>(S.NUM_PEAKS)) return;
    DRAW_PEAK_TICKS(S.PEAK_LOCS.data(), S.NUM_PEAKS);
}
