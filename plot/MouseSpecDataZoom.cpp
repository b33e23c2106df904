/*
 * Turns a press and a release point into a new main view. DICTATE_TARGET chooses the region; the
 * view functions then convert both points to world units, clamp x to the data limits, write
 * MAIN_RGN_WINDOW and return a ZOOM_FOLLOW that tells the caller what to redraw. In the main plot
 * ZOOM_IN decides the direction: a box with data zooms in, one without steps back in the zoom
 * history. A drag in the strip sets the x range and may fit y to the primary spectrum.
 */
#include "plot/MouseSpecDataZoom.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"
#include "plot/ZoomOrganizer.h"

#include <algorithm>
#include <cstdlib>

bool ZOOM_IN(float XLO, float XHI, float YLO, float YHI) {
    bool result = false;
    for (int s = 1; s <= NUM_SPECTRA; ++s) {
        if (!SLOT_HAS_DATA(s)) continue;
        const auto& x = SPECDATA.X[SLOT(s)];
        const auto& y = SPECDATA.Y[SLOT(s)];
        const int n = SPECDATA.NUMDATA[SLOT(s)];
        const int i1 = NEAREST_POINT_INDEX(x, n, XLO);
        const int i2 = NEAREST_POINT_INDEX(x, n, XHI);
        // Needs two different points: a box so narrow that both edges have the same nearest point
        // counts as empty for this spectrum.
        if (!(0 < i1 && i1 < i2 && i2 <= n)) continue;
        float lo = 1.0e9f, hi = -1.0e9f;
        RGN_VIEW band;
        SHARERGN(band, s);
        const PIXEL_MAPPER m(band);
        for (int k = i1; k <= i2; ++k) {
            int px = 0, py = 0;
            // The box is in main view units, but each spectrum is drawn through its own band. So y
            // goes to its pixel row by the band and from there back to world units by the main
            // view; px stays 0 because only wy is used.
            if (m.valid) py = m.ROW(m.OFFSET_Y(y[SLOT(k)]));
            float wx = 0.0f, wy = 0.0f;
            bool ok = true;
            CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), wx, wy, px, py, ok);
            lo = std::min(lo, wy);
            hi = std::max(hi, wy);
        }
        // Overlap of lo..hi with YLO..YHI. A box of 40 to 60 inside data of 10 to 90 meets the
        // first test; a flat run at 50, where lo equals hi, is caught by the third.
        if ((lo <= YLO && YLO < hi) || (lo < YHI && YHI <= hi) || (YLO <= lo && lo < YHI) ||
            (YLO < hi && hi <= YHI))
            result = true;
    }
    return result;
}

int DICTATE_TARGET(const PIXEL_POINT& p, const PIXEL_POINT& q) {
    // Both regions are tried for p before q is looked at, so a drag from the strip into the main
    // plot still belongs to the strip.
    for (const PIXEL_POINT& pt : {p, q}) {
        WORLD_POINT w;
        PIXEL_POINT px = pt;
        bool in_main = false, in_strip = false;
        IS_IN_REGION(MAIN_VIEW(), IN_RGN_PIXEL_TO_WORLD, w, px, in_main);
        IS_IN_REGION(STRIP_VIEW(), IN_RGN_PIXEL_TO_WORLD, w, px, in_strip);
        if (in_main) return DICTATE_MAIN;
        if (in_strip) return DICTATE_STRIP;
    }
    return DICTATE_NONE;
}

namespace {
WORLD_POINT TO_WORLD(const RGN_VIEW& rgn, const PIXEL_POINT& p) {
    WORLD_POINT w;
    PIXEL_POINT px = p;
    // The flag is ignored, since a drag may be released outside the region; the callers clamp x
    // afterwards.
    bool inside = false;
    IS_IN_REGION(rgn, IN_RGN_PIXEL_TO_WORLD, w, px, inside);
    return w;
}
}  // namespace

