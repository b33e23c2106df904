/*
 * Converts between measured peak positions and d-spacings, formats refined values with their
 * errors, writes the input file for a cell refinement and fits a single peak. A position is a
 * 2-theta angle in degrees or, when the data type is DTYPE_XRAY_ENERGY, an energy in keV, and that
 * one test selects the formula and the file layout. For the input file, a column selects the peaks
 * that count as indexed for it, their lines follow a short header, and the path is handed back
 * once the write succeeds. The peak fit stands apart from this: it reads the shared spectrum,
 * crosshair and preference globals.
 */
#include "refine-tab/XrayRefineRoutines.h"

#include "cell-solution/XraySymRefine.h"
#include "peak-fit/DataModeling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/MatrixFncts.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace {

constexpr float RAD_PER_DEG = 0.017453292f;   // 32-bit on purpose: positions are 32-bit values
constexpr float HC_KEV_ANGSTROM = 12.39842f;  // Planck constant times speed of light
// Floor for the Bragg denominators, so that a zero or negative angle yields a very large d instead
// of a division by zero or a negative length.
constexpr float MIN_DENOMINATOR = 1.0e-6f;
// NaN marks a reflection without a position; it compares false with everything, so test for it
// with isfinite, not with ==.
constexpr float NOT_A_POSITION = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// ---- d-spacing of a measured position -------------------------------------------------

bool D_FROM_TWO_THETA(float two_theta, float wavelength, float& d) {
    // The negated test also rejects a NaN wavelength; d is then left as the caller had it.
    if (!(wavelength > 0.0f)) return false;
    // Bragg's law solved for d, with half of 2-theta as the angle: at wavelength 1.54 and 2-theta
    // 60 the denominator is 2 * sin(30) = 1, so d = 1.54.
    const float denominator = 2.0f * std::sin(0.5f * two_theta * RAD_PER_DEG);
    d = wavelength / std::fmax(denominator, MIN_DENOMINATOR);
    return true;
}

bool D_FROM_ENERGY(float energy_kev, float detector_two_theta, float& d) {
    if (!(detector_two_theta > 0.0f)) return false;
    // The same law with the wavelength replaced by 12.39842 / energy. With the detector at 10
    // degrees and a 10 keV peak the denominator is about 1.743 and d about 7.11.
    const float denominator = 2.0f * std::sin(0.5f * detector_two_theta * RAD_PER_DEG) * energy_kev;
    d = HC_KEV_ANGSTROM / std::fmax(denominator, MIN_DENOMINATOR);
    return true;
}

// The meaning of wave_info depends on dtype: the detector's 2-theta in degrees for energy data,
// the wavelength otherwise. Passing the wrong one still returns true, with a wrong d.
bool D_SPACING_OF_POSITION(float x, int dtype, float wave_info, float& d) {
    if (dtype == DTYPE_XRAY_ENERGY) return D_FROM_ENERGY(x, wave_info, d);
    return D_FROM_TWO_THETA(x, wave_info, d);
}

// ---- d-spacings and expected positions ------------------------------------------------

