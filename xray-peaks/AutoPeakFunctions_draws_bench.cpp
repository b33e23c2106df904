// The automatic peak search over many noise draws, the whole road a user takes: the
// search, the import of the phase's pattern file (which gives the peaks their hkl) and
// Refine. Every pattern is one set of lines under counting noise drawn afresh each time:
// singlet and K-alpha doublet, flat, sloping and curved backgrounds (an amorphous hump, a
// steep rise at low angle), a weak line on a strong one's shoulder, and a line at 65 % of
// a stronger neighbour 0.34 degrees below it. Per pattern it prints the true lines found
// and lost (lost: lines whose top stands 1.5 times above the search's threshold and
// have no peak), the spurious peaks
// stored and indexed, K-alpha-2 peaks kept in place of their line, duplicates, the
// refinements refused, and the refined cell's error against the truth (the largest of
// |a|, |b|, |c| off; median, 99th percentile, worst).
//
//   xray_peaks_draws_bench [--draws=100] [Google Benchmark options]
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
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int DRAWS = 100;

struct CASE {
    std::string name;
    bool doublet = true;
    labpatterns::BACKGROUND background = labpatterns::BACKGROUND::SLOPING;
    std::vector<labpatterns::LINE> lines;
    const labpatterns::CELL* cell = nullptr;   // none: the search alone
};

struct TALLY {
    long found = 0, lines = 0, lost = 0, spurious = 0, spurious_indexed = 0, kalpha2_in_place = 0, duplicates = 0;
    long refused = 0, refined = 0;
    std::vector<double> cell_error;
    double seconds = 0.0;
};

std::vector<CASE>* CASES = nullptr;   // owned by main
std::vector<TALLY>* TALLIES = nullptr;

const labpatterns::CELL& CELL_NAMED(const std::string& name) {
    static const std::vector<labpatterns::CELL> all = [] {
        std::vector<labpatterns::CELL> c = labpatterns::CELLS();
        for (const auto& m : labpatterns::MORE_CELLS()) c.push_back(m);
        return c;
    }();
    for (const auto& c : all)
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
    c.background = bg;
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
    std::vector<int> on_line(c.lines.size(), 0), kalpha2_of(c.lines.size(), 0);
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
        } else {
            ++t.spurious;
            if (c.cell != nullptr && INDEXED(i)) ++t.spurious_indexed;
        }
    }
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
        ++t.lines;
        if (on_line[k] > 0) ++t.found;
        else if (labpatterns::BACKGROUND_AT(c.background, c.lines[k].two_theta) + c.lines[k].height >= 1.5 * threshold) {
            ++t.lost;

        }
        if (kalpha2_of[k] > 0) {
            if (on_line[k] == 0) t.kalpha2_in_place += kalpha2_of[k];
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
        t.cell_error.push_back(std::isfinite(worst) ? worst : 1e9);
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
        for (int d = 1; d <= DRAWS; ++d)
            ONE_DRAW(c, labpatterns::WITH_NOISE(clean, 7000u + 131u * k + static_cast<std::uint64_t>(d)), t);
        t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["lost"] = static_cast<double>(t.lost);
    state.counters["spurious_indexed"] = static_cast<double>(t.spurious_indexed);
    state.SetLabel(c.name);
}

double PERCENTILE(std::vector<double> v, double q) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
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
        if ((*CASES)[k].cell == nullptr || t.cell_error.empty())
            std::printf(" %8s %8s %8s\n", "-", "-", "-");
        else
            std::printf(" %8.5f %8.5f %8.5f\n", PERCENTILE(t.cell_error, 0.5), PERCENTILE(t.cell_error, 0.99),
                        PERCENTILE(t.cell_error, 1.0));
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--draws=", 8) == 0) DRAWS = std::max(1, std::atoi(argv[i] + 8));
        else rest.push_back(argv[i]);
    }
    const fs::path scratch = fs::temp_directory_path() / ("vx_xray_draws_bench_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    PROGRAM_FOLDER = scratch.string() + "/";
    std::vector<CASE> cases = MAKE_CASES();
    std::vector<TALLY> tallies(cases.size());
    CASES = &cases;
    TALLIES = &tallies;
    auto* bm = benchmark::RegisterBenchmark("SearchOverNoiseDraws", BM_SearchOverNoiseDraws);
    for (std::size_t k = 0; k < cases.size(); ++k) bm->Arg(static_cast<int>(k));
    bm->Iterations(1)->Unit(benchmark::kSecond);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PRINT_TABLE();
    ON_XRAY_RETUNE(RETUNE_FREE);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return 0;
}
