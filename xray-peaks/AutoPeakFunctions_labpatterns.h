// Synthetic laboratory powder patterns for the automatic peak search's tests and benchmark:
// reflections of real cells under copper K-alpha-1 (and K-alpha-2 at half intensity),
// pseudo-Voigt lines whose widths grow with angle, a flat, sloping or curved background
// and counting noise, 10 to 90 degrees 2-theta in steps of 0.02 (or another step). All in 64
// bits, with a fixed generator, so every build makes the same pattern.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "shell/Veldrimaxglobals.h"

namespace labpatterns {

constexpr double CU1 = 1.540562, CU2 = 1.544390, PI = 3.14159265358979323846;

struct CELL {
    std::string name;
    double a, b, c, alpha, beta, gamma;   // angstrom, degrees
    bool (*allowed)(int h, int k, int l);  // reflection conditions of the space group
};

struct LINE {
    double two_theta;   // K-alpha-1 position, degrees
    double kalpha2;     // its K-alpha-2 partner
    double fwhm;        // degrees
    double height;      // counts at the K-alpha-1 maximum
    std::array<int, 3> hkl{};   // one reflection of the line (0 0 0: a line of no cell)
};

struct PATTERN {
    std::vector<float> x, y;
    std::vector<LINE> lines;   // every line put into the pattern, strongest first
};

// Deterministic generator (xorshift) with a normal deviate by Box-Muller.
struct RNG {
    std::uint64_t s;
    double unit() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
    double normal() {
        const double u = std::max(unit(), 1e-300), v = unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * PI * v);
    }
};

inline double KALPHA2_OF(double tt) {
    return 360.0 / PI * std::asin(CU2 / CU1 * std::sin(tt * PI / 360.0));
}

// 1/d^2 from the cell's reciprocal metric.
inline double INV_D2(const CELL& c, int h, int k, int l) {
    const double r = PI / 180.0;
    const double ca = std::cos(c.alpha * r), cb = std::cos(c.beta * r), cg = std::cos(c.gamma * r);
    const double g[3][3] = {{c.a * c.a, c.a * c.b * cg, c.a * c.c * cb},
                            {c.a * c.b * cg, c.b * c.b, c.b * c.c * ca},
                            {c.a * c.c * cb, c.b * c.c * ca, c.c * c.c}};
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
        }
    const double v[3] = {double(h), double(k), double(l)};
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += v[i] * inv[i][j] * v[j];
    return q;
}

// Grossular garnet (Ia-3d), rutile (P4_2/mnm), quartz (P3_221) and a monoclinic pyroxene (C2/c).
inline std::vector<CELL> CELLS() {
    return {
        {"cubic grossular", 11.851, 11.851, 11.851, 90, 90, 90,
         [](int h, int k, int l) {   // Ia-3d: h+k+l = 2n; 0kl: k, l = 2n; hhl: 2h+l = 4n
             if ((h + k + l) % 2 != 0) return false;
             const int v[3] = {h, k, l};
             for (int i = 0; i < 3; ++i) {
                 const int a = v[i], b = v[(i + 1) % 3], c = v[(i + 2) % 3];
                 if (a == 0 && (b % 2 != 0 || c % 2 != 0)) return false;
                 if (a == b && (2 * a + c) % 4 != 0) return false;
             }
             return true;
         }},
        {"tetragonal rutile", 4.5937, 4.5937, 2.9587, 90, 90, 90,
         [](int h, int k, int l) { return !((h == 0 || k == 0) && (h + k + l) % 2 != 0); }},
        {"hexagonal quartz", 4.9134, 4.9134, 5.4052, 90, 90, 120,
         [](int h, int k, int l) { return !(h == 0 && k == 0 && l % 3 != 0); }},
        {"monoclinic diopside", 9.746, 8.899, 5.251, 90, 105.63, 90,
         [](int h, int k, int l) { return (h + k) % 2 == 0 && !(k == 0 && l % 2 != 0); }},
    };
}

// Halite (Fm-3m) and calcite (R-3c, hexagonal axes).
inline std::vector<CELL> MORE_CELLS() {
    return {
        {"cubic halite", 5.6402, 5.6402, 5.6402, 90, 90, 90,
         [](int h, int k, int l) { return (h % 2 == 0) == (k % 2 == 0) && (k % 2 == 0) == (l % 2 == 0); }},
        // CELL.allowed sees |h|, |k|, |l|: the signed conditions are in ALLOWED_SIGNED
        {"hexagonal calcite", 4.9896, 4.9896, 17.0610, 90, 90, 120, nullptr},
    };
}

