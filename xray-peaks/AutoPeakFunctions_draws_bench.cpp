// The automatic peak search over many noise draws, the whole road a user takes: the
// search, the import of the phase's pattern file (which gives the peaks their hkl) and
// Refine.
//
// The fixed patterns are one set of lines each under counting noise drawn afresh each
// time: singlet and K-alpha doublet, flat, sloping and curved backgrounds (an amorphous
// hump, a steep rise at low angle), a weak line on a strong one's shoulder, and a line at
// 65 % of a stronger neighbour 0.34 degrees below it. Per pattern it prints the true lines
// found and lost (lost: lines whose top stands 1.5 times above the search's threshold and
// have no peak), the spurious peaks stored and indexed, K-alpha-2 peaks kept in place of
// their line, duplicates, the refinements refused, and the refined cell's error against
// the truth (the largest of |a|, |b|, |c| off; median, 99th percentile, worst).
//
// The generated sets make a new pattern for every draw from the draw's seed, every
// parameter drawn at random and no line left out however close it lies to another: a
// phase of one of six cells (singlet or doublet, line widths and heights scaled) on an
// amorphous hump, a low-angle rise, a slope or a sum of them; and lines of no cell with
// neighbours 0.1 to 0.5 degrees away at 0.2 to 5 times their height, some at a line's
// K-alpha-2 position. Per set it prints the visible lines found and lost (those as strong
// as every neighbour within 0.5 degrees apart from the others, and of those 0.25 to 0.45
// degrees above a stronger line), the spurious peaks stored and the draws with one indexed,
// and the silent cells: refined with no message and an edge more than 0.002 angstrom off
// (and of those the cells with such an edge off by more than 3 times the error the
// refinement gives it, and those with an indexed peak more than 0.02 degrees off its
// nearest line: the search's or the hkl assignment's doing). Under the sets, per phase and
// mode, the root mean square of each refined edge's error: the steadier figure of the
// cells' precision, where the count of silent cells moves with every cell near 0.002.
// Tune on one range of seeds and judge on another. The draws are made by
// labpatterns::DRAWN, so that a test rebuilds any draw from its set and seed.
//
//   xray_peaks_draws_bench [--draws=100] [--seeds=1-200] [--step=0.02] [--sets-only] [--show] [--peaks]
//                          [Google Benchmark options]
//
// --step makes the generated sets' patterns in steps of that many degrees (0.02 unless
// given; diffractometers also record 0.01 to 0.05); --sets-only leaves out the fixed
// patterns; --show lists, draw by draw, the strong lines lost, the spurious peaks (indexed
// or not) and the silent cells of the generated sets, --peaks every line and stored peak.
#include "xray-peaks/AutoPeakFunctions.h"

#include "refine-tab/XrayRefineDialogRoutines.h"
#include "shell/StatFncts.h"
#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/AutoPeakFunctions_labpatterns.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int DRAWS = 100;
std::uint64_t FIRST_SEED = 1, LAST_SEED = 200;
double STEP = 0.02;  // of the generated sets' patterns, degrees
bool SHOW = false;   // each generated draw's lost strong lines, indexed spurious peaks, silent cell
bool PEAKS = false;  // and every line and stored peak of the draw
std::string SHOWN;   // what the current draw is, for SHOW

// The refined cells of the generated sets, per phase and mode: their count, the sums of
// the squared errors of a, b and c, and how many had an edge more than 0.002 A off.
struct PHASE_CELLS {
    long refined = 0, off = 0;
    double squares[3] = {};
};
std::map<std::string, PHASE_CELLS> PHASES;

struct CASE {
    std::string name;
    bool doublet = true;
    labpatterns::CURVE background = labpatterns::CURVE_OF(labpatterns::BACKGROUND::SLOPING);
    std::vector<labpatterns::LINE> lines;
    const labpatterns::CELL* cell = nullptr;   // none: the search alone
    bool generated = false;                    // a draw of a generated set
};

