/*
 * Turns diffraction reference lines, fitted peak curves and peak markers into lists of pen
 * strokes, returned to the caller rather than painted here. The three stroke builders read shared
 * global state (the primary spectrum, the loaded patterns and the preferences) and return an empty
 * list when the data or a valid pixel mapping is missing. Each then picks a view, converts world
 * coordinates to pixels point by point, and appends strokes in painting order, so later ones lie
 * on top. Line heights depend on the strongest reflection in focus, and curves are sampled at the
 * spectrum's own x values.
 */
#include "xray-peaks/XrayPainter.h"

#include <algorithm>
#include <cmath>

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"
#include "spectra/SpecSorting.h"

namespace {

constexpr float DEG = 0.017453292f;
constexpr float PI = 3.1415927f;
constexpr float FLAT = 0.1f;   // curve steps at most this large are left to the spectrum

// The range test comes first so that the slot lookup is reached only with a spectrum number
// between 1 and NUM_SPECTRA.
bool PRIMARY_WITH_DATA() {
    return NUM_SPECTRA > 0 && PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA && SLOT_HAS_DATA(PRIMARY_SPEC);
}

PEN_MOVE MOVE_TO(const RGN_VIEW& rgn, float x, float y, bool draw) {
    PEN_MOVE m;
    m.DRAW = draw;
    CONVERT_WORLD_TO_PIXELS(rgn, x, y, m.X, m.Y);
    return m;
}

PAINT_STROKE PEN(int style, int width, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    PAINT_STROKE s;
    s.STYLE = style;
    s.WIDTH = width;
    s.R = r;
    s.G = g;
    s.B = b;
    return s;
}

// Takes the smallest of the declared count and the two array lengths, so loops from 1 to this
// result stay inside both arrays. A negative count or an absent pattern gives 0.
int REFLECTIONS(int f) {
    const auto& D = DIFF_FILE_ARRAYS;
    const auto k = SLOT(f);
    if (k >= D.NUMDATA.size() || k >= D.TTHETA.size() || k >= D.INTENS.size()) return 0;
    const auto n = std::min({static_cast<std::size_t>(std::max(D.NUMDATA[k], 0)), D.TTHETA[k].size(), D.INTENS[k].size()});
    return static_cast<int>(n);
}

// The lines of pattern f for wavelength k (1 or 2) from YBASE up to the scaled intensity.
void LINE_SET(PAINT_STROKE& pen, const RGN_VIEW& band, int f, int k) {
    float s = 0.0f;
    GET_SCALE_FOR_HKL_PLOT(s, f);
    float ylo = 0.0f, ytop = 0.0f;
    MINMAXININTERVAL(MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX, ylo, ytop, PRIMARY_SPEC);
    const auto& D = DIFF_FILE_ARRAYS;
    const auto p = SLOT(f);
    for (int j = 1; j <= REFLECTIONS(f); ++j) {
        const float x = D.TTHETA[p][SLOT(j)][static_cast<std::size_t>(k - 1)];
        const float intens = D.INTENS[p][SLOT(j)];
        // The strongest reflection in focus reaches ytop, and second-wavelength lines are half as
        // high. With s = 200, ytop = 1000 and intensity 50, the heights are 250 and 125.
        const float h = k == 1 ? intens / s * ytop : 0.5f * intens * ytop / s;
        pen.MOVES.push_back(MOVE_TO(band, x, band.YMIN, false));
        pen.MOVES.push_back(MOVE_TO(band, x, h, true));
    }
}

// The two shapes scale differently: the Gaussian is 1 at its centre and falls to 1/e at distance
// w, while the Lorentzian has unit area and full width w at half maximum. The caller's amplitude
// is therefore a height for the first and an area for the second. With w = 2 the Lorentzian peaks
// at about 0.318.
float PROFILE(int shape, float x, float c, float w) {
    if (shape == PEAK_SHAPE_GAUSS) {
        const float u = (c - x) / w;
        return std::exp(-(u * u));
    }
    const float half = w / 2.0f;
    return (w / (2.0f * PI)) / ((x - c) * (x - c) + half * half);
}

}  // namespace

void BRUSH_COLOUR(int m, float factor, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    const RGB_FRACTIONS c = RAND_BRUSH[static_cast<std::size_t>(std::clamp(m, 1, 50) - 1)];
    // The mask keeps the low eight bits, so a value above 255 wraps instead of saturating. A
    // factor of 0.75 on a full component gives 191.
    auto part = [factor](float v) { return static_cast<std::uint8_t>(NEAREST_INT(factor * 255.0f * v) & 0xFF); };
    r = part(c.R);
    g = part(c.G);
    b = part(c.B);
}