bool CALUATE_D_AND_TT(const std::array<float, 6>& cell, float zero_shift,
                      const std::vector<std::array<int, 3>>& hkl, const D_AND_TT_SETTINGS& settings,
                      std::vector<float>& dspace, std::vector<std::array<float, 2>>& ttheta) {
    const float a = cell[0], b = cell[1], c = cell[2];
    const float cos_alpha = std::cos(cell[3] * RAD_PER_DEG);
    const float cos_beta = std::cos(cell[4] * RAD_PER_DEG);
    const float cos_gamma = std::cos(cell[5] * RAD_PER_DEG);
    // metric, column by column (symmetric, so the layout does not matter for G itself)
    std::array<float, 9> g{};
    // The metric tensor G holds the dot products of the cell edges. Its inverse turns indices
    // directly into 1/d squared, so one formula serves every crystal system.
    g[0] = a * a;
    g[4] = b * b;
    g[8] = c * c;
    g[3] = g[1] = a * b * cos_gamma;
    g[6] = g[2] = a * c * cos_beta;
    g[7] = g[5] = b * c * cos_alpha;
    std::array<float, 9> ginv{};
    float det = 0.0f;
    bool inverted = false;
    INVERT_MATRIX(g.data(), ginv.data(), 3, det, inverted);
    // A singular metric, such as one with a zero edge, ends here before either output vector is
    // touched.
    if (!inverted) return false;

    const std::size_t n = hkl.size();
    // The vectors grow but do not shrink: after a longer earlier list, entries from n onward still
    // hold old results, so read just the first n.
    if (dspace.size() < n) dspace.resize(n, 0.0f);
    if (ttheta.size() < n) ttheta.resize(n, std::array<float, 2>{0.0f, 0.0f});
    const bool energy = settings.dtype == DTYPE_XRAY_ENERGY;
    const float sin_theta_detector = std::sin(0.5f * settings.detector_angle * RAD_PER_DEG);

    for (std::size_t j = 0; j < n; ++j) {
        const float h[3] = {static_cast<float>(hkl[j][0]), static_cast<float>(hkl[j][1]),
                            static_cast<float>(hkl[j][2])};
        // q is h * G^-1 * h = 1/d squared. For a cubic cell with a = 4, reflection 2 0 0 gives q =
        // 4/16 = 0.25 and d = 2.
        float q = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int m = 0; m < 3; ++m) q += h[i] * ginv[static_cast<std::size_t>(3 * m + i)] * h[m];
        // q must be a positive finite length; anything else (0 0 0, a cell that cannot close)
        // has no d-spacing and no position
        const float d = (q > 0.0f && std::isfinite(q)) ? 1.0f / std::sqrt(q) : NOT_A_POSITION;
        dspace[j] = d;
        if (energy) {
            // Energy has no doublet and takes no zero shift, so both columns get the same value. A
            // detector angle of 0 makes this infinite, which the next line turns into NaN.
            float e = HC_KEV_ANGSTROM / (2.0f * d * sin_theta_detector);
            if (!std::isfinite(e)) e = NOT_A_POSITION;
            ttheta[j][0] = ttheta[j][1] = e;
            continue;
        }
        // asin of a ratio beyond 1 gives NaN: the reflection cannot diffract at that wavelength
        ttheta[j][0] = 2.0f * std::asin(settings.wavelength1 / (2.0f * d)) / RAD_PER_DEG - zero_shift;
        // The zero shift is subtracted from both lines of a doublet: d = 2 with wavelength 2 lies
        // at 60 degrees, or 59.9 for a shift of 0.1. In a mode other than these two the second
        // column keeps what it held, 0 if newly added.
        if (settings.doublet_mode == DOUBLET_KALPHA)
            ttheta[j][1] = 2.0f * std::asin(settings.wavelength2 / (2.0f * d)) / RAD_PER_DEG - zero_shift;
        else if (settings.doublet_mode == DOUBLET_SINGLET)
            ttheta[j][1] = ttheta[j][0];
    }
    return true;
}

// ---- value(error) text ----------------------------------------------------------------

