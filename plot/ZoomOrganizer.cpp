/*
 * Keeps the history of zoom windows and finds the y range of the visible data within an x range.
 * GET_ZOOM_RGN treats ZOOM_RGN as a stack with ZOOM_DEPTH entries, the top being the view last
 * recorded or returned to. TOTMINMAX changes no shared state and reports in the main view's world
 * units.
 */
#include "plot/ZoomOrganizer.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"
#include "shell/Veldrimaxglobals.h"

#include <algorithm>

namespace {
float WIDTH(const VIEW_WINDOW& w) { return w.XMAX - w.XMIN; }
}

void GET_ZOOM_RGN(int action, float& XMIN, float& XMAX, float& YMIN, float& YMAX) {
    auto& v = MAIN_VIEW_STATE;
    auto& h = v.ZOOM_RGN;
    if (action == ZOOM_RECORD) {
        const VIEW_WINDOW view{XMIN, XMAX, YMIN, YMAX};
        const float w = WIDTH(view);
        if (v.ZOOM_DEPTH <= 0) {
            h[0] = view;
            v.ZOOM_DEPTH = 1;
        } else if (v.ZOOM_DEPTH < MAX_ZOOM_DEPTH) {
            int d = 0;
            if (!(w > WIDTH(h[0]))) {
                // Entries no wider than the new view are dropped before it is pushed: widths 100,
                // 50, 20 and a new 30 leave 100, 50, 30. A view wider than the first entry
                // restarts the stack.
                d = v.ZOOM_DEPTH;
                while (d > 0 && w >= WIDTH(h[SLOT(d)])) --d;
            }
            v.ZOOM_DEPTH = d + 1;
            h[SLOT(v.ZOOM_DEPTH)] = view;
        } else {
            std::rotate(h.begin(), h.begin() + 1, h.end());   // the oldest view is dropped
            h[MAX_ZOOM_DEPTH - 1] = view;
            v.ZOOM_DEPTH = MAX_ZOOM_DEPTH;
        }
    } else if (action == ZOOM_BACK) {
        // The top is the current view, so going back needs a second entry below it; otherwise the
        // full data and pile ranges are returned.
        if (v.ZOOM_DEPTH > 1) {
            v.ZOOM_DEPTH -= 1;
            const VIEW_WINDOW& top = h[SLOT(v.ZOOM_DEPTH)];
            XMIN = top.XMIN; XMAX = top.XMAX; YMIN = top.YMIN; YMAX = top.YMAX;
        } else {
            v.ZOOM_DEPTH = 0;
            v.ZOOMED_OUT = true;
            XMIN = v.DATA_XMIN; XMAX = v.DATA_XMAX; YMIN = v.PILE_YMIN; YMAX = v.PILE_YMAX;
        }
    } else if (action == ZOOM_CLEAR) {
        v.ZOOM_DEPTH = 0;
    }
}

void TOTMINMAX(float XMIN, float XMAX, float& YMIN, float& YMAX) {
    float lo = 1.0e9f, hi = -1.0e9f;
    for (int s = 1; s <= NUM_SPECTRA; ++s) {
        if (!SLOT_HAS_DATA(s) || SLOT(s) >= SPECDATA.ACTIVE.size() || !SPECDATA.ACTIVE[SLOT(s)]) continue;
        const auto& x = SPECDATA.X[SLOT(s)];
        const auto& y = SPECDATA.Y[SLOT(s)];
        const int n = SPECDATA.NUMDATA[SLOT(s)];
        // Relies on x ascending, so the first and last points bound the spectrum.
        if (x[SLOT(n)] < XMIN || x[0] > XMAX) continue;
        int i1 = 1, i2 = 1;
        // Finds the first point at or above XMIN and the last below XMAX. For x = 0, 10, 20, 30
        // and a range of 5..30, i1 = 2 and i2 = 3, so the point at 30 is left out.
        for (int k = 1; k <= n; ++k) {
            if (x[SLOT(k)] < XMIN) i1 = k + 1;
            if (x[SLOT(k)] < XMAX) i2 = k;
        }
        // The range falls between two points, so this spectrum has nothing to add.
        if (i2 < i1 || i1 > n) continue;
        float ymin = y[SLOT(i1)], ymax = y[SLOT(i1)];
        for (int k = i1; k <= i2; ++k) {
            ymin = std::min(ymin, y[SLOT(k)]);
            ymax = std::max(ymax, y[SLOT(k)]);
        }
        RGN_VIEW band;
        SHARERGN(band, s);
        int px = 0, py = 0;
        bool ok = true;
        float wx = 0.0f, wy = 0.0f;
        // Bands differ in scale, so each extreme goes through its pixel row to reach the main
        // view's units. The x of 0 is a filler, as only the row is used.
        CONVERT_WORLD_TO_PIXELS(band, 0.0f, ymin, px, py);
        CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), wx, wy, px, py, ok);
        lo = std::min(lo, wy);
        CONVERT_WORLD_TO_PIXELS(band, 0.0f, ymax, px, py);
        CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), wx, wy, px, py, ok);
        hi = std::max(hi, wy);
    }
    // If no spectrum contributed, the caller's YMIN and YMAX stay as they were.
    if (lo < 1.0e9f && hi > -1.0e9f) {
        YMIN = lo;
        YMAX = hi;
    }
}
