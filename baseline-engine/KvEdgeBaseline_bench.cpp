// Time of the edge baseline on a full-size spectrum (32768 points) with the shipped peak
// shape (FWHM 25): the main program waits a bounded time for the two calls of the
// scripted run (5 and then 15 cycles). "per_point" is the time per spectrum point.
#include "baseline-engine/KVNDLL32.h"
#include "baseline-engine/KvExchangeFiles.h"
#include "shell/TextFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_KVREDG(benchmark::State& state) {
    const int32_t nbsens = static_cast<int32_t>(state.range(0));
    constexpr int N = 32768;
    KV_SPECTRUM_TEXT shape;
    PARSE_KV_FILE(READ_FILE_BYTES(std::string(VX_SOURCE_DIR) + "/baseline-engine/PeakProfile.txt").value_or(""),
                  KV_FILE_Y_HEADER, N, shape);
    std::vector<float> y(N), base(N), res(N), scratch(N);
    for (int i = 0; i < N; ++i) {
        const float t = static_cast<float>(i);
        float v = 500.0f + 0.01f * t + 400.0f * std::sin(t / 3000.0f);
        for (int c = 200; c < N; c += 997) {
            const float g = (t - static_cast<float>(c)) / 5.0f;
            v += 1000.0f / (1.0f + g * g);
        }
        y[static_cast<std::size_t>(i)] = v;
    }
    int32_t fwhm = 0;
    for (auto _ : state) {
        kvredg(y.data(), N - 1, shape.y.data(), static_cast<int32_t>(shape.y.size()) - 1, base.data(), res.data(),
               scratch.data(), nbsens, &fwhm);
        benchmark::DoNotOptimize(base.data());
        benchmark::ClobberMemory();
    }
    state.counters["fwhm"] = fwhm;
    state.counters["per_point"] =
        benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KVREDG)->Arg(15)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
