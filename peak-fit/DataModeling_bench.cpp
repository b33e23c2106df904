// Fits per second of the single-peak fit on a 41-point K-alpha doublet window, the work
// of one peak of the automatic peak search.
#include "peak-fit/DataModeling.h"

#include "shell/Veldrimaxglobals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_DoubletFit(benchmark::State& state) {
    PREFERENCES.PEAK_SHAPE = static_cast<int>(state.range(0));
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.WAVELENGTH1 = 1.540562f;
    PREFERENCES.WAVELENGTH2 = 1.544390f;
    const float truth[4] = {500.0f, 0.07f, 44.6f, 30.0f};
    std::vector<float> x(41), y(41), sd(41, 1.0f);
    float dyda[4];
    for (int i = 0; i < 41; ++i) {
        x[static_cast<std::size_t>(i)] = 44.3f + 0.02f * static_cast<float>(i);
        float v = 0.0f;
        COMMON_PEAK_FIT_FUNCS(v, dyda, x[static_cast<std::size_t>(i)], truth, 4);
        y[static_cast<std::size_t>(i)] = v + 3.0f * std::sin(7.0f * static_cast<float>(i));   // fixed "noise"
    }
    long long passes = 0;
    for (auto _ : state) {
        float p[4] = {450.0f, 0.077f, 44.607f, 33.0f};
        LEVMARQ_FIT(1, x, y, sd, 1e-6f, p, 4, COMMON_PEAK_FIT_FUNCS, false);
        const bool ok = LEVMARQ_FIT(2, x, y, sd, 1e-6f, p, 4, COMMON_PEAK_FIT_FUNCS, false);
        passes += FIT_STATE().PASSES;
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());   // items per second = fits per second
    state.counters["passes_per_fit"] =
        static_cast<double>(passes) / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_DoubletFit)->Arg(PEAK_SHAPE_GAUSS)->Arg(PEAK_SHAPE_LORENTZ)->ArgName("shape");

}   // namespace
