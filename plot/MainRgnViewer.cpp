/*
 * Works out the limits of the main plot from the loaded spectra. SLOT_HAS_DATA guards the array
 * reads of the x limits and the intensity ranges, so an empty or half-filled slot is passed over.
 * RESET_YVALS stores the pile and stack limits that MAINRGNRESET later copies into the main
 * window, so it has to run first when the limits are to be fresh. Slots and points count from 1
 * and go through SLOT for indexing.
 */
#include "plot/MainRgnViewer.h"

#include "shell/Veldrimaxglobals.h"

#include <algorithm>

bool SLOT_HAS_DATA(int s) {
    const auto k = SLOT(s);
    return s >= 1 && s <= NUM_SPECTRA && k < SPECDATA.X.size() && k < SPECDATA.Y.size() &&
           k < SPECDATA.NUMDATA.size() && SPECDATA.NUMDATA[k] >= 1 &&
           static_cast<std::size_t>(SPECDATA.NUMDATA[k]) <= SPECDATA.X[k].size() &&
           static_cast<std::size_t>(SPECDATA.NUMDATA[k]) <= SPECDATA.Y[k].size();
}

float FIND_ALL_SPEC_MINX() {
    float lo = 1.0e9f;
    for (int s = 1; s <= NUM_SPECTRA; ++s)
        if (SLOT_HAS_DATA(s) && SPECDATA.X[SLOT(s)][0] <= lo) lo = SPECDATA.X[SLOT(s)][0];
    return lo;
}

float FIND_ALL_SPEC_MAXX() {
    bool first = true;
    float hi = 0.0f;
    for (int s = 1; s <= NUM_SPECTRA; ++s) {
        if (!SLOT_HAS_DATA(s)) continue;
        const float last = SPECDATA.X[SLOT(s)][SLOT(SPECDATA.NUMDATA[SLOT(s)])];
        // The first spectrum is taken whatever its sign; comparing with the initial 0.0 would hide
        // data that ends at -200.
        if (first || last >= hi) hi = last;
        first = false;
    }
    return hi;
}

void MAINRGNRESET() {
    auto& v = MAIN_VIEW_STATE;
    v.DATA_XMIN = FIND_ALL_SPEC_MINX();
    v.DATA_XMAX = FIND_ALL_SPEC_MAXX();
    MAIN_RGN_WINDOW.XMIN = v.DATA_XMIN;
    MAIN_RGN_WINDOW.XMAX = v.DATA_XMAX;
    MAIN_RGN_WINDOW.YMIN = v.STACK_MODE ? v.STACK_YMIN : v.PILE_YMIN;
    MAIN_RGN_WINDOW.YMAX = v.STACK_MODE ? v.STACK_YMAX : v.PILE_YMAX;
}

void RESET_YVALS() {
    if (NUM_SPECTRA < 1) return;
    auto& v = MAIN_VIEW_STATE;
    v.STACK_YMIN = 0.0f;
    v.STACK_YMAX = 9999.0f;
    const auto& d = SPEC_DISPLAY_ARRAYS;
    float lo = 1.0e20f, hi = -1.0e20f;
    for (int s = 1; s <= NUM_SPECTRA; ++s) {
        if (SLOT(s) >= SPECDATA.ACTIVE.size() || !SPECDATA.ACTIVE[SLOT(s)] || SLOT(s) >= d.INMP.size()) continue;
        if (d.INMP[SLOT(s)][0] <= lo) lo = d.INMP[SLOT(s)][0];
        if (d.INMP[SLOT(s)][1] >= hi) hi = d.INMP[SLOT(s)][1];
    }
    // With no visible spectrum lo and hi keep their start values of 1.0e20 and -1.0e20, fail this
    // test and leave the old pile limits alone.
    if (lo < 1.0e9f && hi > -1.0e9f) {
        v.PILE_YMIN = lo;
        v.PILE_YMAX = hi;
    }
}

void MINMAXININTERVAL(float X1, float X2, float& YMIN, float& YMAX, int s) {
    if (s < 1 || s > NUM_SPECTRA) return;
    YMIN = 0.0f;
    YMAX = 0.0f;
    if (!SLOT_HAS_DATA(s)) return;
    const auto& x = SPECDATA.X[SLOT(s)];
    const auto& y = SPECDATA.Y[SLOT(s)];
    const int n = SPECDATA.NUMDATA[SLOT(s)];
    // Relies on ascending x: the first and last point alone decide whether the spectrum reaches
    // the interval.
    if (x[SLOT(n)] < X1 || x[0] > X2) return;
    int i1 = 1, i2 = 1;
    for (int k = 1; k <= n; ++k) {
        if (x[SLOT(k)] < X1) i1 = k + 1;
        if (x[SLOT(k)] < X2) i2 = k;
    }
    i1 = std::min(i1, n);   // ascending x keeps it inside; guard unsorted data
    // Seeding from i1 covers an interval between two points. With x 1 to 5 and the interval 2.5 to
    // 2.7, i1 is 3 and i2 is 2, the loop does not run and both limits are the Y of point 3.
    YMIN = YMAX = y[SLOT(i1)];
    for (int k = i1; k <= i2; ++k) {
        YMIN = std::min(YMIN, y[SLOT(k)]);
        YMAX = std::max(YMAX, y[SLOT(k)]);
    }
}

void SPEC_Y_EXTREMES(int s, float& YMIN, float& YMAX) {
    if (s < 1 || s > NUM_SPECTRA) return;
    YMIN = 0.0f;
    YMAX = 0.0f;
    if (!SLOT_HAS_DATA(s)) return;
    const auto& y = SPECDATA.Y[SLOT(s)];
    // Ends at NUMDATA, not at the vector's end, since the vector may be longer than the valid
    // points.
    const auto last = y.begin() + SPECDATA.NUMDATA[SLOT(s)];
    const auto [lo, hi] = std::minmax_element(y.begin(), last);
    YMIN = *lo;
    YMAX = *hi;
}
