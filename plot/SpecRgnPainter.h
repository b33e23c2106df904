// What the spectra painter draws, in which order and colour, and the pixel polylines
// it hands to the platform. Portable core.
#pragma once
#include "shell/Veldrimaxglobals.h"

#include <cmath>
#include <cstdint>
#include <vector>

struct PAINT_STEP { int slot; int colour; };   // colour: RAND_BRUSH entry, 0 for black
// Stack mode: every visible slot in black. Pile mode: the non-primary slots in slot
// order with colour entries from 2 (a hidden slot uses up its entry, the primary does
// not; after 50 comes 2), then the primary in black whatever its visibility.
std::vector<PAINT_STEP> SPEC_PAINT_ORDER();
// RAND_BRUSH entry j as a 0x00BBGGRR colour value (NINT(255 f), low 8 bits).
std::uint32_t RAND_BRUSH_COLOUR(int j);

// Pixel polylines of one spectrum. Points are carried to pixels exactly as
// CONVERT_WORLD_TO_PIXELS does; points in one pixel column are reduced to the first,
// lowest, highest and last of them (the same pixels as one line per point), and lines
// that leave the guard area around the box are cut there in 64-bit arithmetic, so no
// coordinate handed to the platform can overflow.
struct POLYLINE_SET {
    std::vector<PIXEL_POINT> PTS;
    std::vector<std::uint32_t> COUNTS;   // points per polyline, each at least 2
    long long SEGMENTS() const;
    void CLEAR() { PTS.clear(); COUNTS.clear(); }
};
constexpr double POLYLINE_GUARD = 1048576.0;   // pixels beyond the box kept as drawn
// Spectrum values x[0..n-1], y[0..n-1] through the band record; box is the area drawn.
void BUILD_SPEC_POLYLINE(const RGN_VIEW& band, const PIXEL_BOX& box, const float* x, const float* y,
                         int n, POLYLINE_SET& out);
// The same with already converted pixel points (used by printing).
void BUILD_PIXEL_POLYLINE(const std::vector<PIXEL_POINT>& pts, POLYLINE_SET& out);
