/*
 * Finds the spectrum drawn closest to a pixel and shifts a spectrum's pile range by a mouse drag.
 * The search samples each visible line near the pointer in its band's world units and checks only
 * the winner in pixels. The shift edits the slot's INMP pair, rebuilds the pile window from those
 * pairs and then calls ADJUST_SPECRGNS, so that the bands follow the new ranges.
 */
#include "plot/SpecRgnMove.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"

#include <algorithm>
#include <cmath>

int NEARSPEC(const PIXEL_POINT& p) {
    int best = -1;
    float best_dist = 1.0e9f;
    float keep_x = 0.0f, keep_y = 0.0f;
    for (int s = 1; s <= NUM_SPECTRA; ++s) {
        if (!SLOT_HAS_DATA(s) || SLOT(s) >= SPECDATA.ACTIVE.size() || !SPECDATA.ACTIVE[SLOT(s)]) continue;
        const auto& X = SPECDATA.X[SLOT(s)];
        const auto& Y = SPECDATA.Y[SLOT(s)];
        const int n = SPECDATA.NUMDATA[SLOT(s)];
        RGN_VIEW band;
        SHARERGN(band, s);
        float xl = 0.0f, xr = 0.0f, wy = 0.0f, wx = 0.0f;
        bool ok = true;
        // Search window of four pixels either side of the pointer. On a reversed axis xl is the
        // larger value, hence the min and max of the indices.
        CONVERT_PIXELS_TO_WORLD(band, xl, wy, p.X - 4, p.Y, ok);
        CONVERT_PIXELS_TO_WORLD(band, xr, wy, p.X + 4, p.Y, ok);
        const int ia = NEAR_INDEX_IN_SLOT(xl, s), ib = NEAR_INDEX_IN_SLOT(xr, s);
        int a = std::min(ia, ib), b = std::max(ia, ib);
        CONVERT_PIXELS_TO_WORLD(band, wx, wy, p.X, p.Y, ok);
        // Both edges met the same point, so its neighbours are taken in, within 1..n, to get a
        // segment.
        if (a == b) {
            a = std::max(a - 1, 1);
            b = std::min(b + 1, n);
        }
        if (a >= b) continue;   // a single point has no line to be near
        // A quarter of the first segment's width: with points 10 apart, a segment starting at 500
        // is probed at 500, 502.5, 505 and 507.5.
        const float step = (X[SLOT(a + 1)] - X[SLOT(a)]) * 0.25f;
        for (int j = a; j <= b - 1; ++j) {
            const float dx = X[SLOT(j + 1)] - X[SLOT(j)];
            if (dx == 0.0f) continue;   // no usable distance on a vertical segment
            const float slope = (Y[SLOT(j + 1)] - Y[SLOT(j)]) / dx;
            for (int k = 0; k <= 3; ++k) {
                const float xk = X[SLOT(j)] + static_cast<float>(k) * step;
                const float yk = Y[SLOT(j)] + (xk - X[SLOT(j)]) * slope;
                const float dist = std::sqrt((wy - yk) * (wy - yk) + (wx - xk) * (wx - xk));
                if (dist < best_dist) {
                    best_dist = dist;
                    best = s;
                    keep_x = xk;
                    keep_y = yk;
                }
            }
        }
    }
    if (best != -1) {
        RGN_VIEW band;
        SHARERGN(band, best);
        int px = 0, py = 0;
        CONVERT_WORLD_TO_PIXELS(band, keep_x, keep_y, px, py);
        const float dx = static_cast<float>(px - p.X), dy = static_cast<float>(py - p.Y);
        // A pixel distance of 5.4 rounds to 5 and is kept; 5.6 rounds to 6 and gives -1.
        if (NEAREST_INT(std::sqrt(dx * dx + dy * dy)) > 5) best = -1;
    }
    return best;
}

bool MOVE_SPEC_PILE(const PIXEL_POINT& press, const PIXEL_POINT& release, int s) {
    auto& D = SPEC_DISPLAY_ARRAYS;
    if (s < 1 || s > NUM_SPECTRA || SLOT(s) >= D.INMP.size()) return false;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool ok = true;
    CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), x0, y0, press.X, press.Y, ok);
    CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), x1, y1, release.X, release.Y, ok);
    const float delta = y1 - y0;
    D.INMP[SLOT(s)][0] += delta;
    D.INMP[SLOT(s)][1] += delta;
    // Must come before the INMP lookups below; slot 1 exists because s passed the range check.
    if (PRIMARY_SPEC < 1 || PRIMARY_SPEC > NUM_SPECTRA) PRIMARY_SPEC = 1;
    auto& v = MAIN_VIEW_STATE;
    // Starts from the primary's range and widens over the visible slots: 0..9999 and
    // 999.9..10998.9 give 0..10998.9.
    v.PILE_YMIN = D.INMP[SLOT(PRIMARY_SPEC)][0];
    v.PILE_YMAX = D.INMP[SLOT(PRIMARY_SPEC)][1];
    for (int i = 1; i <= NUM_SPECTRA && SLOT(i) < D.INMP.size(); ++i) {
        if (SLOT(i) >= SPECDATA.ACTIVE.size() || !SPECDATA.ACTIVE[SLOT(i)]) continue;
        v.PILE_YMIN = std::min(v.PILE_YMIN, D.INMP[SLOT(i)][0]);
        v.PILE_YMAX = std::max(v.PILE_YMAX, D.INMP[SLOT(i)][1]);
    }
    ADJUST_SPECRGNS();
    return true;
}