// Finds the largest first-wavelength intensity whose position lies within the focused x range,
// ends included. An invalid pattern number yields 100.
void GET_SCALE_FOR_HKL_PLOT(float& scale, int f) {
    scale = 0.0f;
    if (f > NUM_DIFF_FILES || f < 1) {
        scale = 100.0f;
        return;
    }
    int i1 = 1, i2 = 1;
    INT_BOUNDS_INFOCUS(i1, i2);
    float xlo = 0.0f, xhi = 0.0f;
    if (PRIMARY_WITH_DATA()) {
        const auto& x = SPECDATA.X[SLOT(PRIMARY_SPEC)];
        const int n = static_cast<int>(x.size());
        if (i1 >= 1 && i1 <= n) xlo = x[SLOT(i1)];
        if (i2 >= 1 && i2 <= n) xhi = x[SLOT(i2)];
    }
    const auto& D = DIFF_FILE_ARRAYS;
    for (int j = 1; j <= REFLECTIONS(f); ++j) {
        const float t = D.TTHETA[SLOT(f)][SLOT(j)][0];
        const float a = D.INTENS[SLOT(f)][SLOT(j)];
        if (xlo <= t && t <= xhi && a > scale) scale = a;
    }
    // The floor keeps the result positive, since LINE_SET divides by it even when no reflection is
    // in focus.
    if (!(scale > 1e-5f)) scale = 1e-5f;   // NaN too
}

std::vector<PAINT_STROKE> HKL_LINE_STROKES() {
    std::vector<PAINT_STROKE> out;
    const auto& D = DIFF_FILE_ARRAYS;
    if (NUM_DIFF_FILES <= 0 || !D.MADE || D.BRUSH.size() < static_cast<std::size_t>(NUM_DIFF_FILES) ||
        D.ACTIVE.size() < static_cast<std::size_t>(NUM_DIFF_FILES) || !PRIMARY_WITH_DATA())
        return out;
    RGN_VIEW band;
    SHARERGN(band, PRIMARY_SPEC);
    if (!PIXEL_MAPPER(band).valid) return out;   // no frame to draw in
    const int size = std::max(PREFERENCES.HKL_PEN_SIZE, 0);
    auto outline_and = [&](int f, const PAINT_STROKE& colour) {
        PAINT_STROKE outline = PEN(STROKE_SOLID, size + 1, 10, 10, 10);
        LINE_SET(outline, band, f, 1);
        PAINT_STROKE pass = colour;
        // The copy must be taken before outline is moved into the list. The outline goes in first
        // and is one unit wider, leaving a dark edge around the coloured pass.
        pass.MOVES = outline.MOVES;   // the same lines again
        out.push_back(std::move(outline));
        out.push_back(std::move(pass));
    };
    bool current_pending = false;
    // Counting down paints lower-numbered patterns over higher ones. The current pattern is held
    // back until after the loop so that it ends up on top.
    for (int f = NUM_DIFF_FILES; f >= 1; --f) {
        const auto& active = D.ACTIVE[SLOT(f)];
        if (active[0] && !active[1]) {
            // Clamping from 2 upwards reserves brush 1 for the current pattern.
            const int m = std::min(std::max(D.BRUSH[SLOT(f)], 2), 50);
            std::uint8_t r = 0, g = 0, b = 0;
            BRUSH_COLOUR(m, 1.0f, r, g, b);
            outline_and(f, PEN(STROKE_SOLID, size, r, g, b));
        } else if (active[1]) {
            if (f == CURRENT_DIFF) current_pending = true;
            else outline_and(f, PEN(STROKE_SOLID, size, 0, 255, 0));
        }
    }
    if (current_pending) {
        std::uint8_t r = 0, g = 0, b = 0;
        BRUSH_COLOUR(1, 1.0f, r, g, b);
        outline_and(CURRENT_DIFF, PEN(STROKE_SOLID, size, r, g, b));
        if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA) {
            BRUSH_COLOUR(1, 0.75f, r, g, b);
            PAINT_STROKE second = PEN(STROKE_DASH, NEAREST_INT(0.5f * static_cast<float>(size)), r, g, b);
            LINE_SET(second, band, CURRENT_DIFF, 2);
            out.push_back(std::move(second));
        }
    }
    return out;
}