// Reflection conditions that need the signs of the indices: calcite's R-3c (obverse
// -h+k+l = 3n; h -h 0 l: l = 2n; 0 0 0 l: l = 6n). Every other cell's conditions go by
// the absolute values.
inline bool ALLOWED_SIGNED(const CELL& cell, int h, int k, int l) {
    if (cell.allowed != nullptr) return cell.allowed(std::abs(h), std::abs(k), std::abs(l));
    if (((-h + k + l) % 3 + 3) % 3 != 0) return false;
    if (k == -h && l % 2 != 0) return false;
    if (h == 0 && k == 0 && l % 6 != 0) return false;
    return true;
}

// Full width at half maximum from the Caglioti relation: about 0.085 degrees at 10
// degrees, doubling towards 90.
inline double FWHM_AT(double tt) {
    const double t = std::tan(tt * PI / 360.0);
    return std::sqrt(0.025 * t * t - 0.005 * t + 0.0075);
}

// Every distinct line of a cell between 10.5 and 89 degrees (reflections of equal d
// merged), strongest first, with heights from the generator: log-uniform from 3 to 100
// percent of 12000 counts, falling gently with angle. No line is left out, however close
// it lies to another.
inline std::vector<LINE> ALL_LINES_OF(const CELL& cell, RNG& rng) {
    std::vector<std::pair<double, std::array<int, 3>>> tts;
    for (int h = -8; h <= 8; ++h)
        for (int k = -8; k <= 8; ++k)
            for (int l = -8; l <= 8; ++l) {
                if ((h == 0 && k == 0 && l == 0) || !ALLOWED_SIGNED(cell, h, k, l)) continue;
                const double q = INV_D2(cell, h, k, l);
                const double s = CU1 * std::sqrt(q) / 2.0;
                if (!(s < 1.0)) continue;
                const double tt = 360.0 / PI * std::asin(s);
                if (tt < 10.5 || tt > 89.0) continue;
                tts.push_back({tt, {h, k, l}});
            }
    std::sort(tts.begin(), tts.end());
    // Of the reflections of one line the one with the fewest negative indices names it.
    const auto negatives = [](const std::array<int, 3>& v) { return (v[0] < 0) + (v[1] < 0) + (v[2] < 0); };
    std::vector<LINE> all;
    for (const auto& [tt, hkl] : tts) {
        if (all.empty() || tt - all.back().two_theta > 1e-6) {
            all.push_back({tt, KALPHA2_OF(tt), FWHM_AT(tt), 0.0, hkl});
        } else if (negatives(hkl) < negatives(all.back().hkl) ||
                   (negatives(hkl) == negatives(all.back().hkl) && hkl > all.back().hkl)) {
            all.back().hkl = hkl;
        }
    }
    for (LINE& l : all) l.height = 12000.0 * std::pow(10.0, -1.5 * rng.unit()) * (1.0 - 0.004 * (l.two_theta - 10.0));
    std::sort(all.begin(), all.end(), [](const LINE& p, const LINE& q) { return p.height > q.height; });
    return all;
}

// The lines of ALL_LINES_OF that can each be told apart: lines closer than two widths to a
// stronger one, or to its K-alpha-2 partner, are left out.
inline std::vector<LINE> LINES_OF(const CELL& cell, bool doublet, RNG& rng) {
    std::vector<LINE> kept;
    for (const LINE& l : ALL_LINES_OF(cell, rng)) {
        bool clear = true;
        for (const LINE& o : kept) {
            const double sep = 2.0 * std::max(l.fwhm, o.fwhm);
            if (std::fabs(l.two_theta - o.two_theta) < sep) clear = false;
            if (doublet && (std::fabs(l.two_theta - o.kalpha2) < sep || std::fabs(l.kalpha2 - o.two_theta) < sep))
                clear = false;
        }
        if (clear) kept.push_back(l);
    }
    return kept;
}

inline double PSEUDO_VOIGT(double x, double centre, double fwhm) {
    const double u = (x - centre) / fwhm;
    const double eta = 0.5;
    return eta / (1.0 + 4.0 * u * u) + (1.0 - eta) * std::exp(-4.0 * std::log(2.0) * u * u);
}