struct TALLY {
    long found = 0, lines = 0, lost = 0, spurious = 0, spurious_indexed = 0, kalpha2_in_place = 0, duplicates = 0;
    long refused = 0, refined = 0;
    // the generated sets' figures: visible lines as strong as every neighbour (or alone)
    // and the others; lines 0.25-0.45 degrees above a stronger one; draws with a spurious
    // peak indexed; refined cells with no message and an edge more than 0.002 angstrom off
    long strong = 0, strong_lost = 0, weak = 0, weak_lost = 0, above = 0, above_lost = 0;
    long draws = 0, draws_indexed = 0, silent = 0, silent_beyond = 0;   // beyond: and by more than 3 of its errors
    long silent_off = 0;   // silent cells with an indexed peak more than 0.02 degrees off its nearest line
    std::vector<double> cell_error;
    double seconds = 0.0;
};

std::vector<CASE>* CASES = nullptr;   // owned by main
std::vector<TALLY>* TALLIES = nullptr;

using labpatterns::ALL_CELLS;

const labpatterns::CELL& CELL_NAMED(const std::string& name) {
    for (const auto& c : ALL_CELLS())
        if (c.name == name) return c;
    std::fprintf(stderr, "no cell %s\n", name.c_str());
    std::abort();
}

CASE PHASE(const std::string& cell_name, bool doublet, labpatterns::BACKGROUND bg, const char* bg_name,
           std::uint64_t seed) {
    const labpatterns::CELL& cell = CELL_NAMED(cell_name);
    labpatterns::RNG rng{seed};
    CASE c;
    c.name = cell_name + (doublet ? ", doublet, " : ", singlet, ") + bg_name;
    c.doublet = doublet;
    c.background = labpatterns::CURVE_OF(bg);
    c.lines = labpatterns::LINES_OF(cell, doublet, rng);
    c.cell = &cell;
    return c;
}

// Lines of no cell: a few strong lines far apart and the pair under study.
CASE PAIR(const std::string& name, double strong_at, double strong_height, double weak_at, double weak_height,
          double fwhm) {
    CASE c;
    c.name = name;
    for (double at : {20.0, 28.0, 44.0, 66.0, 74.0, 82.0})
        c.lines.push_back({at, labpatterns::KALPHA2_OF(at), labpatterns::FWHM_AT(at), 4000.0 - 20.0 * at, {}});
    c.lines.push_back({strong_at, labpatterns::KALPHA2_OF(strong_at), fwhm > 0 ? fwhm : labpatterns::FWHM_AT(strong_at),
                       strong_height, {}});
    c.lines.push_back(
        {weak_at, labpatterns::KALPHA2_OF(weak_at), fwhm > 0 ? fwhm : labpatterns::FWHM_AT(weak_at), weak_height, {}});
    return c;
}

std::vector<CASE> MAKE_CASES() {
    using BG = labpatterns::BACKGROUND;
    std::vector<CASE> c;
    c.push_back(PHASE("tetragonal rutile", true, BG::SLOPING, "sloping", 11));
    c.push_back(PHASE("tetragonal rutile", false, BG::FLAT, "flat", 11));
    c.push_back(PHASE("hexagonal quartz", true, BG::SLOPING, "sloping", 12));
    c.push_back(PHASE("hexagonal quartz", false, BG::SLOPING, "sloping", 12));
    c.push_back(PHASE("hexagonal calcite", true, BG::FLAT, "flat", 13));
    c.push_back(PHASE("cubic halite", true, BG::SLOPING, "sloping", 14));
    c.push_back(PHASE("monoclinic diopside", true, BG::SLOPING, "sloping", 15));
    c.push_back(PHASE("monoclinic diopside", false, BG::FLAT, "flat", 15));
    c.push_back(PHASE("hexagonal quartz", true, BG::AMORPHOUS_HUMP, "amorphous hump", 12));
    c.push_back(PHASE("hexagonal calcite", false, BG::AMORPHOUS_HUMP, "amorphous hump", 13));
    c.push_back(PHASE("tetragonal rutile", true, BG::LOW_ANGLE_RISE, "low-angle rise", 11));
    c.push_back(PHASE("cubic halite", false, BG::LOW_ANGLE_RISE, "low-angle rise", 14));
    c.push_back(PAIR("weak line on a shoulder, doublet, sloping", 35.0, 8000.0, 35.28, 800.0, 0.0));
    c.push_back(PAIR("65 % line 0.34 above, doublet, sloping", 57.0, 5000.0, 57.34, 3250.0, 0.09));
    return c;
}

