/*
 * Keeps one band per spectrum: a pixel box in the main plot with the world window that belongs to
 * it. INMS and INMP say where a band sits in main-view y when stacked or piled, while MIN_VERT and
 * MAX_VERT hold the spectrum's own intensities. Adding a spectrum makes room, sets these ranges
 * and then rebuilds the boxes; a change of view needs only the rebuild. Other code reads bands
 * through SHARERGN or converts points with CONVERTRGNVALSTOSP.
 */
#include "plot/SpecRgnArrays.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"

#include <algorithm>
#include <cmath>

namespace {
auto& D = SPEC_DISPLAY_ARRAYS;

// A slot beyond the end of ACTIVE counts as hidden.
bool IS_ACTIVE(int s) { return SLOT(s) < SPECDATA.ACTIVE.size() && SPECDATA.ACTIVE[SLOT(s)]; }

void SIZE_ARRAYS(int capacity) {
    const auto n = static_cast<std::size_t>(capacity);
    D.HRGN.resize(n, PIXEL_BOX{});
    D.MIN_HORZ.resize(n, 0.0f);
    D.MAX_HORZ.resize(n, 0.0f);
    D.MIN_VERT.resize(n, 0.0f);
    D.MAX_VERT.resize(n, 0.0f);
    D.INMS.resize(n, {0.0f, 0.0f});
    D.INMP.resize(n, {0.0f, 0.0f});
}

void MAKE_ARRAYS() {
    D.MAX_SPEC_RGNS = std::max(NUM_SPECTRA, 15);
    // Cleared first because resize fills only new elements; old values would otherwise survive.
    D.HRGN.clear(); D.MIN_HORZ.clear(); D.MAX_HORZ.clear(); D.MIN_VERT.clear();
    D.MAX_VERT.clear(); D.INMS.clear(); D.INMP.clear();
    SIZE_ARRAYS(D.MAX_SPEC_RGNS);
    SETUP_SPECRGNS();
    D.MADE = true;
}

bool SLOT_IN_ARRAYS(int s) {
    // Spare capacity does not count: with 2 spectra and 15 slots, slot 3 is refused.
    return s >= 1 && s <= NUM_SPECTRA && static_cast<std::size_t>(s) <= D.HRGN.size();
}

// Beyond this many pixels a band's edge is held back and its world window cut to match,
// so that the part inside the plot keeps the main view's mapping at any zoom.
constexpr float EDGE_LIMIT = 16777216.0f;   // 2^24: whole pixels still exact in 32 bits

// Clamps the offsets of one band axis (a at world wa, b at wb), moving the world ends
// with them; false when nothing had to be clamped.
bool CLAMP_AXIS(float& a, float& b, float& wa, float& wb) {
    // Leaves the world ends untouched in the ordinary case, so they take no rounding from the
    // arithmetic below.
    if (std::fabs(a) <= EDGE_LIMIT && std::fabs(b) <= EDGE_LIMIT) return false;
    const double da = static_cast<double>(a), db = static_cast<double>(b);
    const double dwa = static_cast<double>(wa), dwb = static_cast<double>(wb);
    const double limit = static_cast<double>(EDGE_LIMIT);
    const double ca = std::clamp(da, -limit, limit);
    const double cb = std::clamp(db, -limit, limit);
    // Equal offsets give no slope and would divide by zero. Otherwise the world ends move along
    // the same line: offsets 0 and 33554432 for world 0 and 100 are cut to 0 and 16777216, and the
    // far end becomes 50.
    if (db != da) {
        const double slope = (dwb - dwa) / (db - da);
        wa = static_cast<float>(dwa + (ca - da) * slope);
        wb = static_cast<float>(dwa + (cb - da) * slope);
    }
    a = static_cast<float>(ca);
    b = static_cast<float>(cb);
    return true;
}

void MAKE_BAND(int s) {
    const auto k = SLOT(s);
    // The chosen range places the band in the main view; the spectrum's own intensity range is
    // only cut along with it.
    const auto& range = MAIN_VIEW_STATE.STACK_MODE ? D.INMS[k] : D.INMP[k];
    const PIXEL_MAPPER m(MAIN_VIEW());
    if (!m.valid) { D.HRGN[k] = PIXEL_BOX{}; return; }
    float ox1 = m.OFFSET_X(MAIN_VIEW_STATE.DATA_XMIN), ox2 = m.OFFSET_X(MAIN_VIEW_STATE.DATA_XMAX);
    float oy1 = m.OFFSET_Y(range[0]), oy2 = m.OFFSET_Y(range[1]);
    // Clamping comes before COLUMN and ROW make integers, and it changes the stored world window,
    // which is why ADJUST_SPECRGNS writes the full ranges back before each rebuild.
    CLAMP_AXIS(ox1, ox2, D.MIN_HORZ[k], D.MAX_HORZ[k]);
    CLAMP_AXIS(oy1, oy2, D.MIN_VERT[k], D.MAX_VERT[k]);
    const int x1 = m.COLUMN(ox1), x2 = m.COLUMN(ox2), y1 = m.ROW(oy1), y2 = m.ROW(oy2);
    // Direction 2 swaps the columns and larger y lies on a smaller row, so the edges are sorted.
    D.HRGN[k] = PIXEL_BOX{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
}  // namespace

bool HOLD_SPECRGN_ARRAYS(int mode) {
    if (mode == SPECRGN_MAKE) {
        MAKE_ARRAYS();
    } else if (mode == SPECRGN_ADD) {
        if (!D.MADE) MAKE_ARRAYS();
        if (NUM_SPECTRA == 0) return true;
        if (D.MAX_SPEC_RGNS < NUM_SPECTRA) {
            // The spare slots save a resize for the next ten spectra: the 16th spectrum raises the
            // capacity from 15 to 26.
            D.MAX_SPEC_RGNS = NUM_SPECTRA + 10;
            SIZE_ARRAYS(D.MAX_SPEC_RGNS);   // the slots that existed keep their values
        }
        ADD_SPECRGN();
    }
    return true;
}

void SETUP_SPECRGNS() {
    if (NUM_SPECTRA < 1 || static_cast<std::size_t>(NUM_SPECTRA) > D.HRGN.size()) return;
    ADJUST_SPECRGNS();
}

void LAY_OUT_STACK_BANDS(const RGN_VIEW& work) {
    const PIXEL_BOX& b = work.BOX;
    const int rows = std::abs(b.bottom - b.top);
    int n = 0;
    for (int s = 1; s <= NUM_SPECTRA; ++s) n += IS_ACTIVE(s) ? 1 : 0;
    if (n == 0) return;
    // Four rows of each share are kept as a gap. With 400 rows and 2 visible spectra h is 200 - 4
    // = 196, so the bands take rows 2..198 and 202..398.
    const int h = NEAREST_INT(static_cast<float>(rows) / static_cast<float>(n)) - 4;
    bool first = true;
    int end_row = 0;
    // Counts down, so the highest visible slot lies on top. A hidden slot is passed over and keeps
    // its old range.
    for (int s = NUM_SPECTRA; s >= 1; --s) {
        if (!IS_ACTIVE(s) || static_cast<std::size_t>(s) > D.INMS.size()) continue;
        const int top_row = first ? b.top + 2 : std::min(b.bottom, end_row + 4);
        first = false;
        end_row = top_row + h;
        auto& r = D.INMS[SLOT(s)];
        float wx = 0.0f;
        bool ok = true;
        // The lower row gives the low end of the range; wx only takes the x that the conversion
        // also returns.
        CONVERT_PIXELS_TO_WORLD(work, wx, r[0], b.left, end_row, ok);
        CONVERT_PIXELS_TO_WORLD(work, wx, r[1], b.left, top_row, ok);
    }
}

void ADD_SPECRGN() {
    const int N = NUM_SPECTRA;
    if (N < 1 || static_cast<std::size_t>(N) > D.HRGN.size()) return;
    const auto& v = MAIN_VIEW_STATE;
    for (int s = 1; s <= N; ++s) {
        D.MIN_HORZ[SLOT(s)] = v.DATA_XMIN;
        D.MAX_HORZ[SLOT(s)] = v.DATA_XMAX;
    }
    SPEC_Y_EXTREMES(N, D.MIN_VERT[SLOT(N)], D.MAX_VERT[SLOT(N)]);
    // Each spectrum starts in the pile at the bottom of the pile window with the same height.
    D.INMP[SLOT(N)] = {v.PILE_YMIN, v.PILE_YMIN + 9999.0f};
    if (N == 1) {
        D.INMS[0] = {v.STACK_YMIN, v.STACK_YMAX};
    } else {
        // Lays out in the full stack window whatever the current zoom, unlike RESETSTACK, which
        // uses the main view as it stands.
        RGN_VIEW work = MAIN_VIEW();
        work.YMIN = v.STACK_YMIN;
        work.YMAX = v.STACK_YMAX;
        LAY_OUT_STACK_BANDS(work);
    }
    // Comes last because the boxes are built from the INMS and INMP ranges set above.
    ADJUST_SPECRGNS();
}

void RESETSTACK() {
    if (D.INMS.empty()) return;
    if (NUM_SPECTRA == 1)
        D.INMS[0] = {MAIN_VIEW_STATE.STACK_YMIN, MAIN_VIEW_STATE.STACK_YMAX};
    else
        LAY_OUT_STACK_BANDS(MAIN_VIEW());
}

void ADJUST_SPECRGNS() {
    const int N = std::min(NUM_SPECTRA, static_cast<int>(D.HRGN.size()));
    const auto& v = MAIN_VIEW_STATE;
    for (int s = 1; s <= N; ++s) {
        // The band spans the columns of DATA_XMIN to DATA_XMAX, so its x window is kept
        // equal to them (also after the data limits moved without a new band set-up).
        D.MIN_HORZ[SLOT(s)] = v.DATA_XMIN;
        D.MAX_HORZ[SLOT(s)] = v.DATA_XMAX;
        // Restores the full range that an earlier MAKE_BAND may have cut; without this, cuts would
        // pile up from zoom to zoom.
        SPEC_Y_EXTREMES(s, D.MIN_VERT[SLOT(s)], D.MAX_VERT[SLOT(s)]);
    }
    for (int s = 1; s <= N; ++s) MAKE_BAND(s);
}

void SHARERGN(RGN_VIEW& rec, int s) {
    if (!SLOT_IN_ARRAYS(s)) return;
    const auto k = SLOT(s);
    rec.BOX = D.HRGN[k];
    rec.XMIN = D.MIN_HORZ[k];
    rec.XMAX = D.MAX_HORZ[k];
    rec.YMIN = D.MIN_VERT[k];
    rec.YMAX = D.MAX_VERT[k];
}

void CONVERTRGNVALSTOSP(float x, float y, float& main_x, float& main_y, int s) {
    if (!SLOT_IN_ARRAYS(s)) return;
    RGN_VIEW band;
    SHARERGN(band, s);
    int px = 0, py = 0;
    // Passing through whole pixels rounds the result to the main plot's pixel grid.
    CONVERT_WORLD_TO_PIXELS(band, x, y, px, py);
    bool ok = true;
    CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), main_x, main_y, px, py, ok);
}