// A background in counts: a level at 10 degrees with a slope, an amorphous hump and a rise
// towards low angles (exponential over rise_length degrees, or as (10 / x)^rise_power when
// that is set).
struct CURVE {
    double base = 150.0, slope = 0.0;                     // counts at 10 degrees; per degree
    double hump = 0.0, hump_at = 25.0, hump_fwhm = 10.0;  // height, centre, full width
    double rise = 0.0, rise_length = 3.0, rise_power = 0.0;
    double at(double x) const {
        double y = base + slope * (x - 10.0);
        if (hump != 0.0) y += hump * std::exp(-4.0 * std::log(2.0) * std::pow((x - hump_at) / hump_fwhm, 2));
        if (rise != 0.0) y += rise * (rise_power > 0.0 ? std::pow(10.0 / x, rise_power) : std::exp(-(x - 10.0) / rise_length));
        return y;
    }
};

enum class BACKGROUND {
    SLOPING,          // 180 down to 92 counts
    FLAT,             // 150 counts
    AMORPHOUS_HUMP,   // 120 counts under a hump of 900 more, 10 degrees wide, at 24 degrees
    LOW_ANGLE_RISE,   // 120 counts, rising steeply to 4120 at 10 degrees
};

inline CURVE CURVE_OF(BACKGROUND bg) {
    CURVE c;
    switch (bg) {
    case BACKGROUND::FLAT: break;
    case BACKGROUND::AMORPHOUS_HUMP: c.base = 120.0, c.hump = 900.0, c.hump_at = 24.0, c.hump_fwhm = 10.0; break;
    case BACKGROUND::LOW_ANGLE_RISE: c.base = 120.0, c.rise = 4000.0, c.rise_length = 3.0; break;
    case BACKGROUND::SLOPING: c.base = 180.0, c.slope = -1.1; break;
    }
    return c;
}

inline double BACKGROUND_AT(BACKGROUND bg, double x) { return CURVE_OF(bg).at(x); }

// The pattern of the given lines (each with its K-alpha-2 partner at half height when
// doublet) on the background, with counting noise from rng, or noise-free without one,
// from 10 to 90 degrees in steps of step.
inline PATTERN PATTERN_OF(std::vector<LINE> lines, bool doublet, RNG* rng, const CURVE& bg, double step = 0.02) {
    PATTERN p;
    p.lines = std::move(lines);
    const long points = std::lround(80.0 / step);
    for (long i = 0; i <= points; ++i) {
        const double x = 10.0 + step * static_cast<double>(i);
        double mean = bg.at(x);
        for (const LINE& l : p.lines) {
            if (std::fabs(x - l.two_theta) < 40.0 * l.fwhm) mean += l.height * PSEUDO_VOIGT(x, l.two_theta, l.fwhm);
            if (doublet && std::fabs(x - l.kalpha2) < 40.0 * l.fwhm)
                mean += 0.5 * l.height * PSEUDO_VOIGT(x, l.kalpha2, l.fwhm);
        }
        p.x.push_back(static_cast<float>(x));
        const double noise = rng != nullptr ? std::sqrt(mean) * rng->normal() : 0.0;   // counting noise
        p.y.push_back(static_cast<float>(std::max(0.0, mean + noise)));
    }
    return p;
}

inline PATTERN PATTERN_OF(std::vector<LINE> lines, bool doublet, RNG* rng, BACKGROUND bg = BACKGROUND::SLOPING) {
    return PATTERN_OF(std::move(lines), doublet, rng, CURVE_OF(bg));
}

// The same seed gives the same lines with and without the counting noise.
inline PATTERN MAKE_PATTERN(const CELL& cell, bool doublet, std::uint64_t seed, bool noisy = true) {
    RNG rng{seed};
    std::vector<LINE> lines = LINES_OF(cell, doublet, rng);
    return PATTERN_OF(std::move(lines), doublet, noisy ? &rng : nullptr);
}

// The noise-free pattern with counting noise from a generator of its own: the same lines
// under other noise draws.
inline PATTERN WITH_NOISE(PATTERN p, std::uint64_t seed) {
    RNG rng{seed};
    for (float& y : p.y) {
        const double mean = y;
        y = static_cast<float>(std::max(0.0, mean + std::sqrt(mean) * rng.normal()));
    }
    return p;
}

// Loads the pattern as the only and primary spectrum, the whole of it in view.
inline void LOAD_AS_PRIMARY(const PATTERN& p, float wavelength) {
    SPECDATA = SPECDATA_RECORD{};
    SPECDATA.NAME = {"lab"};
    SPECDATA.PATH = {"lab.txt"};
    SPECDATA.X = {p.x};
    SPECDATA.Y = {p.y};
    SPECDATA.NUMDATA = {static_cast<int>(p.x.size())};
    SPECDATA.DTYPE = {DTYPE_XRAY_ANGLE};
    SPECDATA.WAVE_INFO = {wavelength};
    NUM_SPECTRA = PRIMARY_SPEC = 1;
    MAIN_VIEW_STATE.DATA_XMIN = p.x.front();
    MAIN_VIEW_STATE.DATA_XMAX = p.x.back();
    MAIN_RGN_WINDOW = VIEW_WINDOW{p.x.front(), p.x.back(), 0.0f, 1.0f};
}

