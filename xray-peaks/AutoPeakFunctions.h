// The automatic X-ray peak search and the weeding of its doubtful peaks (portable half).
// The search replaces the peak store's contents with one fitted peak per run of at least
// four points above a noise threshold (a run cut at a clear valley between two lines, two
// peaks where one fit of two lines explains the run clearly better); the weeding then
// drops much wider and much narrower peaks, one of two peaks on one line and the weaker
// of two close peaks (of a K-alpha-1 line and its K-alpha-2 peak the K-alpha-2 peak). Of
// two fits that landed on one line the weeding keeps the one whose fit window held the
// line's centre further inside, whatever their intensities.
#pragma once
#include <vector>

#include "xray-peaks/XrayPeakDataManager.h"

// The x range a stored peak was fitted over, and its group: the parts of a run cut at a
// clear valley, or the lines of one fit, share a group other than 0. PROOFS: the other
// proofs that it is a line apart from another, one number per proof, shared by the two
// (the lines on their own evidence of neighbouring runs or parts, each fitted inside its
// own; a line fitted again together with the line below whose K-alpha-2 line its window
// held), numbered from the same count as the groups. Two peaks that share a group or a
// proof (one's group among the other's proofs too) are distinct lines; a proof holds only for
// its own pair, never for every line proven two with either. SHARED: a line of a fit of
// two or three lines in one window.
struct XRAY_FIT_WINDOW {
    float XMIN = 0.0f, XMAX = 0.0f;
    int GROUP = 0;
    bool SHARED = false;
    bool NET = false;   // fitted to the points' height above the background under the lines
    std::vector<int> PROOFS = {};
};

struct XRAY_PEAK_STATS {
    float MEAN_INTENSITY = 0.0f, MEAN_WIDTH = 0.0f, INTENSITY_SPREAD = 0.0f, WIDTH_SPREAD = 0.0f;
};
// Means and spreads of the stored peaks' intensities and absolute widths (each term divided
// by the count before it is summed, in 32 bits); all 0 for an empty store.
XRAY_PEAK_STATS FIND_XRAY_PEAK_STATS();

// Removes the doubtful peaks from the store in three passes (wide, close pairs, narrow).
// A width pass removes a peak only when it is also an outlier against the median width:
// more than (1 + 1/F) times it, or less than the median over (1 + 1/F). In doublet mode
// a peak is its predecessor's K-alpha-2 peak only when it lies nearer that K-alpha-2
// position than half the K-alpha separation and its top, from the predecessor's
// background, stands less than 3/4 of the predecessor's height (a K-alpha-2 line has
// half); it then goes. A peak as strong as its predecessor there is a line of its own.
void WEED_OUT_BAD_XRAY_PEAKS();
// The same with the fit window of every stored peak (windows[k] for peak k + 1; ignored
// unless there is one per peak), kept in step with the removals. The width passes measure
// against the width the stored peaks have at each one's angle (a line through them)
// instead of their median. Two peaks nearer than half the smaller full width, wherever
// they stand in the store, are two fits of one line: the one whose centre lies fewer of its
// widths from its window's nearer edge goes (what its group proved passes to the other);
// at equal depth, or without windows, the weaker goes. Two peaks of one group are never
// a close pair.
void WEED_OUT_BAD_XRAY_PEAKS(std::vector<XRAY_FIT_WINDOW>& windows);

// Half-width of the window fitted around point ipk: from the second point below 0.4 t on
// each side, twice the left and 4/3 of the right distance, the smaller one; w keeps its
// value where a side finds no such point.
void GET_XRAY_PEAK_SCR_WID(int ipk, float& w, float t);

// The smooth background under the lines of n points (x ascending): at every point the
// weighted parabola through the points within half of it, fitted again and again without
// the points more than twice their noise above the last curve, so that lines narrower
// than the window leave it. Where a parabola has points on one side only, the points'
// own values stand. It never lies below the lowest point within half of it.
void ESTIMATE_XRAY_BACKGROUND(const float* x, const float* y, int n, float half, std::vector<float>& background);

// Reads the tolerance slider into PEAK_SEARCH_TOL (position / 100).
void GET_XRAY_TOL();

// The search over the whole primary spectrum; ends with the weeding, the peak list and
// the Refine button refreshed, the main view's x window as it was and a repaint. Its fits
// never start at the cross-hair: PEAK_ACCEPT_ASK is held false meanwhile and given back.
// It measures against the background under the lines (ESTIMATE_XRAY_BACKGROUND):
// - Where that background stands high, a window's edges lie a quarter of the threshold's
//   height above it rather than at 0.4 of the threshold, which the background may never
//   fall below.
// - A run on a background that rises above the threshold (an amorphous hump, a steep
//   low-angle rise) holds the stretches standing half the threshold's margin above the
//   background (and somewhere the whole margin) as runs of their own, each fitted to the
//   points' height above the background and kept only as a line on its own evidence.
// - A run falls into parts at every valley lower than half the maxima on either side,
//   measured from the background (in doublet mode not between a line and a maximum of
//   its K-alpha-2 line's height at its K-alpha-2 position).
// A fit that converged outside the run it started from, on a neighbouring line (not on
// the K-alpha-1 line whose K-alpha-2 made the run), is fitted again with the window's edge
// on that side pulled in to the lowest point between the two; the second fit replaces
// the first only when it lands inside the run on a non-negative background, on no stored
// line and not at the K-alpha-2 position of a stronger stored line, is a line on its own
// evidence (five times its window's noise high, a width the pattern's clear lines have,
// its top standing above the background) and leaves clearly less than the first fit did
// in its window; otherwise the first fit stands. A fit that two lines explain much better
// (started either side of it when it is wider than a line, or where it leaves most) gives
// both lines when each is a line on its own evidence; so does a run whose one fit never
// converged or came out far narrower than a line (the second line started on either side
// of the highest maximum); a third line that the two leave out, on a maximum of its own,
// is fitted with them and kept on the same terms. In doublet mode a line whose window
// holds the K-alpha-2 line of a line below it is fitted again together with that line (or
// goes, when that leaves it no height: it was that K-alpha-2 line). A fit of negative
// intensity is never stored. After the weeding, stored lines that stand within four full
// widths of the next (none of them within 1.7 as the two lines of one fit) are fitted again
// together, one common width, over their points' height above the background; each line's
// position then comes from its fit on its own with its neighbours' fits taken off and a
// straight background. The joint fit is taken only when its width is one the clear lines
// have, and every line keeps a quarter of its intensity and moves by less than half a width;
// a peak of three or more that alone keeps less, its own fit far wider than the joint one,
// was a fit of its neighbours' flanks: it goes, and the others are fitted without it.
void AUTO_FIND_XRAY_PEAKS();
