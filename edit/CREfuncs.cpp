/*
 * Takes narrow spikes out of the primary spectrum, either by an automatic sweep or inside a zone
 * marked by hand. The sweep compares each point with a parabola fitted to its neighbours and
 * records an undo step when something changed. By hand, marks set the two edges in MANCRE_ZONE,
 * and once both are set a parabola is stored in MANCRE_CENTRE and MANCRE_COEF, which preview and
 * acceptance then read. That curve must therefore be found again after an edge moves. Spectra and
 * points are numbered from 1, while the vectors start at 0.
 */
#include "edit/CREfuncs.h"

#include <algorithm>
#include <cmath>

#include "edit/SpecUNDO.h"
#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"
#include "shell/MatrixFncts.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "spectra/SpecDataSortingFncts.h"
#include "spectra/SpecSorting.h"

namespace {

bool PRIMARY_LOADED() {
    // The cast may give a useless number when PRIMARY_SPEC is below 1, but the range tests come
    // first in the chain and stop it before p is used as an index.
    const auto p = static_cast<std::size_t>(PRIMARY_SPEC);
    return NUM_SPECTRA >= 1 && PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA && SPECDATA.X.size() >= p &&
           SPECDATA.Y.size() >= p && SPECDATA.NUMDATA.size() >= p && SPECDATA.Y_EXTREMES.size() >= p &&
           static_cast<int>(SPECDATA.X[p - 1].size()) >= SPECDATA.NUMDATA[p - 1] &&
           static_cast<int>(SPECDATA.Y[p - 1].size()) >= SPECDATA.NUMDATA[p - 1];
}

// Smallest and largest of y[lo-1..hi-1] (the first of equal values).
void MIN_MAX(const std::vector<float>& y, int lo, int hi, float& mn, float& mx) {
    // Nothing is checked here: callers must ensure 1 <= lo <= hi <= y.size(). The two positions
    // are required by the call and then dropped.
    int at_min = 0, at_max = 0;
    GET_MAX_AND_MIN_VALS(y.data() + (lo - 1), hi - lo + 1, mn, mx, at_min, at_max);
}

}  // namespace

// The parabola is fitted to seven of nine points, leaving out the centre and the one after it, so
// a spike two points wide does not pull the fit towards itself at its first point. Once that point
// is replaced, the next window tests the second.
void REMOVE_COSMIC_RAY_EVENT(std::vector<float>& y, int n) {
    if (n < 9 || static_cast<int>(y.size()) < n) return;
    // Normal matrix of c1 + c2 t + c3 t^2 at t = -4..-1, +2..+4, column by column.
    const float xtx[9] = {7.0f, -1.0f, 59.0f, -1.0f, 59.0f, -1.0f, 59.0f, -1.0f, 707.0f};
    float inv[9] = {};
    float det = 0.0f;
    bool ok = false;
    // The offsets are the same in every window, so one inverse serves all points.
    INVERT_MATRIX(xtx, inv, 3, det, ok);
    static constexpr int offsets[7] = {-4, -3, -2, -1, 2, 3, 4};
    // The second sweep reads what the first one wrote, so a point whose fit was spoiled by a spike
    // close by is tested again with that spike gone.
    for (int sweep = 0; sweep < 2; ++sweep) {
        float window[9];
        for (int j = 0; j < 9; ++j) window[j] = y[static_cast<std::size_t>(j)];
        // The window moves before it is tested, so the first one holds points 2 to 10 with point 6
        // at its centre. The first five and last five points are never changed.
        for (int k = 10; k <= n - 1; ++k) {
            for (int j = 0; j < 8; ++j) window[j] = window[j + 1];
            window[8] = y[static_cast<std::size_t>(k - 1)];
            float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f;
            for (int t : offsets) {
                const float v = window[t + 4];
                const float tf = static_cast<float>(t);
                s0 += v;
                s1 += tf * v;
                s2 += tf * tf * v;
            }
            // c1 is the fitted value at t = 0, the centre, and is all that is needed to judge and
            // replace that point. c2 and c3 serve only the residuals.
            const float c1 = inv[MATRIX_AT(1, 1, 3)] * s0 + inv[MATRIX_AT(1, 2, 3)] * s1 + inv[MATRIX_AT(1, 3, 3)] * s2;
            const float c2 = inv[MATRIX_AT(2, 1, 3)] * s0 + inv[MATRIX_AT(2, 2, 3)] * s1 + inv[MATRIX_AT(2, 3, 3)] * s2;
            const float c3 = inv[MATRIX_AT(3, 1, 3)] * s0 + inv[MATRIX_AT(3, 2, 3)] * s1 + inv[MATRIX_AT(3, 3, 3)] * s2;
            float rss = 0.0f;
            for (int t : offsets) {
                const float tf = static_cast<float>(t);
                const float r = window[t + 4] - (c1 + c2 * tf + c3 * tf * tf);
                rss += r * r;
            }
            // Seven points less three coefficients leave four degrees of freedom, hence the factor
            // 0.25.
            const float sigma = std::sqrt(0.25f * rss);
            // With a sigma of 2 the centre may be up to 8 away from the fit. Dips are replaced as
            // well as spikes.
            if (std::fabs(window[4] - c1) > 4.0f * sigma) {
                // The window is corrected along with y, because this value takes part in the next
                // four fits.
                window[4] = c1;
                y[static_cast<std::size_t>(k - 5)] = c1;   // the centre is point k - 4
            }
        }
    }
}

