// Cosmic-ray event removal on the primary spectrum: the automatic spike sweep and the
// manual zone with its replacement curve. Portable half; the Win32 half (CREfuncsWin.h)
// repaints.
#pragma once
#include <vector>

#include "shell/Veldrimaxglobals.h"

// Two sweeps of spike removal over y[0..n-1] in place: each centre from point 6 to n-5
// (counted from 1) is tested against a quadratic fitted at offsets -4..-1 and +2..+4;
// a centre further than 4 sigma (strictly) from the fit takes the fitted value, and
// later windows see it. Nothing is tested when n - 1 is below 10.
void REMOVE_COSMIC_RAY_EVENT(std::vector<float>& y, int n);

// The automatic removal on the primary spectrum: the sweep, its new intensity range and,
// when a point changed, one undo state. False (no undo state) when no point changed:
// no spike found, no primary spectrum or fewer than 9 points.
bool AUTO_REMOVE_CRE_PRIMARY();

// A double click at pixel point in the main plot while manual removal is active: places
// or moves a zone mark and, once a mark stood before the click, fits the curve with slope
// position 0. Nothing changes for a point not strictly inside the main plot's box.
void MARK_CRE_ZONE(const PIXEL_POINT& point);
// Zone mark by world x (the steps after the in-region test).
void MARK_CRE_ZONE_AT(float x);
// Drops both marks (the curve and the noise amplitude stay).
void CLEAR_CRE_ZONE();

// Fits MANCRE_COEF through the two marked data points and a middle point raised by the
// slope position p (-100..100) times a fiftieth of the visible intensity range. Solved in
// 64 bits on x centred at the zone's middle, so a zone at large x still passes through
// its end points; stored as 32-bit values. Keeps the old values when the marks do not
// stand for two distinct points.
void FIND_MANCRE_COEF(int p);

// Replaces the primary spectrum's points of the zone, both ends included, by the curve
// plus noise of amplitude MANCRE_NOISE (the generator restarted, the point i1 + j taking
// the (j + 2)-th draw), then its intensity range. False when no point's value changed.
bool ACCEPT_MANUAL_REMOVE_CRE();

// The curve's value at x: c1 u^2 + c2 u + c3 with u = x - MANCRE_CENTRE, in 64 bits.
float MANCRE_CURVE(float x);

// Indices (from 1) of the primary spectrum's points nearest the two marks; false when no
// primary spectrum is loaded.
bool MANCRE_ZONE_POINTS(int& i1, int& i2);

// World points of the preview polyline: the first marked point with its own intensity,
// the interior points on the curve plus noise (the point i1 + j taking the (j + 1)-th
// draw after a restart), the last marked point with its own intensity. Empty unless both
// marks are set and stand for points i1 <= i2.
struct CRE_POINT { float X, Y; };
std::vector<CRE_POINT> MANCRE_PREVIEW_POINTS();
