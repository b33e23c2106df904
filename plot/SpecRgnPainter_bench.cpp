// Pixel polylines of dense spectra: points converted per second and segments kept.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plot/SpecRgnPainter.h"

// Times BUILD_SPEC_POLYLINE on one synthetic spectrum of n points.
static void BM_BuildSpecPolyline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = static_cast<float>(i);
        // Values stay within -1..1.4, inside the band's -1.5..1.5, so no segment is cut and only
        // the direct path is timed.
        y[static_cast<std::size_t>(i)] = std::sin(static_cast<float>(i) * 0.01f) + 0.1f * static_cast<float>(i % 5);
    }
    RGN_VIEW band;
    band.BOX = PIXEL_BOX{0, 0, 1000, 600};
    // The n points share 1,000 columns: 100 each for the smaller run, 1,000 for the larger.
    band.XMIN = 0.0f; band.XMAX = static_cast<float>(n); band.YMIN = -1.5f; band.YMAX = 1.5f;
    POLYLINE_SET out;
    for (auto _ : state) {
        // Clearing keeps the capacity, so later rounds reuse the memory.
        out.CLEAR();
        BUILD_SPEC_POLYLINE(band, band.BOX, x.data(), y.data(), n, out);
        benchmark::DoNotOptimize(out.PTS.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["segments"] = static_cast<double>(out.SEGMENTS());
}
BENCHMARK(BM_BuildSpecPolyline)->Arg(100000)->Arg(1000000);