// A diffraction pattern file of the cell with the given lines (each under its hkl), as
// the import reads it: title, cell, wavelength, one row per reflection.
inline std::string PATTERN_FILE_TEXT(const CELL& cell, const std::vector<LINE>& lines) {
    std::vector<LINE> sorted = lines;
    std::sort(sorted.begin(), sorted.end(), [](const LINE& p, const LINE& q) { return p.two_theta < q.two_theta; });
    char row[160];
    std::string text = cell.name + "\r\n";
    std::snprintf(row, sizeof row, "CELL PARAMETERS: %9.4f %9.4f %9.4f %9.3f %9.3f %9.3f\r\n", cell.a, cell.b, cell.c,
                  cell.alpha, cell.beta, cell.gamma);
    text += row;
    text += "X-RAY WAVELENGTH:     1.540562\r\n   2-THETA   INTENSITY   D-SPACING   H   K   L\r\n";
    const double top = sorted.empty() ? 1.0 : std::max_element(lines.begin(), lines.end(), [](const LINE& p, const LINE& q) {
                                                 return p.height < q.height;
                                             })->height;
    for (const LINE& l : sorted) {
        const double d = CU1 / (2.0 * std::sin(l.two_theta * PI / 360.0));
        std::snprintf(row, sizeof row, "%10.3f %11.2f %11.4f %3d %3d %3d\r\n", l.two_theta, 100.0 * l.height / top, d,
                      l.hkl[0], l.hkl[1], l.hkl[2]);
        text += row;
    }
    return text + "For reference only.\r\n";
}

// ---- The benchmark's generated draws -------------------------------------------------------

// The kinds of generated set: a phase on an amorphous hump, on a low-angle rise, on a slope
// or on a sum of them; lines of no cell beside close neighbours, singlet or doublet.
enum class SET { HUMP, RISE, SLOPE, SUM, NEIGHBOURS_SINGLET, NEIGHBOURS_DOUBLET };

inline const std::vector<CELL>& ALL_CELLS() {
    static const std::vector<CELL> all = [] {
        std::vector<CELL> c = CELLS();
        for (const auto& m : MORE_CELLS()) c.push_back(m);
        return c;
    }();
    return all;
}

inline double UNIFORM(RNG& rng, double lo, double hi) { return lo + (hi - lo) * rng.unit(); }
inline double LOG_UNIFORM(RNG& rng, double lo, double hi) {
    return std::exp(UNIFORM(rng, std::log(lo), std::log(hi)));
}

inline void ADD_HUMP(CURVE& c, RNG& rng, double top) {
    c.hump_at = UNIFORM(rng, 15.0, 35.0);
    c.hump_fwhm = UNIFORM(rng, 5.0, 15.0);
    c.hump = UNIFORM(rng, 0.5, 3.0) * top;
}
inline void ADD_RISE(CURVE& c, RNG& rng, double top) {
    c.rise = LOG_UNIFORM(rng, 0.2, 3.0) * top;
    if (rng.unit() < 0.5) c.rise_length = UNIFORM(rng, 1.0, 8.0);
    else c.rise_power = UNIFORM(rng, 2.0, 8.0);
}
inline void ADD_SLOPE(CURVE& c, RNG& rng, double top) {
    const double at90 = LOG_UNIFORM(rng, 20.0, 0.25 * top);
    const double at10 = LOG_UNIFORM(rng, 20.0, 0.25 * top);
    c.base += at10;
    c.slope = (at90 - at10) / 80.0;
}

// A background of the set's kind (any kind for the neighbour sets) under lines whose
// strongest stands top counts high.
inline CURVE DRAWN_BACKGROUND(SET kind, RNG& rng, double top) {
    CURVE c;
    c.base = LOG_UNIFORM(rng, 20.0, 600.0);
    int parts = 0;   // hump 1, rise 2, slope 4
    switch (kind) {
    case SET::HUMP: parts = 1; break;
    case SET::RISE: parts = 2; break;
    case SET::SLOPE: parts = 4; break;
    case SET::SUM: {
        const int sums[] = {3, 5, 6, 7};
        parts = sums[static_cast<int>(rng.unit() * 4.0) % 4];
        break;
    }
    default: parts = static_cast<int>(rng.unit() * 8.0) % 8;   // flat included
    }
    if (parts & 1) ADD_HUMP(c, rng, top);
    if (parts & 2) ADD_RISE(c, rng, top);
    if (parts & 4) ADD_SLOPE(c, rng, top);
    return c;
}