bool AUTO_REMOVE_CRE_PRIMARY() {
    if (!PRIMARY_LOADED()) return false;
    const std::size_t p = SLOT(PRIMARY_SPEC);
    const int n = SPECDATA.NUMDATA[p];
    if (n < 9) return false;
    int u = 0, r = 0;
    UNDO_STORE_ACTION(UNDO_REGISTER, 0, u, r);   // the state to go back to, when it has none yet
    // The sweep works on a copy so that the result can be compared with the data still in place. Y
    // may be longer than NUMDATA, and the values beyond n are left alone.
    std::vector<float> y(SPECDATA.Y[p].begin(), SPECDATA.Y[p].begin() + n);
    REMOVE_COSMIC_RAY_EVENT(y, n);
    const bool changed = !std::equal(y.begin(), y.end(), SPECDATA.Y[p].begin());
    std::copy(y.begin(), y.end(), SPECDATA.Y[p].begin());
    SPEC_Y_EXTREMES(PRIMARY_SPEC, SPECDATA.Y_EXTREMES[p][0], SPECDATA.Y_EXTREMES[p][1]);
    if (!changed) return false;   // no spike: nothing to undo
    // The record comes after the new data and range are in place, and the register call above had
    // to come before them.
    UNDO_STORE_ACTION(UNDO_RECORD, 0, u, r);
    return true;
}

void MARK_CRE_ZONE(const PIXEL_POINT& point) {
    WORLD_POINT world;
    PIXEL_POINT pixel = point;
    bool inside = false;
    IS_IN_REGION(MAIN_VIEW(), IN_RGN_PIXEL_TO_WORLD, world, pixel, inside);
    // The height of the click matters only for the inside test. A click outside the plot region
    // changes nothing.
    if (inside) MARK_CRE_ZONE_AT(world.X);
}

void MARK_CRE_ZONE_AT(float x) {
    auto& f = MODE_FLAGS;
    // The first mark is only stored. The second is sorted so that left < right, and one at the
    // same x is ignored.
    if (!f.MANCRE_LEFT_SET) {
        MANCRE_ZONE[0] = x;
        f.MANCRE_LEFT_SET = true;
        return;
    }
    const float l = MANCRE_ZONE[0];
    if (!f.MANCRE_RIGHT_SET) {
        if (x > l) {
            MANCRE_ZONE[1] = x;
            f.MANCRE_RIGHT_SET = true;
        } else if (x < l) {
            MANCRE_ZONE[1] = l;
            MANCRE_ZONE[0] = x;
            f.MANCRE_RIGHT_SET = true;
        }
    } else {
        const float r = MANCRE_ZONE[1];
        // With both edges set, a new mark moves the nearer one. For a zone of 10 to 20, 13 moves
        // the left edge and 16 the right, the exact middle 15 goes to the left, and 10 itself
        // moves neither.
        const float m = r - (r - l) * 0.5f;
        if (x < l) MANCRE_ZONE[0] = x;
        else if (x == l) {
        } else if (x > r || x > m) MANCRE_ZONE[1] = x;
        else MANCRE_ZONE[0] = x;
    }
    // Zero asks for a straight line, so any bow set before is lost when an edge moves. While the
    // right edge is missing, the call returns at once.
    FIND_MANCRE_COEF(0);
}