// ---- The generated sets ------------------------------------------------------------------

using labpatterns::SET;
struct GENERATED_SET {
    const char* name;
    SET kind;
};
constexpr GENERATED_SET GENERATED_SETS[] = {
    {"phase on an amorphous hump", SET::HUMP},
    {"phase on a low-angle rise", SET::RISE},
    {"phase on a slope", SET::SLOPE},
    {"phase on a sum of backgrounds", SET::SUM},
    {"neighbours, singlet", SET::NEIGHBOURS_SINGLET},
    {"neighbours, doublet", SET::NEIGHBOURS_DOUBLET},
};

// The draw's case: the set's draw of that seed (labpatterns::DRAWN).
CASE DRAWN_CASE(const GENERATED_SET& set, const labpatterns::DRAW& d) {
    CASE c;
    c.name = set.name;
    c.generated = true;
    c.cell = d.cell;
    c.doublet = d.doublet;
    c.lines = d.lines;
    c.background = d.background;
    return c;
}

// ---- One draw ----------------------------------------------------------------------------

void RESET(const CASE& c) {
    PREFERENCES = PREFERENCES_RECORD{};
    PREFERENCES.WAVELENGTH1 = static_cast<float>(labpatterns::CU1);
    PREFERENCES.WAVELENGTH2 = static_cast<float>(labpatterns::CU2);
    PREFERENCES.DOUBLET_MODE = c.doublet ? DOUBLET_KALPHA : DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    PREFERENCES.PEAK_ACCEPT_ASK = false;
    PEAK_SEARCH_TOL = 0.0f;
    HKL_TOL = 1.0f;
    XRAY_PAGE = XRAY_PAGE_INTERFACE{};
    REFINE_PAGE = REFINE_PAGE_INTERFACE{};
    int zero = 0;
    bool ok = false;
    NUM_DIFF_FILES = CURRENT_DIFF = 0;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    ON_XRAY_RETUNE(RETUNE_SET_UP);
}

bool INDEXED(int i) {
    const auto& s = X_RAY_PEAK_STORE;
    const auto& hkl = s.HKL[0][SLOT(i)];
    const auto& ex = s.UNASS_DIFF[SLOT(i)];
    return (hkl[0] != 0 || hkl[1] != 0 || hkl[2] != 0) && std::find(ex.begin(), ex.end(), 1) == ex.end();
}

// The lines within 0.5 degrees of line k: whether k is as strong as all of them, and
// whether one stronger lies 0.25 to 0.45 degrees below it.
struct NEIGHBOURHOOD {
    bool strongest = true, above_stronger = false;
};
NEIGHBOURHOOD NEIGHBOURHOOD_OF(const std::vector<labpatterns::LINE>& lines, std::size_t k) {
    NEIGHBOURHOOD n;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const double gap = lines[k].two_theta - lines[j].two_theta;
        if (j == k || std::fabs(gap) > 0.5 || lines[j].height <= lines[k].height) continue;
        n.strongest = false;
        if (gap >= 0.25 && gap <= 0.45) n.above_stronger = true;
    }
    return n;
}

// Whether a line is there for the search to see: alone on its background, without noise,
// its top 1.5 times above the threshold, itself 1.5 times the threshold's margin above the
// mean high (where the background carries it above the threshold, that is what it stands
// on), and five points of the pattern's step above the threshold and half that margin
// above the background.
bool VISIBLE(const labpatterns::LINE& l, const labpatterns::CURVE& bg, double threshold, double mean) {
    const double margin = threshold - mean;
    if (bg.at(l.two_theta) + l.height < 1.5 * threshold || l.height < 1.5 * margin) return false;
    int above = 0;
    for (int i = -50; i <= 50; ++i) {
        const double x = 10.0 + STEP * std::round((l.two_theta - 10.0) / STEP) + STEP * i;
        const double own = l.height * labpatterns::PSEUDO_VOIGT(x, l.two_theta, l.fwhm);
        if (bg.at(x) + own > threshold && own > 0.5 * margin) ++above;
    }
    return above >= 5;
}

