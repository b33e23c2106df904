/*
 * Draws the primary spectrum into the overview strip as black polylines, clipped to the strip's
 * frame region, and returns without drawing when that spectrum is not ready.
 */
#include "plot/ScrollErrorDataPainterWin.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnPainter.h"
#include "plot/SpecRgnPainterWin.h"

#include <vector>

void PAINT_MAIN_SCROLLERRORDATA() {
    const int p = PRIMARY_SPEC;
    if (NUM_SPECTRA < 1 || p < 1 || p > NUM_SPECTRA || !COLLECTION_READY() || !SLOT_HAS_DATA(p)) return;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SelectClipRgn(dc, SEC_FRAME_RGN);
    OwnedPen pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    // Locals are destroyed in reverse order, so this guard ends before the pen it selected, and
    // the pen before the device context.
    SelectGuard use(dc, pen.get());
    POLYLINE_SET lines;
    BUILD_SPEC_POLYLINE(STRIP_VIEW(), RGN_BOX(SEC_FRAME_RGN), SPECDATA.X[SLOT(p)].data(),
                        SPECDATA.Y[SLOT(p)].data(), SPECDATA.NUMDATA[SLOT(p)], lines);
    if (lines.COUNTS.empty()) return;
    std::vector<POINT> pts(lines.PTS.size());
    for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = POINT{lines.PTS[i].X, lines.PTS[i].Y};
    // Each count says how many consecutive points form one line.
    std::vector<DWORD> counts(lines.COUNTS.begin(), lines.COUNTS.end());
    PolyPolyline(dc, pts.data(), counts.data(), static_cast<DWORD>(counts.size()));
}