ZOOM_FOLLOW ZOOM_MAIN_VIEW(const PIXEL_POINT& p, const PIXEL_POINT& q) {
    auto& v = MAIN_VIEW_STATE;
    // Measured in columns: 100 to 105 is still a click, 100 to 106 is a zoom.
    if (std::abs(q.X - p.X) <= 5) return ZOOM_FOLLOW::NOTHING;
    const WORLD_POINT a = TO_WORLD(MAIN_VIEW(), p), b = TO_WORLD(MAIN_VIEW(), q);
    float XLO = std::max(std::min(a.X, b.X), v.DATA_XMIN);
    float XHI = std::min(std::max(a.X, b.X), v.DATA_XMAX);
    float YLO = std::min(a.Y, b.Y);
    float YHI = std::max(a.Y, b.Y);
    // Clamping can also make the x limits equal, and a window without width or height could not be
    // mapped.
    if (XLO == XHI || YLO == YHI) return ZOOM_FOLLOW::NOTHING;

    if (ZOOM_IN(XLO, XHI, YLO, YHI)) {
        v.ZOOMED_OUT = false;
        MAIN_RGN_WINDOW.XMIN = XLO;
        MAIN_RGN_WINDOW.XMAX = XHI;
        if (v.STACK_MODE) {
            MAIN_RGN_WINDOW.YMIN = v.STACK_YMIN;
            MAIN_RGN_WINDOW.YMAX = v.STACK_YMAX;
            ADJUST_SPECRGNS();
            return ZOOM_FOLLOW::STACK_REPAINT;
        }
        // Only x is set by now; y is left to the follow-up, which is why the pile limits are not
        // applied here.
        if (v.VERT_AUTOSCALE) return ZOOM_FOLLOW::GLIMPSE;
        MAIN_RGN_WINDOW.YMIN = std::max(YLO, v.PILE_YMIN);
        MAIN_RGN_WINDOW.YMAX = std::min(YHI, v.PILE_YMAX);
        return ZOOM_FOLLOW::REFRESH;
    }

    // No data in the box: back one view, laid around the current view's centre.
    GET_ZOOM_RGN(ZOOM_BACK, XLO, XHI, YLO, YHI);
    // Only the width of the earlier view is used, not its place. With a view of 200 to 300, an
    // earlier width of 400 and data from 0 to 1000, XHI becomes 300 + 150 = 450 and XLO 50, so the
    // centre stays at 250. If the data ended at 400, the window would slide to 0 to 400 and keep
    // its width.
    const float w = XHI - XLO;
    XHI = std::min(MAIN_RGN_WINDOW.XMAX + (w - (MAIN_RGN_WINDOW.XMAX - MAIN_RGN_WINDOW.XMIN)) * 0.5f, v.DATA_XMAX);
    XLO = std::max(XHI - w, v.DATA_XMIN);
    XHI = std::min(XLO + w, v.DATA_XMAX);
    // Tells whether a redraw is needed; when nothing moves, only the rubber band has to go.
    const bool x_moves = XLO != MAIN_RGN_WINDOW.XMIN || XHI != MAIN_RGN_WINDOW.XMAX;
    if (v.STACK_MODE) {
        MAIN_RGN_WINDOW.YMIN = v.STACK_YMIN;
        MAIN_RGN_WINDOW.YMAX = v.STACK_YMAX;
        if (!x_moves) return ZOOM_FOLLOW::ERASE_BAND;
        MAIN_RGN_WINDOW.XMIN = XLO;
        MAIN_RGN_WINDOW.XMAX = XHI;
        return ZOOM_FOLLOW::REFRESH;
    }
    if (v.VERT_AUTOSCALE) {
        if (!x_moves) return ZOOM_FOLLOW::ERASE_BAND;
        MAIN_RGN_WINDOW.XMIN = XLO;
        MAIN_RGN_WINDOW.XMAX = XHI;
        return ZOOM_FOLLOW::GLIMPSE;
    }
    const float h = YHI - YLO;
    YHI = std::min(MAIN_RGN_WINDOW.YMAX + (h - (MAIN_RGN_WINDOW.YMAX - MAIN_RGN_WINDOW.YMIN)) * 0.5f, v.PILE_YMAX);
    YLO = std::max(YHI - h, v.PILE_YMIN);
    YHI = std::min(YLO + h, v.PILE_YMAX);
    // With a view of 2000 to 9000 and an earlier height of 4000, centring gives 3500 to 7500;
    // these two lines widen it back to 2000 to 9000, within the pile limits.
    YLO = std::max(std::min(MAIN_RGN_WINDOW.YMIN, YLO), v.PILE_YMIN);   // a step back never narrows y
    YHI = std::min(std::max(MAIN_RGN_WINDOW.YMAX, YHI), v.PILE_YMAX);
    if (!x_moves && YLO == MAIN_RGN_WINDOW.YMIN && YHI == MAIN_RGN_WINDOW.YMAX) return ZOOM_FOLLOW::ERASE_BAND;
    MAIN_RGN_WINDOW.XMIN = XLO; MAIN_RGN_WINDOW.XMAX = XHI; MAIN_RGN_WINDOW.YMIN = YLO; MAIN_RGN_WINDOW.YMAX = YHI;
    return ZOOM_FOLLOW::REFRESH;
}