// The line nearest to x, of lines that are not none.
const labpatterns::LINE& NEAREST_LINE(const std::vector<labpatterns::LINE>& lines, double x) {
    return *std::min_element(lines.begin(), lines.end(), [x](const labpatterns::LINE& a, const labpatterns::LINE& b) {
        return std::fabs(a.two_theta - x) < std::fabs(b.two_theta - x);
    });
}

// One draw: the search (with the pattern imported first, so that every peak gets its
// hkl as it is stored), the tally of its peaks, then Refine.
void ONE_DRAW(const CASE& c, const labpatterns::PATTERN& p, TALLY& t) {
    RESET(c);
    labpatterns::LOAD_AS_PRIMARY(p, PREFERENCES.WAVELENGTH1);
    if (c.cell != nullptr) {
        if (!IMPORT_DIFF_BYTES(labpatterns::PATTERN_FILE_TEXT(*c.cell, c.lines))) {
            std::fprintf(stderr, "%s: the pattern file was not imported\n", c.name.c_str());
            std::abort();
        }
        for (int f = 1; f <= NUM_DIFF_FILES; ++f) DIFF_FILE_ARRAYS.ACTIVE[SLOT(f)] = {1, 1};
        CURRENT_DIFF = 1;
    }
    float sd = 0.0f, mean = 0.0f;
    FIND_NOISE_STDDEV(sd, mean);
    const double threshold = double(mean) + 2.5 * double(sd);   // the search's own, at the slider's middle
    AUTO_FIND_XRAY_PEAKS();

    const auto& s = X_RAY_PEAK_STORE;
    ++t.draws;
    if (PEAKS) {
        std::printf("%s: threshold %.0f\n", SHOWN.c_str(), threshold);
        const labpatterns::CURVE& b = c.background;
        std::printf("  background: base %.3f, slope %.5f, hump %.3f at %.4f (width %.4f), rise %.3f (length %.4f, power %.4f)\n",
                    b.base, b.slope, b.hump, b.hump_at, b.hump_fwhm, b.rise, b.rise_length, b.rise_power);
        std::vector<labpatterns::LINE> sorted = c.lines;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.two_theta < b.two_theta; });
        for (const labpatterns::LINE& l : sorted)
            std::printf("  line %10.5f height %9.1f width %.5f background %7.0f\n", l.two_theta, l.height, l.fwhm,
                        c.background.at(l.two_theta));
        for (int i = 1; i <= s.NUM_PEAKS; ++i)
            std::printf("  peak %8.3f intensity %7.0f width %.3f background %7.0f%s\n", double(s.PEAK_LOCS[SLOT(i)]),
                        double(s.PEAK_INTS[SLOT(i)]), double(s.PEAK_WID[SLOT(i)]), double(s.PEAK_BG[SLOT(i)]),
                        c.cell != nullptr && INDEXED(i) ? " indexed" : "");
    }
    std::vector<int> on_line(c.lines.size(), 0), kalpha2_of(c.lines.size(), 0);
    bool indexed = false;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        const double x = s.PEAK_LOCS[SLOT(i)];
        std::size_t best = 0, best2 = 0;
        double off = 1e9, off2 = 1e9;
        for (std::size_t k = 0; k < c.lines.size(); ++k) {
            const double o = std::fabs(x - c.lines[k].two_theta) / c.lines[k].fwhm;
            if (o < off) off = o, best = k;
            const double o2 = std::fabs(x - c.lines[k].kalpha2) / c.lines[k].fwhm;
            if (o2 < off2) off2 = o2, best2 = k;
        }
        if (off < 0.5) {
            if (++on_line[best] > 1) ++t.duplicates;
        } else if (c.doublet && off2 < 0.5) {
            ++kalpha2_of[best2];
            if (c.cell != nullptr && INDEXED(i)) indexed = true;
            if (SHOW && c.cell != nullptr && INDEXED(i))
                std::printf("%s: K-alpha-2 peak indexed at %.3f, intensity %.0f, width %.3f, background %.0f (line %.3f, %.0f)\n",
                            SHOWN.c_str(), x, double(s.PEAK_INTS[SLOT(i)]), double(s.PEAK_WID[SLOT(i)]),
                            double(s.PEAK_BG[SLOT(i)]), c.lines[best2].two_theta, c.lines[best2].height);
        } else {
            ++t.spurious;
            if (c.cell != nullptr && INDEXED(i)) ++t.spurious_indexed, indexed = true;
            if (SHOW)
                std::printf("%s: spurious peak%s at %.3f, intensity %.0f, width %.3f, background %.0f\n", SHOWN.c_str(),
                            c.cell != nullptr && INDEXED(i) ? " indexed" : "", x, double(s.PEAK_INTS[SLOT(i)]),
                            double(s.PEAK_WID[SLOT(i)]), double(s.PEAK_BG[SLOT(i)]));
        }
    }
    if (indexed) ++t.draws_indexed;
    // A line is found when a peak lies within half its width, also when that peak lies
    // nearer another line: lines closer than that are one line in the pattern.
    std::vector<char> found(c.lines.size(), 0);
    for (std::size_t k = 0; k < c.lines.size(); ++k)
        for (int i = 1; i <= s.NUM_PEAKS; ++i)
            if (std::fabs(double(s.PEAK_LOCS[SLOT(i)]) - c.lines[k].two_theta) < 0.5 * c.lines[k].fwhm) found[k] = 1;
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
        const labpatterns::LINE& l = c.lines[k];
        const double bg = c.background.at(l.two_theta);
        const bool visible = c.generated ? VISIBLE(l, c.background, threshold, double(mean))
                                         : bg + l.height >= 1.5 * threshold;
        ++t.lines;
        if (found[k]) ++t.found;
        else if (visible) ++t.lost;
        if (visible) {
            const NEIGHBOURHOOD n = NEIGHBOURHOOD_OF(c.lines, k);
            if (SHOW && n.strongest && !found[k])
                std::printf("%s: strong line lost at %.3f, height %.0f, width %.3f, background %.0f, threshold %.0f\n",
                            SHOWN.c_str(), l.two_theta, l.height, l.fwhm, bg, threshold);
            ++(n.strongest ? t.strong : t.weak);
            if (!found[k]) ++(n.strongest ? t.strong_lost : t.weak_lost);
            if (n.above_stronger) {
                ++t.above;
                if (!found[k]) ++t.above_lost;
                if (SHOW && !found[k])
                    std::printf("%s: line above a stronger one lost at %.3f, height %.0f, width %.3f, background %.0f\n",
                                SHOWN.c_str(), l.two_theta, l.height, l.fwhm, bg);
            }
        }
        if (kalpha2_of[k] > 0) {
            if (!found[k]) t.kalpha2_in_place += kalpha2_of[k];
            else t.spurious += kalpha2_of[k];   // beside its line: a false peak all the same
        }
    }
    if (c.cell == nullptr) return;
    const REFINE_OUTCOME outcome = ON_REFINE(1);
    switch (outcome.STATUS) {
    case REFINE_STATUS::SOLVED:
    case REFINE_STATUS::REFINED:
    case REFINE_STATUS::REFINED_WITHOUT_ZERO_SHIFT:
    case REFINE_STATUS::LISTING_NOT_WRITTEN: {
        ++t.refined;
        const auto& cell = s.CELL_PARMS[0][0];
        const double truth[3] = {c.cell->a, c.cell->b, c.cell->c};
        double worst = 0.0;
        for (std::size_t e = 0; e < 3; ++e) worst = std::max(worst, std::fabs(double(cell[e]) - truth[e]));
        if (!std::isfinite(worst)) worst = 1e9;
        t.cell_error.push_back(worst);
        if (c.generated) {
            PHASE_CELLS& phase = PHASES[c.cell->name + (c.doublet ? ", doublet" : ", singlet")];
            ++phase.refined;
            if (worst > 0.002) ++phase.off;
            for (std::size_t e = 0; e < 3; ++e) phase.squares[e] += (double(cell[e]) - truth[e]) * (double(cell[e]) - truth[e]);
        }
        if (worst > 0.002 && REFINE_OUTCOME_MESSAGE(outcome).TEXT.empty()) {
            ++t.silent;
            // off by more than the refinement's own error of that edge says
            const auto& esd = s.CELL_PARMS[0][1];
            bool beyond = !std::isfinite(worst) || worst >= 1e9;
            for (std::size_t e = 0; e < 3; ++e) {
                const double off = std::fabs(double(cell[e]) - truth[e]);
                if (off > 0.002 && !(off <= 3.0 * std::fabs(double(esd[e])))) beyond = true;
            }
            if (beyond) ++t.silent_beyond;
            // the search's or the assignment's doing when an indexed peak lies off its line
            double farthest = 0.0;
            for (int i = 1; i <= s.NUM_PEAKS; ++i) {
                const double x = s.PEAK_LOCS[SLOT(i)];
                if (INDEXED(i)) farthest = std::max(farthest, std::fabs(NEAREST_LINE(c.lines, x).two_theta - x));
            }
            if (farthest > 0.02) ++t.silent_off;
            if (SHOW) {
                std::printf("%s: silent cell, an edge %.5f A off (a %+.5f, b %+.5f, c %+.5f; their errors %.5f %.5f %.5f); "
                            "indexed peaks off their line:\n",
                            SHOWN.c_str(), worst, double(cell[0]) - truth[0], double(cell[1]) - truth[1],
                            double(cell[2]) - truth[2], double(esd[0]), double(esd[1]), double(esd[2]));
                for (int i = 1; i <= s.NUM_PEAKS; ++i) {
                    if (!INDEXED(i)) continue;
                    const double x = s.PEAK_LOCS[SLOT(i)];
                    const auto& hkl = s.HKL[0][SLOT(i)];
                    const labpatterns::LINE& near = NEAREST_LINE(c.lines, x);
                    if (std::fabs(near.two_theta - x) > 0.01) {
                        std::printf("   peak %.3f (int %.0f wid %.3f) as %d %d %d; nearest line %.3f (%.0f, width %.3f);", x,
                                    double(s.PEAK_INTS[SLOT(i)]), double(s.PEAK_WID[SLOT(i)]), hkl[0], hkl[1], hkl[2],
                                    near.two_theta, near.height, near.fwhm);
                        for (const auto& l : c.lines)
                            if (std::fabs(l.two_theta - x) < 2.0 * l.fwhm) std::printf(" %+.3f:%.0f", l.two_theta - x, l.height);
                        std::printf("\n");
                    }
                }
            }
        }
        break;
    }
    default: ++t.refused; break;
    }
}

