// The automatic peak search on synthetic laboratory patterns of four crystal systems,
// singlet and doublet: the time of one search, and how many of the 14 strongest lines it
// keeps within 0.005 degrees. The found/true table of every pattern is printed once.
#include "xray-peaks/AutoPeakFunctions.h"

#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/AutoPeakFunctions_labpatterns.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

#include <benchmark/benchmark.h>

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

// Found lines among the 14 strongest; prints the table when asked.
int FOUND(const labpatterns::PATTERN& p, const char* title, bool print) {
    const auto& s = X_RAY_PEAK_STORE;
    if (print) std::printf("%s: %d peaks stored\n  true 2-theta   height    found 2-theta   off\n", title, s.NUM_PEAKS);
    int found = 0;
    for (std::size_t k = 0; k < 14 && k < p.lines.size(); ++k) {
        const labpatterns::LINE& l = p.lines[k];
        const int best = labpatterns::NEAREST_PEAK(l.two_theta);
        const double at = best > 0 ? double(s.PEAK_LOCS[SLOT(best)]) : 0.0;
        const bool hit = best > 0 && std::fabs(at - l.two_theta) <= 0.005;
        found += hit ? 1 : 0;
        if (print) {
            if (hit)
                std::printf("  %10.4f  %8.0f  %12.4f  %+8.4f\n", l.two_theta, l.height, at, at - l.two_theta);
            else
                std::printf("  %10.4f  %8.0f       missed\n", l.two_theta, l.height);
        }
    }
    if (print) std::printf("  found %d of 14\n\n", found);
    return found;
}

void BM_LabPatternSearch(benchmark::State& state) {
    const auto cells = labpatterns::CELLS();
    const auto& cell = cells[static_cast<std::size_t>(state.range(0))];
    const bool doublet = state.range(1) != 0;
    const labpatterns::PATTERN p =
        labpatterns::MAKE_PATTERN(cell, doublet, 88172645463325252ull + static_cast<std::uint64_t>(2 * state.range(0) + state.range(1)));
    LOAD(p, doublet);
    for (auto _ : state) {
        AUTO_FIND_XRAY_PEAKS();
        benchmark::DoNotOptimize(X_RAY_PEAK_STORE.NUM_PEAKS);
    }
    static bool printed[8] = {};
    const std::size_t slot = static_cast<std::size_t>(2 * state.range(0) + state.range(1));
    const std::string title = cell.name + (doublet ? ", K-alpha doublet" : ", K-alpha-1 only");
    state.counters["found_of_14"] = FOUND(p, title.c_str(), !printed[slot]);
    printed[slot] = true;
    state.counters["stored"] = X_RAY_PEAK_STORE.NUM_PEAKS;
    state.SetLabel(title);
}
BENCHMARK(BM_LabPatternSearch)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->ArgNames({"cell", "doublet"})->Unit(benchmark::kMillisecond);

}   // namespace