// Lines of no cell for a neighbour set: eight far apart, and four pairs, each a line with
// a neighbour 0.1 to 0.5 degrees above it at 0.2 to 5 times its height; in doublet mode a
// third of the neighbours sit at the line's K-alpha-2 position instead.
inline std::vector<LINE> NEIGHBOUR_LINES(bool doublet, RNG& rng, double top, double widths) {
    std::vector<LINE> lines;
    std::vector<double> taken;
    const auto free_spot = [&](double lo, double hi) {
        for (;;) {
            const double at = UNIFORM(rng, lo, hi);
            if (std::none_of(taken.begin(), taken.end(), [&](double t) { return std::fabs(t - at) < 2.0; })) {
                taken.push_back(at);
                return at;
            }
        }
    };
    const auto line = [&](double at, double height) {
        return LINE{at, KALPHA2_OF(at), widths * FWHM_AT(at), height, {}};
    };
    for (int k = 0; k < 8; ++k) lines.push_back(line(free_spot(12.0, 88.0), LOG_UNIFORM(rng, 0.05, 1.0) * top));
    for (int k = 0; k < 4; ++k) {
        const double at = free_spot(15.0, 85.0);
        const double height = LOG_UNIFORM(rng, 0.1, 1.0) * top;
        const double ratio = LOG_UNIFORM(rng, 0.2, 5.0);
        const LINE first = line(at, height);
        const double above = doublet && rng.unit() < 1.0 / 3.0
                                 ? first.kalpha2 + UNIFORM(rng, -0.25, 0.25) * first.fwhm
                                 : at + UNIFORM(rng, 0.1, 0.5);
        lines.push_back(first);
        lines.push_back(line(above, ratio * height));
    }
    return lines;
}

// A generated draw: every parameter from its seed, and the generator its counting noise
// comes from, so that a test rebuilds the benchmark's very draw.
struct DRAW {
    const CELL* cell = nullptr;   // none: lines of a neighbour set
    bool doublet = false;
    std::vector<LINE> lines;
    CURVE background;
    RNG noise{1};
};

// The set's draw of a seed: the set's background under a phase of one of six cells, or
// under the lines of a neighbour set.
inline DRAW DRAWN(SET kind, std::uint64_t seed) {
    RNG rng{(0x9E3779B97F4A7C15ull * (seed + 1) ^ (0xD1B54A32D192ED03ull * (static_cast<std::uint64_t>(kind) + 7))) | 1u};
    for (int k = 0; k < 4; ++k) rng.unit();
    DRAW d;
    const double top = LOG_UNIFORM(rng, 2000.0, 40000.0);   // the strongest line
    const double widths = UNIFORM(rng, 0.7, 1.5);
    if (kind == SET::NEIGHBOURS_SINGLET || kind == SET::NEIGHBOURS_DOUBLET) {
        d.doublet = kind == SET::NEIGHBOURS_DOUBLET;
        d.lines = NEIGHBOUR_LINES(d.doublet, rng, top, widths);
    } else {
        const auto& cells = ALL_CELLS();
        d.cell = &cells[static_cast<std::size_t>(rng.unit() * static_cast<double>(cells.size())) % cells.size()];
        d.doublet = rng.unit() < 0.5;
        d.lines = ALL_LINES_OF(*d.cell, rng);
        const double scale = top / d.lines.front().height;
        for (LINE& l : d.lines) {
            l.height *= scale;
            l.fwhm *= widths;
        }
    }
    d.background = DRAWN_BACKGROUND(kind, rng, top);
    d.noise = rng;
    return d;
}

// The draw's pattern with its counting noise, in steps of step degrees.
inline PATTERN PATTERN_OF(DRAW d, double step) { return PATTERN_OF(d.lines, d.doublet, &d.noise, d.background, step); }

// The stored peak nearest a line, counted from 1; 0 when the store is empty.
inline int NEAREST_PEAK(double two_theta) {
    const auto& s = X_RAY_PEAK_STORE;
    int best = 0;
    for (int i = 1; i <= s.NUM_PEAKS; ++i)
        if (best == 0 || std::fabs(double(s.PEAK_LOCS[SLOT(i)]) - two_theta) <
                             std::fabs(double(s.PEAK_LOCS[SLOT(best)]) - two_theta))
            best = i;
    return best;
}

}  // namespace labpatterns
