// World-pixel mapping and hit tests on plot regions. Portable core: the Win32 half
// hands in the boxes of its regions, which are kept in the records themselves.
#pragma once
#include "shell/Veldrimaxglobals.h"

struct WORLD_POINT { float X = 0.0f, Y = 0.0f; };

// Nearest whole number, halves away from zero. Results are held within +-2^26 (NaN
// gives 0), so that no conversion can leave the coordinate range the platform draws.
int NEAREST_INT(float v);

// World point to pixel point of the region (x mirrored when X_DIRECTION is 2, y grows
// upwards). Writes nothing when the x extent is below 1e-9 or X_DIRECTION is neither 1
// nor 2. A zero y extent puts every y on the bottom row.
void CONVERT_WORLD_TO_PIXELS(const RGN_VIEW& rgn, float x, float y, int& px, int& py);
// Pixel point to world point; ok is set true on entry and never false. Writes no world
// value when the x extent is below 1e-6 or X_DIRECTION is neither 1 nor 2.
void CONVERT_PIXELS_TO_WORLD(const RGN_VIEW& rgn, float& x, float& y, int px, int py, bool& ok);

enum : int { IN_RGN_WORLD_TO_PIXEL = 1, IN_RGN_PIXEL_TO_WORLD = 2 };
// Converts one way (mode 1 world to pixel, mode 2 pixel to world) and tests the pixel
// point strictly inside the box. Mode 1 zeroes the pixel point of an outside point.
// Other modes write nothing.
void IS_IN_REGION(const RGN_VIEW& rgn, int mode, WORLD_POINT& world, PIXEL_POINT& pixel, bool& inside);
// Inclusive test: the box's right column and bottom row count as inside.
bool MOUSEINRGN(const PIXEL_POINT& p, const RGN_VIEW& rgn);
bool MOUSEINBOX(const PIXEL_POINT& p, const PIXEL_BOX& box);

// The mapping of one region held ready for many points: exactly the arithmetic of
// CONVERT_WORLD_TO_PIXELS, with the scale factors computed once.
struct PIXEL_MAPPER {
    bool valid = false;       // false: the conversion would write nothing
    int left = 0, right = 0, bottom = 0;
    int direction = 1;
    float xmin = 0.0f, ymin = 0.0f, sx = 0.0f, sy = 0.0f;
    explicit PIXEL_MAPPER(const RGN_VIEW& rgn);
    // Scaled offsets before rounding (32-bit products, as the conversion rounds them).
    float OFFSET_X(float x) const { return sx * (x - xmin); }
    float OFFSET_Y(float y) const { return sy * (y - ymin); }
    int COLUMN(float offset_x) const {
        return direction == 1 ? left + NEAREST_INT(offset_x) : right - NEAREST_INT(offset_x);
    }
    int ROW(float offset_y) const { return bottom - NEAREST_INT(offset_y); }
};

// Index (from 1) of the value nearest to v in values[0..n-1], the lower index on a
// tie; 1 when n < 1.
int NEAREST_POINT_INDEX(const std::vector<float>& values, int n, float v);
// Index of the point of slot s whose x is nearest to x (lower index on a tie); 1 when
// the slot is not loaded (the collection's GET_NEAR_INT).
int NEAR_INDEX_IN_SLOT(float x, int s);
