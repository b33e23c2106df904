/*
 * Looks up points of a stored spectrum by x, finds extreme values and keeps the choice of the
 * primary spectrum. The index lookups read SPECDATA by slots counted from 1 and fall back to index
 * 1 when there is nothing to search. A choice sets PRIMARY_SPEC alone; PRIMARY_SPECTRUM_CHANGED
 * compares serials afterwards to tell whether another spectrum is primary.
 */
#include "spectra/SpecSorting.h"

#include "spectra/SpecDataManager.h"

#include <cmath>

void INT_BOUNDS_IN_WINDOW(float xmin, float xmax, int slot, int& lo, int& hi) {
    lo = 1;
    hi = 1;
    if (NUM_SPECTRA < 1 || !SPECDATA_MADE() || slot < 1 || slot > NUM_SPECTRA) return;
    const int n = SPECDATA.NUMDATA[SLOT(slot)];
    if (n < 1) return;
    const float* x = SPECDATA.X[SLOT(slot)].data();
    if (!(x[n - 1] >= xmin && x[0] <= xmax)) return;   // the window misses the data
    // Both distances start from point 1, so a later point must come strictly closer to an edge.
    // With x = 100, 101 and xmin = 100.5 both lie 0.5 away and lo stays 1; with xmin = 100.7 point
    // 2 is 0.3 away and wins.
    float dlo = std::fabs(x[0] - xmin);
    float dhi = std::fabs(x[0] - xmax);
    for (int k = 1; k <= n; ++k) {
        const float d = x[k - 1] - xmin;
        if (d >= 0.0f && d < dlo) { dlo = d; lo = k; }
        const float e = xmax - x[k - 1];
        if (e >= 0.0f && e < dhi) { dhi = e; hi = k; }
    }
}

void INT_BOUNDS_INFOCUS(int& lo, int& hi) {
    INT_BOUNDS_IN_WINDOW(MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX, PRIMARY_SPEC, lo, hi);
}

int GET_NEAR_INT(float x, int slot) {
    if (slot < 1 || slot > NUM_SPECTRA || !SPECDATA_MADE()) return 1;
    const float* xs = SPECDATA.X[SLOT(slot)].data();
    const int n = SPECDATA.NUMDATA[SLOT(slot)];
    if (n < 1) return 1;
    float best = std::fabs(xs[0] - x);
    int result = 1;
    for (int k = 2; k <= n; ++k) {
        const float d = std::fabs(xs[k - 1] - x);
        if (d < best) { best = d; result = k; }
    }
    return result;
}

float MAX_VAL(const float* data, int n) {
    float v = data[0];
    for (int k = 0; k < n; ++k)
        if (data[k] > v) v = data[k];
    return v;
}

float MIN_VAL(const float* data, int n) {
    float v = data[0];
    for (int k = 0; k < n; ++k)
        if (data[k] < v) v = data[k];
    return v;
}

bool CHOOSE_PRIMARY_SPEC(int slot) {
    if (slot < 1 || slot > NUM_SPECTRA) return false;
    PRIMARY_SPEC = slot;
    return true;
}

namespace {
unsigned FOLLOWED_SERIAL = 0;   // the primary spectrum at the last question; 0 for none
}

bool PRIMARY_SPECTRUM_CHANGED() {
    const bool loaded = SPECDATA_MADE() && PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA &&
                        SLOT(PRIMARY_SPEC) < SPECDATA.SERIAL.size();
    // The serial tells spectra apart where the slot cannot: after a delete another spectrum may
    // stand in the same slot.
    const unsigned now = loaded ? SPECDATA.SERIAL[SLOT(PRIMARY_SPEC)] : 0u;
    if (now == FOLLOWED_SERIAL) return false;
    FOLLOWED_SERIAL = now;
    return true;
}