void BM_SearchOverNoiseDraws(benchmark::State& state) {
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    const CASE& c = (*CASES)[k];
    TALLY& t = (*TALLIES)[k];
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(c.lines, c.doublet, nullptr, c.background);
    for (auto _ : state) {
        t = TALLY{};
        const auto start = std::chrono::steady_clock::now();
        for (int d = 1; d <= DRAWS; ++d) {
            if (SHOW || PEAKS) SHOWN = c.name + " draw " + std::to_string(d);
            ONE_DRAW(c, labpatterns::WITH_NOISE(clean, 7000u + 131u * k + static_cast<std::uint64_t>(d)), t);
        }
        t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["lost"] = static_cast<double>(t.lost);
    state.counters["spurious_indexed"] = static_cast<double>(t.spurious_indexed);
    state.SetLabel(c.name);
}

std::vector<TALLY>* SET_TALLIES = nullptr;

void BM_GeneratedSet(benchmark::State& state) {
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    const GENERATED_SET& set = GENERATED_SETS[k];
    TALLY& t = (*SET_TALLIES)[k];
    for (auto _ : state) {
        t = TALLY{};
        const auto start = std::chrono::steady_clock::now();
        for (std::uint64_t seed = FIRST_SEED; seed <= LAST_SEED; ++seed) {
            const labpatterns::DRAW d = labpatterns::DRAWN(set.kind, seed);
            const CASE c = DRAWN_CASE(set, d);
            if (SHOW || PEAKS) SHOWN = std::string(set.name) + " seed " + std::to_string(seed) + " (" + (c.cell ? c.cell->name : "") +
                              (c.doublet ? " doublet)" : " singlet)");
            ONE_DRAW(c, labpatterns::PATTERN_OF(d, STEP), t);
        }
        t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["strong_lost"] = static_cast<double>(t.strong_lost);
    state.counters["silent"] = static_cast<double>(t.silent);
    state.SetLabel(set.name);
}

double PERCENTILE(std::vector<double> v, double q) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

void PRINT_ERRORS(const TALLY& t, bool refines) {
    if (!refines || t.cell_error.empty())
        std::printf(" %8s %8s %8s\n", "-", "-", "-");
    else
        std::printf(" %8.5f %8.5f %8.5f\n", PERCENTILE(t.cell_error, 0.5), PERCENTILE(t.cell_error, 0.99),
                    PERCENTILE(t.cell_error, 1.0));
}

void PRINT_TABLE() {
    std::printf("\n%d noise draws per pattern; cell error in angstrom, the largest of |a|, |b|, |c| off\n", DRAWS);
    std::printf("%-44s %11s %5s %5s %6s %5s %5s %6s %7s %8s %8s %8s\n", "pattern", "found/lines", "lost", "spur.",
                "sp.idx", "Ka2", "dupl.", "refus.", "refined", "median", "99 %", "worst");
    for (std::size_t k = 0; k < CASES->size(); ++k) {
        const TALLY& t = (*TALLIES)[k];
        char found[32];
        std::snprintf(found, sizeof found, "%ld/%ld", t.found, t.lines);
        std::printf("%-44s %11s %5ld %5ld %6ld %5ld %5ld %6ld %7ld", (*CASES)[k].name.c_str(), found, t.lost, t.spurious,
                    t.spurious_indexed, t.kalpha2_in_place, t.duplicates, t.refused, t.refined);
        PRINT_ERRORS(t, (*CASES)[k].cell != nullptr);
    }
    std::printf("\n");
}

std::string RATIO(long part, long whole) {
    char text[48];
    if (whole == 0) std::snprintf(text, sizeof text, "%ld/%ld", part, whole);
    else std::snprintf(text, sizeof text, "%ld/%ld %.1f%%", part, whole, 100.0 * double(part) / double(whole));
    return text;
}

void PRINT_SETS() {
    std::printf("\nGenerated sets, seeds %llu-%llu (%llu draws each, steps of %g degrees); visible lines: strong = as\n"
                "strong as every line within 0.5 degrees, weak = the others, above = 0.25-0.45 degrees above a\n"
                "stronger line; sp.draws = draws with a spurious peak indexed; silent = refined, no message, an edge\n"
                "more than 0.002 A off; >3 err = of those, an edge off by more than 3 times the error the refinement\n"
                "gives it; >.02 = of those, with an indexed peak more than 0.02 degrees off its nearest line\n",
                static_cast<unsigned long long>(FIRST_SEED), static_cast<unsigned long long>(LAST_SEED),
                static_cast<unsigned long long>(LAST_SEED - FIRST_SEED + 1), STEP);
    std::printf("%-30s %13s %16s %16s %16s %6s %6s %15s %6s %6s %6s %6s %7s %8s %8s %8s\n", "set", "found/lines", "strong lost",
                "weak lost", "above lost", "spur.", "sp.idx", "sp.draws", "silent", ">3 err", ">.02", "refus.", "refined", "median",
                "99 %", "worst");
    for (std::size_t k = 0; k < std::size(GENERATED_SETS); ++k) {
        const TALLY& t = (*SET_TALLIES)[k];
        char found[32];
        std::snprintf(found, sizeof found, "%ld/%ld", t.found, t.lines);
        const bool refines = GENERATED_SETS[k].kind != SET::NEIGHBOURS_SINGLET &&
                             GENERATED_SETS[k].kind != SET::NEIGHBOURS_DOUBLET;
        std::printf("%-30s %13s %16s %16s %16s %6ld %6ld %15s %6ld %6ld %6ld %6ld %7ld", GENERATED_SETS[k].name, found,
                    RATIO(t.strong_lost, t.strong).c_str(), RATIO(t.weak_lost, t.weak).c_str(),
                    RATIO(t.above_lost, t.above).c_str(), t.spurious, t.spurious_indexed,
                    refines ? RATIO(t.draws_indexed, t.draws).c_str() : "-", t.silent, t.silent_beyond, t.silent_off, t.refused,
                    t.refined);
        PRINT_ERRORS(t, refines);
    }
    std::printf("\n");
    if (PHASES.empty()) return;
    std::printf("Refined cells of the sets by phase: root mean square error of each edge (angstrom)\n");
    std::printf("%-30s %7s %9s %9s %9s %8s\n", "phase", "refined", "a", "b", "c", ">0.002");
    for (const auto& [name, phase] : PHASES) {
        const double n = static_cast<double>(phase.refined);
        std::printf("%-30s %7ld %9.5f %9.5f %9.5f %8ld\n", name.c_str(), phase.refined, std::sqrt(phase.squares[0] / n),
                    std::sqrt(phase.squares[1] / n), std::sqrt(phase.squares[2] / n), phase.off);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    bool sets_only = false;
    for (int i = 0; i < argc; ++i) {
        unsigned long long first = 0, last = 0;
        if (std::strncmp(argv[i], "--draws=", 8) == 0) {
            DRAWS = std::max(1, std::atoi(argv[i] + 8));
        } else if (std::sscanf(argv[i], "--seeds=%llu-%llu", &first, &last) == 2 && first <= last) {
            FIRST_SEED = first;
            LAST_SEED = last;
        } else if (std::strncmp(argv[i], "--step=", 7) == 0) {
            STEP = std::atof(argv[i] + 7);
            if (!(STEP >= 0.001 && STEP <= 0.2)) {
                std::fprintf(stderr, "--step takes a step of 0.001 to 0.2 degrees\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--sets-only") == 0) {
            sets_only = true;
        } else if (std::strcmp(argv[i], "--show") == 0) {
            SHOW = true;
        } else if (std::strcmp(argv[i], "--peaks") == 0) {
            PEAKS = true;
        } else if (std::strncmp(argv[i], "--seeds=", 8) == 0) {
            std::fprintf(stderr, "--seeds takes a range of seeds, first-last\n");
            return 2;
        } else {
            rest.push_back(argv[i]);
        }
    }
    const fs::path scratch = fs::temp_directory_path() / ("vx_xray_draws_bench_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    PROGRAM_FOLDER = scratch.string() + "/";
    std::vector<CASE> cases = sets_only ? std::vector<CASE>{} : MAKE_CASES();
    std::vector<TALLY> tallies(cases.size()), set_tallies(std::size(GENERATED_SETS));
    CASES = &cases;
    TALLIES = &tallies;
    SET_TALLIES = &set_tallies;
    if (!cases.empty()) {
        auto* bm = benchmark::RegisterBenchmark("SearchOverNoiseDraws", BM_SearchOverNoiseDraws);
        for (std::size_t k = 0; k < cases.size(); ++k) bm->Arg(static_cast<int>(k));
        bm->Iterations(1)->Unit(benchmark::kSecond);
    }
    auto* sets = benchmark::RegisterBenchmark("GeneratedSet", BM_GeneratedSet);
    for (std::size_t k = 0; k < std::size(GENERATED_SETS); ++k) sets->Arg(static_cast<int>(k));
    sets->Iterations(1)->Unit(benchmark::kSecond);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!cases.empty()) PRINT_TABLE();
    PRINT_SETS();
    ON_XRAY_RETUNE(RETUNE_FREE);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return 0;
}
