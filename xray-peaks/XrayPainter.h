// What the X-ray overlays of the main plot draw: the hkl lines of the imported patterns,
// the fitted profiles of the measured peaks and their ticks in the overview strip, as
// pens and pen moves in pixels of the main window. Portable core (no windows.h); the
// Win32 half (XrayPainterWin) only carries them out on a device context.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/XrayPeakDataManager.h"

// One pen move: a line from the pen's position to (X, Y) when DRAW, else a move there.
struct PEN_MOVE {
    bool DRAW = false;
    int X = 0, Y = 0;
};
// A pen and what is drawn with it, in order.
enum : int { STROKE_SOLID = 0, STROKE_DASH = 1, STROKE_DASH_DOT_DOT = 4 };   // pen styles
struct PAINT_STROKE {
    int STYLE = STROKE_SOLID;
    int WIDTH = 1;
    std::uint8_t R = 0, G = 0, B = 0;
    std::vector<PEN_MOVE> MOVES;
};

// A fitted peak is a PEAK_RECORD: intensity, width, position, background (the store's order).

// Colour of RAND_BRUSH entry m (1..50) times factor: NINT(factor 255 fraction) per
// component, its low 8 bits.
void BRUSH_COLOUR(int m, float factor, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// ---- hkl lines ------------------------------------------------------------------------
// GET_SCALE_FOR_HKL_PLOT: the largest intensity of pattern f's reflections whose first
// wavelength position lies within the primary spectrum's points in view (never below
// 1e-5); 100 for f outside 1..NUM_DIFF_FILES.
void GET_SCALE_FOR_HKL_PLOT(float& scale, int f);
// The strokes of every pattern to show, in drawing order: patterns from the last to the
// first (outline pass, then colour pass), the current active pattern last in red and, in
// doublet mode, its second-wavelength lines dashed at half height. Clip: MAIN_FRAME_RGN.
// Empty when there is no pattern or no primary spectrum with data.
std::vector<PAINT_STROKE> HKL_LINE_STROKES();

// ---- fitted peaks and ticks --------------------------------------------------------------
// Position of the second-wavelength peak of a peak at x0 (degrees 2-theta); false, x2
// untouched, when it has none (WAVELENGTH1 not positive, or beyond 180 degrees).
bool KALPHA2_POSITION(float x0, float& x2);
// The curves of one fitted peak over the primary spectrum's points in view: blue in the
// singlet mode; red first wavelength, green second, blue sum in the doublet mode. A curve
// draws only between neighbouring points whose values differ by more than 0.1. Clip:
// MAIN_FRAME_RGN. Empty without a primary spectrum, or for a shape or doublet mode that
// has no profile.
std::vector<PAINT_STROKE> PEAK_CURVE_STROKES(const PEAK_RECORD& rec);
// One dash-dot-dot blue line per position across the overview strip's full height.
// Clip: SEC_FRAME_RGN. Empty for n <= 0.
std::vector<PAINT_STROKE> PEAK_TICK_STROKES(const float* locs, int n);