// Applies Bragg's law: the spacing d comes from the first wavelength and the angle x0 (two-theta,
// in degrees), then is solved for the second. With wavelengths 1.5 and 1.506 and x0 = 60, d is
// 1.5, q is 0.502 and x2 is about 60.26. It returns false and leaves x2 untouched if the first
// wavelength is not positive or q is outside -1 to 1.
bool KALPHA2_POSITION(float x0, float& x2) {
    const float l1 = PREFERENCES.WAVELENGTH1, l2 = PREFERENCES.WAVELENGTH2;
    if (!(l1 > 0.0f)) return false;
    const float d = l1 / (2.0f * std::sin(DEG * x0 * 0.5f));
    const float q = l2 / (2.0f * d);
    // Written as a negated range test so that NaN is rejected too.
    if (!(q >= -1.0f && q <= 1.0f)) return false;
    x2 = (2.0f / DEG) * std::asin(q);
    return true;
}

std::vector<PAINT_STROKE> PEAK_CURVE_STROKES(const PEAK_RECORD& rec) {
    std::vector<PAINT_STROKE> out;
    if (!PRIMARY_WITH_DATA()) return out;
    const int shape = PREFERENCES.PEAK_SHAPE, mode = PREFERENCES.DOUBLET_MODE;
    // no profile is defined for the pseudo-Voigt choice: nothing is drawn for it
    if ((shape != PEAK_SHAPE_GAUSS && shape != PEAK_SHAPE_LORENTZ) || (mode != DOUBLET_SINGLET && mode != DOUBLET_KALPHA))
        return out;
    RGN_VIEW band;
    SHARERGN(band, PRIMARY_SPEC);
    if (!PIXEL_MAPPER(band).valid) return out;
    const auto s = SLOT(PRIMARY_SPEC);
    const auto& xs = SPECDATA.X[s];
    const int n = std::min(SPECDATA.NUMDATA[s], static_cast<int>(xs.size()));
    int i1 = 1, i2 = 1;
    INT_BOUNDS_INFOCUS(i1, i2);
    // Focus bounds that don't fit the data fall back to the first and last points. The n < 1 exit
    // below must stay ahead of the curve calls, which read the first point unconditionally.
    if (i1 < 1 || i1 > n) i1 = 1;
    if (i2 < i1 || i2 > n) i2 = n;
    if (n < 1) return out;
    const float a = rec[0], w = rec[1], x0 = rec[2], bg = rec[3];
    const int width = PREFERENCES.PEAK_PEN_SIZE;
    auto curve = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b, auto value) {
        PAINT_STROKE pen = PEN(STROKE_SOLID, width, r, g, b);
        float previous = value(xs[SLOT(i1)]);
        pen.MOVES.push_back(MOVE_TO(band, xs[SLOT(i1)], previous, false));
        for (int k = i1 + 1; k <= i2; ++k) {
            const float y = value(xs[SLOT(k)]);
            // A small step moves the pen without drawing, leaving a gap in flat stretches. The
            // comparison is with the preceding sample, drawn or not, so a slow drift of 0.05 per
            // point stays undrawn however far it goes.
            pen.MOVES.push_back(MOVE_TO(band, xs[SLOT(k)], y, std::fabs(y - previous) > FLAT));
            previous = y;
        }
        out.push_back(std::move(pen));
    };
    if (mode == DOUBLET_SINGLET) {
        curve(0, 0, 255, [&](float x) { return a * PROFILE(shape, x, x0, w) + bg; });
        return out;
    }
    float x2 = 0.0f;
    const bool has_second = KALPHA2_POSITION(x0, x2);
    curve(255, 0, 0, [&](float x) { return a * PROFILE(shape, x, x0, w) + bg; });
    // without a second-wavelength position the doublet shows its first peak alone
    if (has_second) {
        curve(0, 255, 0, [&](float x) { return 0.5f * a * PROFILE(shape, x, x2, w) + bg; });
        // The sum adds the background once, so it is not simply the red and green curves added
        // together.
        curve(0, 0, 255, [&](float x) { return a * PROFILE(shape, x, x0, w) + 0.5f * a * PROFILE(shape, x, x2, w) + bg; });
    }
    return out;
}

std::vector<PAINT_STROKE> PEAK_TICK_STROKES(const float* locs, int n) {
    std::vector<PAINT_STROKE> out;
    if (n <= 0 || locs == nullptr) return out;
    const RGN_VIEW strip = STRIP_VIEW();
    if (!PIXEL_MAPPER(strip).valid) return out;
    PAINT_STROKE pen = PEN(STROKE_DASH_DOT_DOT, 1, 0, 0, 255);
    // Each location contributes a pen-up move to the bottom of the strip and a drawn move to its
    // top, so one stroke holds many separate vertical lines.
    for (int i = 0; i < n; ++i) {
        pen.MOVES.push_back(MOVE_TO(strip, locs[i], strip.YMIN, false));
        pen.MOVES.push_back(MOVE_TO(strip, locs[i], strip.YMAX, true));
    }
    out.push_back(std::move(pen));
    return out;
}