ZOOM_FOLLOW ZOOM_ERR_VIEW(const PIXEL_POINT& p, const PIXEL_POINT& q) {
    auto& v = MAIN_VIEW_STATE;
    if (std::abs(q.X - p.X) <= 3) return ZOOM_FOLLOW::NOTHING;
    const WORLD_POINT a = TO_WORLD(STRIP_VIEW(), p), b = TO_WORLD(STRIP_VIEW(), q);
    const float XLO = std::max(std::min(a.X, b.X), v.DATA_XMIN);
    const float XHI = std::min(std::max(a.X, b.X), v.DATA_XMAX);
    if (XLO == XHI) return ZOOM_FOLLOW::NOTHING;
    v.ZOOMED_OUT = false;
    MAIN_RGN_WINDOW.XMIN = XLO;
    MAIN_RGN_WINDOW.XMAX = XHI;
    // Leaves before the fit below, because the y range is then settled by the follow-up.
    if (v.VERT_AUTOSCALE) return ZOOM_FOLLOW::GLIMPSE;
    float ylo = 0.0f, yhi = 0.0f;
    MINMAXININTERVAL(XLO, XHI, ylo, yhi, PRIMARY_SPEC);
    RGN_VIEW band;
    SHARERGN(band, PRIMARY_SPEC);
    int px = 0, py = 0;
    float wx = 0.0f;
    bool ok = true;
    float new_ymin = MAIN_RGN_WINDOW.YMIN, new_ymax = MAIN_RGN_WINDOW.YMAX;   // both through the same view
    // Finds the row where the band draws the smallest Y and reads that row in main view units; the
    // largest Y goes the same way. The fit thus holds even when the band is scaled or shifted
    // against the main view.
    CONVERT_WORLD_TO_PIXELS(band, XLO, ylo, px, py);
    CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), wx, new_ymin, px, py, ok);
    CONVERT_WORLD_TO_PIXELS(band, XHI, yhi, px, py);
    CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), wx, new_ymax, px, py, ok);
    MAIN_RGN_WINDOW.YMIN = new_ymin;
    MAIN_RGN_WINDOW.YMAX = new_ymax;
    ADJUST_SPECRGNS();
    // Recorded last, so the history receives the finished window with both new ranges.
    GET_ZOOM_RGN(ZOOM_RECORD, MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX, MAIN_RGN_WINDOW.YMIN, MAIN_RGN_WINDOW.YMAX);
    return ZOOM_FOLLOW::STRIP_REPAINT;
}