void CLEAR_CRE_ZONE() {
    // The stored curve stays as it was. Acceptance and preview test these flags before they read
    // it.
    MODE_FLAGS.MANCRE_LEFT_SET = false;
    MODE_FLAGS.MANCRE_RIGHT_SET = false;
    MANCRE_ZONE = {0.0f, 0.0f};
}

bool MANCRE_ZONE_POINTS(int& i1, int& i2) {
    if (!PRIMARY_LOADED()) return false;
    const std::size_t p = SLOT(PRIMARY_SPEC);
    const int n = SPECDATA.NUMDATA[p];
    if (n < 1) return false;
    float distance = 0.0f;
    // The nearest points may coincide or come out in reverse order, so callers must check i1 and
    // i2 before use.
    GET_NEAREST_INT_VALUE(SPECDATA.X[p].data(), n, MANCRE_ZONE[0], i1, distance);
    GET_NEAREST_INT_VALUE(SPECDATA.X[p].data(), n, MANCRE_ZONE[1], i2, distance);
    return true;
}

void FIND_MANCRE_COEF(int p) {
    if (!MODE_FLAGS.MANCRE_LEFT_SET || !MODE_FLAGS.MANCRE_RIGHT_SET) return;
    int i1 = 0, i2 = 0;
    if (!MANCRE_ZONE_POINTS(i1, i2)) return;
    const std::size_t s = SLOT(PRIMARY_SPEC);
    const int n = SPECDATA.NUMDATA[s];
    if (!(1 <= i1 && i1 <= i2 && i2 <= n)) return;
    const double x1 = static_cast<double>(SPECDATA.X[s][static_cast<std::size_t>(i1 - 1)]);
    const double x2 = static_cast<double>(SPECDATA.X[s][static_cast<std::size_t>(i2 - 1)]);
    const double y1 = static_cast<double>(SPECDATA.Y[s][static_cast<std::size_t>(i1 - 1)]);
    const double y2 = static_cast<double>(SPECDATA.Y[s][static_cast<std::size_t>(i2 - 1)]);
    const double h = (x2 - x1) * 0.5;
    if (!(h > 0.0)) return;   // one point (or none between distinct x): keep the last curve
    double ym = (y1 + y2) * 0.5;   // the straight line's value at the middle
    if (p != 0) {
        int lo = 1, hi = 1;
        INT_BOUNDS_INFOCUS(lo, hi);
        float ymin = 0.0f, ymax = 100.0f;
        if (lo >= 1 && hi <= n && lo <= hi) MIN_MAX(SPECDATA.Y[s], lo, hi, ymin, ymax);
        // The bow is measured against the intensity range in view: p = 50 lifts the middle by the
        // whole range, p = -25 lowers it by half. If the bounds in view are unusable, the range
        // counts as 100.
        ym += static_cast<double>((ymax - ymin) * (static_cast<float>(p) / 50.0f));
    }
    // Through (-h, y1), (0, ym), (h, y2) in u = x - centre.
    const float centre = static_cast<float>(x1 + h);
    // The centre is read back from its rounded float because MANCRE_CURVE measures from that same
    // value. Using the unrounded middle would shift the curve off its end points.
    const double xc = static_cast<double>(centre);
    const double u1 = x1 - xc, u2 = x2 - xc;
    // Exact for the rounded centre: solve the three equations in u by Cramer's rule.
    const double um = 0.0;
    const double det = (u1 - um) * (u1 - u2) * (um - u2);
    // For u of -1, 0 and 1 with values 10, 15 and 14, this gives a = -3, b = 2 and c = 15, and the
    // curve returns 10 and 14 at its ends.
    const double a = (y1 * (um - u2) + ym * (u2 - u1) + y2 * (u1 - um)) / det;
    const double b = (y1 * (u2 * u2 - um * um) + ym * (u1 * u1 - u2 * u2) + y2 * (um * um - u1 * u1)) / det;
    const double c = ym;
    MANCRE_CENTRE = centre;
    MANCRE_COEF[0] = static_cast<float>(a);
    MANCRE_COEF[1] = static_cast<float>(b);
    MANCRE_COEF[2] = static_cast<float>(c);
}

