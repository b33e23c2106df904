// The peak editor of the X-Ray page (portable half): the d spacing of a position, taking
// an accepted fit into the peak store, the texts the page shows for a fitted or a stored
// peak, and applying the page's hkl, hold and association edits to a stored peak.
#pragma once
#include <string>

#include "xray-peaks/XrayPeakDataManager.h"

// d spacing (angstrom) of position x of the primary spectrum: WAVELENGTH1 / (2 sin(x/2))
// for angle data, 12.39842 / (2 sin(A/2) x) for energy-dispersive data with the detector
// angle A; the denominator never below 1e-6. False, d unchanged, without a spectrum, for
// a wavelength not above 0 (angle data) or a negative detector angle.
bool GET_DSPACE(float x, float& d);

// Takes an accepted fit (intensity, width, position, background) into the peak store:
// the one stored peak nearest to it, when strictly within 0.1 of its position, is
// overwritten by it (d spacing again, 2-theta errors and holds cleared in every column,
// hkl assigned again in the current pattern); other peaks that close stay as they are.
// With none that close the fit is added. True when a peak was overwritten; stored gets
// the index of the peak that now holds the fit (0 without a store).
bool STORE_ACCEPTED_PEAK(const PEAK_RECORD& fit, int* stored = nullptr);

// The stored peak the page holds for editing. It is found again by its four values, so
// that sorting the list or deleting other peaks does not move the page's edits onto
// another peak. Holding a peak outside 1..NUM_PEAKS holds nothing.
void HOLD_PEAK_FOR_EDITING(int i);
void RELEASE_HELD_PEAK();
// The held peak's index now: the remembered index when that peak still has the values,
// else the first peak with exactly those values; 0 when nothing is held or it is gone.
int HELD_PEAK();

// What the page shows: five value texts and, for a stored peak, its h, k, l in the phase
// column (a single blank each when all are 0) and the ticks of its two check boxes.
struct PEAK_EDITOR_VIEW {
    std::string LOCATION, INTENSITY, WIDTH, DSPACING, BACKGROUND;
    std::string H, K, L;
    bool ASSOCIATE = true, HOLD = false;
};
// A value as the page prints it: fixed point with the digits of its free-form text, at
// most max_decimals of them (-1: all), without blanks.
std::string PEAK_VALUE_TEXT(float value, int max_decimals);
// A fresh fit, every decimal; the width shown as 2 |w|; the d spacing blank when none.
PEAK_EDITOR_VIEW FITTED_PEAK_VIEW(const PEAK_RECORD& fit);
// Stored peak i, at most 4 decimals; false, view untouched, without a store or for i
// outside 1..NUM_PEAKS.
bool STORED_PEAK_VIEW(int i, PEAK_EDITOR_VIEW& view);

// The page's edits for peak i in the phase column: the association first (unticked puts
// the column into the peak's exclusions), then h, k, l read as whole numbers (the first
// value of each text); a text that does not read ends it there. In the no-pattern column
// the association then follows the hkl alone (all 0: excluded). Then the hold flag.
// Nothing for a missing store or i outside 1..NUM_PEAKS.
struct PEAK_EDITS {
    std::string H, K, L;
    bool ASSOCIATE = true, HOLD = false;
};
void APPLY_PEAK_EDITS(int i, const PEAK_EDITS& edits);
