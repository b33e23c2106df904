/*
 * Builds the X-ray readout from the mouse pixel and the global spectrum and pattern arrays. The
 * pixel becomes a world x in the primary spectrum's band, which gives the d-spacing; the same x is
 * used to look for the nearest diffraction line, whose indexes are appended. Failed conversions
 * travel as NaN or an untouched start value, and end in an empty text or a false result.
 */
#include "shell/MainWindowStatusBar.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"
#include "refine-tab/XrayRefineRoutines.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"

namespace {
constexpr int HKL_TOLERANCE_PIXELS = 5;

// Also checks the array sizes, because callers index DTYPE and WAVE_INFO without a check of their
// own.
bool PRIMARY_LOADED() {
    return PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA && SLOT(PRIMARY_SPEC) < SPECDATA.DTYPE.size() &&
           SLOT(PRIMARY_SPEC) < SPECDATA.WAVE_INFO.size();
}

// World x of a pixel point in the primary spectrum's band; NaN when it cannot convert.
float PRIMARY_WORLD_X(const PIXEL_POINT& p) {
    // x starts as NaN so that a conversion that leaves it unwritten can be recognised; ok is not
    // read, and callers test the result with isfinite.
    RGN_VIEW band;
    SHARERGN(band, PRIMARY_SPEC);
    float x = std::numeric_limits<float>::quiet_NaN(), y = 0.0f;
    bool ok = true;
    CONVERT_PIXELS_TO_WORLD(band, x, y, p.X, p.Y, ok);
    return x;
}

// A blank and the index right-aligned in three columns, "***" when it is wider.
std::string INDEX_TEXT(int v) {
    // Three columns hold -99 to 999; -100 would need four and push the later indexes out of line.
    if (v > 999 || v < -99) return " ***";
    char text[8] = "";
    std::snprintf(text, sizeof text, " %3d", v);
    return text;
}
}  // namespace

bool XRAY_READOUT_APPLIES() { return PRIMARY_LOADED() && SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)] >= DTYPE_XRAY_ANGLE; }

bool CLOSEHKL(const PIXEL_POINT& point, int& reflection, int tolerance) {
    const auto& d = DIFF_FILE_ARRAYS;
    if (NUM_DIFF_FILES < 1 || CURRENT_DIFF < 1 || CURRENT_DIFF > NUM_DIFF_FILES || !d.MADE || !PRIMARY_LOADED())
        return false;
    const std::size_t f = SLOT(CURRENT_DIFF);
    if (f >= d.NUMDATA.size() || f >= d.TTHETA.size()) return false;
    const float x = PRIMARY_WORLD_X(point);
    if (!std::isfinite(x)) return false;
    // The stored count may exceed the lines held, so the smaller number bounds the loop.
    const int n = std::min<int>(d.NUMDATA[f], static_cast<int>(d.TTHETA[f].size()));
    int best = 0;
    float best_distance = 1.0e9f;
    for (int k = 1; k <= n; ++k) {
        const float distance = std::fabs(x - d.TTHETA[f][SLOT(k)][0]);
        if (distance < best_distance) {   // strictly closer: the first of equals stays
            best = k;
            best_distance = distance;
        }
    }
    if (best == 0) return false;
    RGN_VIEW band;
    SHARERGN(band, PRIMARY_SPEC);
    // The smallest int marks a position that was not converted.
    int px = std::numeric_limits<int>::min(), py = 0;
    CONVERT_WORLD_TO_PIXELS(band, d.TTHETA[f][SLOT(best)][0], 0.0f, px, py);
    if (px == std::numeric_limits<int>::min()) return false;
    // Set before the tolerance test, so the caller gets the nearest line even when the result is
    // false for being too far off.
    reflection = best;
    return std::abs(px - point.X) < tolerance;
}

std::string XRAY_STATUS_TEXT(const PIXEL_POINT& point) {
    if (!XRAY_READOUT_APPLIES()) return {};
    const float x = PRIMARY_WORLD_X(point);
    const int dtype = SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)];
    // Energy data takes its detector angle from the spectrum's own WAVE_INFO; angle data uses the
    // wavelength from the preferences.
    const float wave = dtype == DTYPE_XRAY_ENERGY ? SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)] : PREFERENCES.WAVELENGTH1;
    float d = std::numeric_limits<float>::quiet_NaN();
    if (!std::isfinite(x) || !D_SPACING_OF_POSITION(x, dtype, wave, d) || !std::isfinite(d)) return {};
    std::string text = "d-space: " + TRIM(FLOAT_TEXT(d, 4));
    int j = 0;
    if (CLOSEHKL(point, j, HKL_TOLERANCE_PIXELS)) {
        // CLOSEHKL has checked the pattern and line numbers against TTHETA, so HKL must hold an
        // entry for each of those lines.
        const auto& hkl = DIFF_FILE_ARRAYS.HKL[SLOT(CURRENT_DIFF)][SLOT(j)];
        text += "     " + TRIM_RIGHT("(hkl): " + INDEX_TEXT(hkl[0]) + INDEX_TEXT(hkl[1]) + INDEX_TEXT(hkl[2]));
    }
    return text;
}
