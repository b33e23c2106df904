// The automatic peak search on synthetic laboratory patterns of four crystal systems,
// singlet and doublet, with and without counting noise: the time of one search, how many
// of the 14 strongest lines it keeps within 0.005 degrees and the largest position error
// among them. The table of every pattern, each line with its error, is printed once.
#include "xray-peaks/AutoPeakFunctions.h"

#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/AutoPeakFunctions_labpatterns.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void LOAD(const labpatterns::PATTERN& p, bool doublet) {
    PREFERENCES = PREFERENCES_RECORD{};
    PREFERENCES.WAVELENGTH1 = static_cast<float>(labpatterns::CU1);
    PREFERENCES.WAVELENGTH2 = static_cast<float>(labpatterns::CU2);
    PREFERENCES.DOUBLET_MODE = doublet ? DOUBLET_KALPHA : DOUBLET_SINGLET;
    PREFERENCES.PEAK_ACCEPT_ASK = false;
    PEAK_SEARCH_TOL = 0.0f;
    XRAY_PAGE = XRAY_PAGE_INTERFACE{};
    int zero = 0;
    bool ok = false;
    NUM_DIFF_FILES = CURRENT_DIFF = 0;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    labpatterns::LOAD_AS_PRIMARY(p, PREFERENCES.WAVELENGTH1);
}

// Found lines among the 14 strongest (the nearest stored peak within 0.005 degrees); prints
// the table when asked: every line's nearest stored peak and its position error, also for
// a line counted as missed, and the largest error of the lines found.
int FOUND(const labpatterns::PATTERN& p, const char* title, bool print, double& worst) {
    const auto& s = X_RAY_PEAK_STORE;
    if (print)
        std::printf("%s: %d peaks stored\n  true 2-theta   height   nearest 2-theta     off\n", title, s.NUM_PEAKS);
    int found = 0;
    worst = 0.0;
    for (std::size_t k = 0; k < 14 && k < p.lines.size(); ++k) {
        const labpatterns::LINE& l = p.lines[k];
        const int best = labpatterns::NEAREST_PEAK(l.two_theta);
        const double at = best > 0 ? double(s.PEAK_LOCS[SLOT(best)]) : 0.0;
        const bool hit = best > 0 && std::fabs(at - l.two_theta) <= 0.005;
        found += hit ? 1 : 0;
        if (hit) worst = std::max(worst, std::fabs(at - l.two_theta));
        if (!print) continue;
        if (best > 0)
            std::printf("  %10.4f  %8.0f  %14.4f  %+8.4f%s\n", l.two_theta, l.height, at, at - l.two_theta,
                        hit ? "" : "  missed");
        else
            std::printf("  %10.4f  %8.0f       no peak        missed\n", l.two_theta, l.height);
    }
    if (print) std::printf("  found %d of 14, largest error of those found %.4f\n\n", found, worst);
    return found;
}

// Arguments: the cell, K-alpha doublet or K-alpha-1 alone, with counting noise or without.
void BM_LabPatternSearch(benchmark::State& state) {
    const auto cells = labpatterns::CELLS();
    const auto& cell = cells[static_cast<std::size_t>(state.range(0))];
    const bool doublet = state.range(1) != 0, noisy = state.range(2) != 0;
    const labpatterns::PATTERN p = labpatterns::MAKE_PATTERN(
        cell, doublet, 88172645463325252ull + static_cast<std::uint64_t>(2 * state.range(0) + state.range(1)), noisy);
    LOAD(p, doublet);
    for (auto _ : state) {
        AUTO_FIND_XRAY_PEAKS();
        benchmark::DoNotOptimize(X_RAY_PEAK_STORE.NUM_PEAKS);
    }
    static bool printed[16] = {};
    const std::size_t slot = static_cast<std::size_t>(4 * state.range(0) + 2 * state.range(1) + state.range(2));
    const std::string title = cell.name + (doublet ? ", K-alpha doublet" : ", K-alpha-1 only") +
                              (noisy ? ", counting noise" : ", noise-free");
    double worst = 0.0;
    state.counters["found_of_14"] = FOUND(p, title.c_str(), !printed[slot], worst);
    state.counters["worst_off"] = worst;
    printed[slot] = true;
    state.counters["stored"] = X_RAY_PEAK_STORE.NUM_PEAKS;
    state.SetLabel(title);
}
BENCHMARK(BM_LabPatternSearch)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {1, 0}})
    ->ArgNames({"cell", "doublet", "noise"})
    ->Unit(benchmark::kMillisecond);

}   // namespace