namespace {

// 10^k as a 32-bit real: products of 10 for k >= 0, their reciprocal below.
float POW10F(int k) {
    float r = 1.0f;
    // Stopping at infinity bounds the loop for large exponents; the reciprocal for a large
    // negative k is then 0.
    for (int i = 0; i < (k < 0 ? -k : k) && std::isfinite(r); ++i) r *= 10.0f;
    return k < 0 ? 1.0f / r : r;
}

// The power of ten at which the leading digit of a positive x is taken; an exact power
// of ten belongs to the lower place (1.0 has place -1, 10 has place 0).
int PLACE_OF(float x) {
    // Below 0.1 the search runs downward from 0.01, so 0.05 gives -2. From 0.1 up it runs upward
    // from 1, so 0.5 gives -1 and 50 gives 1. The limit of 60 ends the loop for NaN or infinity.
    if (x < 0.1f) {
        int k = 2;
        while (!(x >= POW10F(-k)) && k < 60) ++k;
        return -k;
    }
    int k = 0;
    while (!(x <= POW10F(k)) && k < 60) ++k;
    return k - 1;
}

// Half of one unit at the given place, 0.005 for place -2; adding it before cutting digits off
// amounts to rounding.
float HALF_UNIT(int place) { return 5.0f * POW10F(place - 1); }

// The fixed-point text of the value with all its free-form decimals.
std::string FIXED_TEXT(float value) {
    const std::string s = FLOAT_TEXT(value, -1);
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string INTEGER_PART(const std::string& text) { return text.substr(0, text.find('.')); }

}  // namespace

// Value and error are both rounded to the error's leading digit: 5.4307 with error 0.0123 becomes
// 5.43(1), and 1234 with error 120 becomes 1200(100). The result is padded to 20 columns, also for
// the ERROR text.
std::string CREATE_ROUND_ERROR(float value, float error) {
    constexpr std::size_t WIDTH = 20;
    const std::string bad = PAD_FIELD("ERROR", WIDTH);
    // An error larger than the value is refused, which also rules out every negative value.
    if (!std::isfinite(value) || !std::isfinite(error) || error < 0.0f || error > value) return bad;

    // Zero has no leading digit to round to, so an exact value is shown without parentheses and
    // without trailing zeros.
    if (error == 0.0f) {
        std::string t = FIXED_TEXT(value);
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (t.size() > 1 && t.back() == '.') t.pop_back();
        return PAD_FIELD(t, WIDTH);
    }

    const float rounded_error = error + HALF_UNIT(PLACE_OF(error));
    // Rounding can lift the error past the value even after the first test: 1.2 with error 1.1
    // gives 1.6 here.
    if (rounded_error > value) return bad;
    // The place is taken again because rounding may carry: 0.096 becomes 0.101, moving from place
    // -2 to -1, so 5.4307 prints as 5.4(1).
    const int place = PLACE_OF(rounded_error);
    const float rounded_value = value + HALF_UNIT(place);

    const std::string value_text = FIXED_TEXT(rounded_value);
    std::string value_part;
    if (place < 0) {
        const std::size_t dot = value_text.find('.');
        const std::size_t keep = dot + 1 + static_cast<std::size_t>(-place);
        value_part = dot == std::string::npos ? value_text : value_text.substr(0, std::min(keep, value_text.size()));
    } else {
        // For place 0 or above the decimals go, and as many trailing digits as the place are
        // replaced by zeros: 1284 at place 2 becomes 12, then 1200.
        value_part = INTEGER_PART(value_text);
        const std::size_t zeros = static_cast<std::size_t>(place);
        if (value_part.size() > zeros) value_part.resize(value_part.size() - zeros);
        else value_part.clear();
        value_part.append(zeros, '0');
    }
    std::string error_part = INTEGER_PART(FIXED_TEXT(rounded_error / POW10F(place)));
    if (place > 0) error_part.append(static_cast<std::size_t>(place), '0');
    return PAD_FIELD(value_part + "(" + error_part + ")", WIDTH);
}

// ---- the refinement input file ----------------------------------------------------------

namespace {

constexpr int WRITER_DECIMALS = 4;

// A value in the fixed-point layout derived from the value itself; widened by one
// character where rounding carries into a new leading digit (9.99996 -> 10.0000).
std::string WRITER_NUMBER(float value, int max_decimals) {
    // NaN and infinity bypass the width calculation and go straight to the free-form text.
    if (!std::isfinite(value)) return FLOAT_TEXT(value, max_decimals);
    const FLOAT_SIZE f = GET_FLOAT_SIZE(value, max_decimals);
    const std::string s = FORMAT_FIXED(value, f.width, f.decimals);
    // An asterisk in the text is taken as the sign that the number did not fit its width.
    if (s.find('*') == std::string::npos) return s;
    return FORMAT_FIXED(value, f.width + 1, f.decimals);
}

// Integer right-justified in 4 columns; a wider one keeps a blank before it.
std::string I4(int v) {
    const std::string t = std::to_string(v);
    // Text of exactly four characters also takes the second branch, so 1234 fills five columns and
    // adjacent indices stay separated.
    return t.size() < 4 ? std::string(4 - t.size(), ' ') + t : " " + t;
}

}  // namespace

// A peak whose unass_diff list names this column is passed on as excluded, whatever its indices;
// other columns may still use it.
bool IS_PEAK_INDEXED(const std::array<int, 3>& hkl, const std::vector<int>& unass_diff, int column) {
    bool excluded = false;
    for (int pattern : unass_diff)
        if (pattern == column) excluded = true;
    return IS_INDEXED_PEAK(excluded, hkl[0], hkl[1], hkl[2]);
}

// Returns zero-based positions in PEAKS, in their stored order, which is also the order of the
// peak lines in the input file.
std::vector<int> INDEXED_PEAK_ROWS(const REFINE_INPUT_SOURCE& source, int column) {
    std::vector<int> rows;
    for (std::size_t p = 0; p < source.PEAKS.size(); ++p)
        if (IS_PEAK_INDEXED(source.PEAKS[p].HKL, source.PEAKS[p].UNASS_DIFF, column))
            rows.push_back(static_cast<int>(p));
    return rows;
}

std::vector<std::string> REFINE_INPUT_LINES(const REFINE_INPUT_SOURCE& source, int column) {
    std::vector<std::string> lines;
    lines.push_back(TRIM(source.TITLE));
    lines.push_back(TRIM(source.SYM_NAME));
    const bool energy = source.DTYPE == DTYPE_XRAY_ENERGY;
    // Energy data has no wavelength line and its peaks are written as d-spacings, so the reader
    // must know the data type to parse the file.
    if (!energy) {
        const float mean = (2.0f * source.WAVELENGTH1 + source.WAVELENGTH2) / 3.0f;
        lines.push_back(WRITER_NUMBER(mean, -1) + " " + WRITER_NUMBER(source.WAVELENGTH1, -1) + " " +
                        WRITER_NUMBER(source.WAVELENGTH2, -1));
    }
    for (int p : INDEXED_PEAK_ROWS(source, column)) {
        const REFINE_PEAK& peak = source.PEAKS[static_cast<std::size_t>(p)];
        std::string line = WRITER_NUMBER(energy ? peak.D_SPACE : peak.PEAK_LOC, WRITER_DECIMALS) + " " +
                           I4(peak.HKL[0]) + I4(peak.HKL[1]) + I4(peak.HKL[2]);
        if (!energy) line += I4(2);   // every 2-theta on the second wavelength, K-alpha-1
        lines.push_back(line);
    }
    return lines;
}

// No separator is inserted, so PROGRAM_FOLDER has to end with one for the file to land inside that
// folder.
std::string REFINE_INPUT_PATH(int column) { return PROGRAM_FOLDER + std::to_string(column) + "_refine.DAT"; }

bool CREATE_REFINE_OUTPUT(std::string& input_path, int column, const REFINE_INPUT_SOURCE& source) {
    // Columns count from 1 to NUM_PEAK_FILES.
    if (source.PEAKS.empty() || source.NUM_PEAK_FILES <= 0 || column < 1 || column > source.NUM_PEAK_FILES)
        return false;
    // never the current folder: background removal changes it
    if (PROGRAM_FOLDER.empty()) return false;
    const std::string path = REFINE_INPUT_PATH(column);
    if (!WRITE_TEXT_LINES(path, REFINE_INPUT_LINES(source, column))) return false;
    // Set only after a successful write, so on false the caller's path is unchanged.
    input_path = path;
    return true;
}

// ---- Single-peak fit ------------------------------------------------------------------

void GET_PEAK_INFO(std::array<float, 4>& peak, bool& ok, int first, int last) {
    bool converged = false;
    GET_PEAK_INFO(peak, ok, first, last, converged);
}

// On entry ok says whether the fit should be shown; on return it is the verdict. The rows first to
// last are 1-based and inclusive, and at least 11 are needed. The peak array receives height,
// width, position and background, and stays untouched if the range is refused.
void GET_PEAK_INFO(std::array<float, 4>& peak, bool& ok, int first, int last, bool& converged) {
    const bool show = ok;
    ok = false;
    converged = false;
    const std::size_t s = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC < 1 || s >= SPECDATA.X.size() || s >= SPECDATA.Y.size() || s >= SPECDATA.NUMDATA.size())
        return;
    // The shortest of the three lengths limits the range, so a stale count cannot lead to a read
    // past either vector.
    const int count = std::min({SPECDATA.NUMDATA[s], static_cast<int>(SPECDATA.X[s].size()),
                                static_cast<int>(SPECDATA.Y[s].size())});
    if (first < 1 || last > count || last < first || last - first + 1 <= 10) return;
    const auto from = SPECDATA.X[s].begin() + (first - 1);
    const std::vector<float> x(from, from + (last - first + 1));
    const auto yfrom = SPECDATA.Y[s].begin() + (first - 1);
    const std::vector<float> y(yfrom, yfrom + (last - first + 1));
    // Equal deviations of 1 give every point the same weight.
    const std::vector<float> sd(x.size(), 1.0f);
    const std::size_t n = x.size();

