/*
 * Maps world values to pixels of a plot box and back, and tests points against boxes. The way to
 * pixels runs through PIXEL_MAPPER, which works out the scales, and NEAREST_INT, which rounds and
 * bounds; the way back stays in floats. Where no mapping is possible the outputs keep their old
 * values, so callers must set them first.
 */
#include "plot/Region_Functs.h"

#include "spectra/SpecSorting.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float PIXEL_LIMIT = 67108864.0f;   // 2^26
}

int NEAREST_INT(float v) {
    // Comes first because NaN fails both comparisons below and has no defined conversion to int.
    if (std::isnan(v)) return 0;
    if (v > PIXEL_LIMIT) return static_cast<int>(PIXEL_LIMIT);
    if (v < -PIXEL_LIMIT) return -static_cast<int>(PIXEL_LIMIT);
    return static_cast<int>(std::round(v));   // halves away from zero
}

PIXEL_MAPPER::PIXEL_MAPPER(const RGN_VIEW& rgn) {
    const float xext = rgn.XMAX - rgn.XMIN;
    if (std::fabs(xext) < 1.0e-9f) return;
    // Read once here: a mapper that is kept does not follow a later change of the preference.
    direction = PREFERENCES.X_DIRECTION;
    if (direction != 1 && direction != 2) return;
    left = rgn.BOX.left;
    right = rgn.BOX.right;
    bottom = rgn.BOX.bottom;
    xmin = rgn.XMIN;
    ymin = rgn.YMIN;
    // A box from 0 to 1000 over x from 100 to 300 gives sx = 5, so x = 150 is offset 250: column
    // 250, or 750 when mirrored.
    sx = static_cast<float>(rgn.BOX.right - rgn.BOX.left) / xext;
    sy = static_cast<float>(rgn.BOX.bottom - rgn.BOX.top) / (rgn.YMAX - rgn.YMIN);
    if (!std::isfinite(sy)) sy = 0.0f;       // a flat y window: every y on the bottom row
    valid = true;
}

void CONVERT_WORLD_TO_PIXELS(const RGN_VIEW& rgn, float x, float y, int& px, int& py) {
    const PIXEL_MAPPER m(rgn);
    if (!m.valid) return;
    py = m.ROW(m.OFFSET_Y(y));
    px = m.COLUMN(m.OFFSET_X(x));
}

void CONVERT_PIXELS_TO_WORLD(const RGN_VIEW& rgn, float& x, float& y, int px, int py, bool& ok) {
    ok = true;
    const float xext = rgn.XMAX - rgn.XMIN;
    if (std::fabs(xext) < 1.0e-6f) return;
    const int dir = PREFERENCES.X_DIRECTION;
    if (dir != 1 && dir != 2) return;
    const PIXEL_BOX& b = rgn.BOX;
    // A box of no width or height maps every pixel onto the window's edge.
    const float ux = b.right != b.left ? xext / static_cast<float>(b.right - b.left) : 0.0f;
    const float uy = b.top != b.bottom ? (rgn.YMAX - rgn.YMIN) / static_cast<float>(b.top - b.bottom) : 0.0f;
    // uy is negative for a box whose top is above its bottom, so y falls from YMAX at the top row
    // to YMIN at the bottom.
    y = static_cast<float>(py - b.top) * uy + rgn.YMAX;
    if (dir == 1)
        x = static_cast<float>(px - b.left) * ux + rgn.XMIN;
    else
        x = rgn.XMAX - static_cast<float>(px - b.left) * ux;
}

void IS_IN_REGION(const RGN_VIEW& rgn, int mode, WORLD_POINT& world, PIXEL_POINT& pixel, bool& inside) {
    const PIXEL_BOX& b = rgn.BOX;
    auto strictly_inside = [&] {
        return b.left < pixel.X && pixel.X < b.right && b.top < pixel.Y && pixel.Y < b.bottom;
    };
    if (mode == IN_RGN_WORLD_TO_PIXEL) {
        CONVERT_WORLD_TO_PIXELS(rgn, world.X, world.Y, pixel.X, pixel.Y);
        inside = strictly_inside();
        if (!inside) pixel = PIXEL_POINT{};
    } else if (mode == IN_RGN_PIXEL_TO_WORLD) {
        bool ok = true;
        CONVERT_PIXELS_TO_WORLD(rgn, world.X, world.Y, pixel.X, pixel.Y, ok);
        inside = strictly_inside();
    }
}

bool MOUSEINBOX(const PIXEL_POINT& p, const PIXEL_BOX& b) {
    return b.left <= p.X && p.X <= b.right && b.top <= p.Y && p.Y <= b.bottom;
}

bool MOUSEINRGN(const PIXEL_POINT& p, const RGN_VIEW& rgn) { return MOUSEINBOX(p, rgn.BOX); }

int NEAREST_POINT_INDEX(const std::vector<float>& values, int n, float v) {
    // Capped by the real size, so a count that is too large cannot read past the end.
    n = std::min(n, static_cast<int>(values.size()));
    if (n < 1) return 1;
    int best = 1;
    float dist = std::fabs(values[0] - v);
    for (int k = 2; k <= n; ++k) {
        const float d = std::fabs(values[SLOT(k)] - v);
        // Strictly less keeps the lower index on a tie: for values 1 and 3 and v = 2 the result is
        // 1.
        if (d < dist) { dist = d; best = k; }
    }
    return best;
}

int NEAR_INDEX_IN_SLOT(float x, int s) { return GET_NEAR_INT(x, s); }
