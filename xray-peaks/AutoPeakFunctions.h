// The automatic X-ray peak search and the weeding of its doubtful peaks (portable half).
// The search replaces the peak store's contents with one fitted peak per run of at least
// four points above a noise threshold (a run cut at a clear valley between two lines);
// the weeding then drops much wider and much narrower peaks, one of two peaks on one line
// and the weaker of two close peaks (of a K-alpha-1/K-alpha-2 pair the K-alpha-2 peak).
// Of two fits that landed on one line the weeding keeps the one whose fit window held the
// line's centre further inside, whatever their intensities.
#pragma once
#include <vector>

#include "xray-peaks/XrayPeakDataManager.h"

// The x range a stored peak was fitted over, and its group: peaks the search proved to be
// distinct lines (the parts of a run cut at a clear valley, the two lines of one fit)
// share a group other than 0.
struct XRAY_FIT_WINDOW {
    float XMIN = 0.0f, XMAX = 0.0f;
    int GROUP = 0;
};

struct XRAY_PEAK_STATS {
    float MEAN_INTENSITY = 0.0f, MEAN_WIDTH = 0.0f, INTENSITY_SPREAD = 0.0f, WIDTH_SPREAD = 0.0f;
};
// Means and spreads of the stored peaks' intensities and absolute widths (each term divided
// by the count before it is summed, in 32 bits); all 0 for an empty store.
XRAY_PEAK_STATS FIND_XRAY_PEAK_STATS();

// Removes the doubtful peaks from the store in three passes (wide, close pairs, narrow).
// A width pass removes a peak only when it is also an outlier against the median width:
// more than (1 + 1/F) times it, or less than the median over (1 + 1/F).
void WEED_OUT_BAD_XRAY_PEAKS();
// The same with the fit window of every stored peak (windows[k] for peak k + 1; ignored
// unless there is one per peak), kept in step with the removals. Two peaks nearer than
// half the smaller width, wherever they stand in the store, are two fits of one line: the
// one whose centre lies fewer of its widths from its window's nearer edge goes; at equal
// depth, or without windows, the weaker goes. In doublet mode a peak counts as a K-alpha-2
// peak only when it lies nearer its predecessor's K-alpha-2 position than half the K-alpha
// separation; it then goes, whatever its intensity.
void WEED_OUT_BAD_XRAY_PEAKS(std::vector<XRAY_FIT_WINDOW>& windows);

// Half-width of the window fitted around point ipk: from the second point below 0.4 t on
// each side, twice the left and 4/3 of the right distance, the smaller one; w keeps its
// value where a side finds no such point.
void GET_XRAY_PEAK_SCR_WID(int ipk, float& w, float t);

// The smooth background under the lines of n points (x ascending): a local parabola over
// the points within half of each point, clipped again and again to no more than 1.5 times
// the points' noise above itself, so that lines narrower than the window go from under it.
void ESTIMATE_XRAY_BACKGROUND(const float* x, const float* y, int n, float half, std::vector<float>& background);

// Reads the tolerance slider into PEAK_SEARCH_TOL (position / 100).
void GET_XRAY_TOL();

// The search over the whole primary spectrum; ends with the weeding, the peak list and
// the Refine button refreshed, the main view's x window as it was and a repaint. Its fits
// never start at the cross-hair: PEAK_ACCEPT_ASK is held false meanwhile and given back.
// A run falls into parts at every valley lower than half the maxima on either side (in
// doublet mode not between a line and its K-alpha-2 maximum). A fit that converged
// outside the run it started from, on a neighbouring line (not on the K-alpha-1 line whose
// K-alpha-2 made the run), is fitted again with the window's edge on that side pulled in
// to the lowest point between the two; the second fit is kept when it lands inside the
// run on a non-negative background, on no stored line and not at the K-alpha-2 position
// of a stronger stored line. A fit of negative intensity is never stored.
void AUTO_FIND_XRAY_PEAKS();