    float top = -1000000.0f, bottom = 1000000.0f;
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (y[j] > top) {
            top = y[j];
            k = j;
        }
        if (y[j] < bottom) bottom = y[j];
    }
    peak[3] = bottom;
    const float cross = MAIN_VIEW_STATE.CROSS_X;
    // With asking switched on, a crosshair inside the window overrides the highest point: the
    // nearest sample becomes the starting position and height.
    if (PREFERENCES.PEAK_ACCEPT_ASK && MAIN_VIEW_STATE.CROSSHAIR_ON && x.front() < cross && cross < x.back()) {
        k = 0;
        for (std::size_t j = 1; j < n; ++j)
            if (std::fabs(x[j] - cross) < std::fabs(x[k] - cross)) k = j;
    }
    peak[0] = y[k] - peak[3];
    peak[2] = x[k];
    const float half = 0.55f * peak[0];
    // A fifth of the window is the starting width if the walk to the left finds no point below 55
    // percent of the height.
    peak[1] = (x.back() - x.front()) / 5.0f;
    for (std::size_t j = k + 1; j-- > 0;) {
        const float above = y[j] - peak[3];
        if (above < half) {
            // Twice the distance to that point, scaled by how far it lies below the threshold:
            // height 100 sets 55, and a point at 50 lying 0.1 away gives about 0.18.
            peak[1] = 2.0f * (above / half) * (x[k] - x[j]);
            break;
        }
    }
    // Keeps the starting width positive, also when the points run in descending x.
    if (!(peak[1] > 0.000001f)) peak[1] = 0.000001f;

    LEVMARQ_FIT(1, x, y, sd, 0.000001f, peak, 4, COMMON_PEAK_FIT_FUNCS, show);
    // Only the result of this second call decides ok; that of the first is dropped.
    ok = LEVMARQ_FIT(2, x, y, sd, 0.000001f, peak, 4, COMMON_PEAK_FIT_FUNCS, show);
    // Recorded before the window test, so converged with ok false tells the caller that the fit
    // succeeded but placed the peak outside the selected range.
    converged = ok;
    if (x.back() < peak[2] || peak[2] < x.front()) ok = false;
}
