// Index and extreme-value helpers over the points of a spectrum, and choosing the
// primary spectrum. Portable core. Indexes count from 1, like slots and points.
#pragma once
#include "shell/Veldrimaxglobals.h"

// First and last index of the primary spectrum inside the main view's x window
// (MAIN_RGN_WINDOW.XMIN..XMAX, edges inclusive). lo is the first point at or above XMIN,
// except that it stays 1 when point 1 lies below XMIN no farther than that point lies
// above it; hi is the last point at or below XMAX (the first of equal x values).
// lo = hi = 1 when nothing is loaded or the window lies wholly beside the data; a window
// between two points gives lo = hi + 1.
void INT_BOUNDS_INFOCUS(int& lo, int& hi);
// The same for an explicit window and spectrum slot (the primary one above).
void INT_BOUNDS_IN_WINDOW(float xmin, float xmax, int slot, int& lo, int& hi);

// Index of the point of slot nearest to x (the lower index on a tie); 1 for a slot
// outside 1..NUM_SPECTRA.
int GET_NEAR_INT(float x, int slot);

// Largest / smallest of data[0..n-1] (n >= 1; a NaN in front is never replaced).
float MAX_VAL(const float* data, int n);
float MIN_VAL(const float* data, int n);

// The core of Make Primary: PRIMARY_SPEC := slot when it names a loaded spectrum.
// Moves no data. False (nothing changed, nothing to refresh) for any other slot.
bool CHOOSE_PRIMARY_SPEC(int slot);

// Whether the primary spectrum is another one (by its SERIAL; none counts as one) than at
// the last call, which remembers the present one. Every road that opens, deletes or
// chooses spectra asks it, so that what was shown for the former primary spectrum goes.
bool PRIMARY_SPECTRUM_CHANGED();
