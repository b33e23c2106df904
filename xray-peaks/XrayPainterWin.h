// The X-ray overlays of the main plot drawn on the main window: fitted peak curves, peak
// ticks in the overview strip and the hkl lines of the patterns. Each routine takes a
// device context of the main window of its own and releases it before it returns, so it
// may draw inside the paint sequence or at once after a fit.
#pragma once
#include <vector>

#include "shell/VeldrimaxglobalsWin.h"
#include "xray-peaks/XrayPainter.h"

void DRAW_HKL_LINES();
// One fitted peak (intensity, width, position, background) over the primary spectrum.
void DRAW_PEAKS(const PEAK_RECORD& rec);
void DRAW_ALL_XRAY_PEAKS();
void DRAW_PEAK_TICKS(const float* peak_loc, int n);
void DRAW_ALL_XRAY_PEAK_TICKS();
// The pen of a stroke: a dashed or dotted stroke wider than one pixel gets a geometric
// pen, which keeps its pattern at any width. The caller deletes it.
HPEN CREATE_STROKE_PEN(const PAINT_STROKE& s);
// Carries out strokes on a device context, clipped to a region (none: unclipped); every
// pen is made for its stroke and deleted after it.
void PAINT_STROKES(HDC dc, HRGN clip, const std::vector<PAINT_STROKE>& strokes);