float MANCRE_CURVE(float x) {
    // Nothing here checks that a curve was found, so callers test the zone flags first.
    const double u = static_cast<double>(x) - static_cast<double>(MANCRE_CENTRE);
    return static_cast<float>((static_cast<double>(MANCRE_COEF[0]) * u + static_cast<double>(MANCRE_COEF[1])) * u +
                              static_cast<double>(MANCRE_COEF[2]));
}

bool ACCEPT_MANUAL_REMOVE_CRE() {
    if (!MODE_FLAGS.MANCRE_LEFT_SET || !MODE_FLAGS.MANCRE_RIGHT_SET) return false;
    int i1 = 0, i2 = 0;
    if (!MANCRE_ZONE_POINTS(i1, i2)) return false;
    const std::size_t s = SLOT(PRIMARY_SPEC);
    const int n = SPECDATA.NUMDATA[s];
    // Stricter than the preview, which allows i1 == i2: a single point gets no new curve, so the
    // stored one may belong to an earlier zone.
    if (!(1 <= i1 && i1 < i2 && i2 <= n)) return false;
    PSEUDO_RANDOM(true);   // the restart's own draw is not used
    bool changed = false;
    for (int k = i1; k <= i2; ++k) {
        const float r = PSEUDO_RANDOM();
        const auto i = static_cast<std::size_t>(k - 1);
        // The noise is centred on the curve: r = 0.5 adds nothing, and r = 0.75 adds half of
        // MANCRE_NOISE. Both end points are overwritten too.
        const float v = MANCRE_CURVE(SPECDATA.X[s][i]) + MANCRE_NOISE * 2.0f * (r - 0.5f);
        changed = changed || v != SPECDATA.Y[s][i];
        SPECDATA.Y[s][i] = v;
    }
    // The old extremes may have been in the zone just overwritten, so the range is taken again.
    SPEC_Y_EXTREMES(PRIMARY_SPEC, SPECDATA.Y_EXTREMES[s][0], SPECDATA.Y_EXTREMES[s][1]);
    return changed;
}

std::vector<CRE_POINT> MANCRE_PREVIEW_POINTS() {
    std::vector<CRE_POINT> pts;
    if (!MODE_FLAGS.MANCRE_LEFT_SET || !MODE_FLAGS.MANCRE_RIGHT_SET) return pts;
    int i1 = 0, i2 = 0;
    if (!MANCRE_ZONE_POINTS(i1, i2)) return pts;
    const std::size_t s = SLOT(PRIMARY_SPEC);
    const int n = SPECDATA.NUMDATA[s];
    if (!(1 <= i1 && i1 <= i2 && i2 <= n)) return pts;
    const auto& x = SPECDATA.X[s];
    const auto& y = SPECDATA.Y[s];
    PSEUDO_RANDOM(true);
    // The ends are shown with their measured values and only the points between them follow the
    // curve. When i1 == i2 the loop is skipped and the same point is added twice.
    pts.push_back({x[static_cast<std::size_t>(i1 - 1)], y[static_cast<std::size_t>(i1 - 1)]});
    for (int k = i1 + 1; k <= i2 - 1; ++k) {
        const float r = PSEUDO_RANDOM();
        const float xv = x[static_cast<std::size_t>(k - 1)];
        pts.push_back({xv, MANCRE_CURVE(xv) + MANCRE_NOISE * 2.0f * (r - 0.5f)});
    }
    pts.push_back({x[static_cast<std::size_t>(i2 - 1)], y[static_cast<std::size_t>(i2 - 1)]});
    return pts;
}
