// Reading a spectrum of 1,000,000 points (count, read, sort, extremes) against a bare
// std::from_chars pass over the same bytes, for ascending and for random x order.
#include "spectra/SpecDataManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// ties: every x value four times (the exchange replay runs then).
std::string MAKE_FILE(bool ascending, bool ties = false) {
    // Fixed seeds (7 for the order, 11 for y) repeat the same text on every run with the same
    // library, so timings of separate runs compare like with like.
    constexpr int n = 1'000'000;
    std::vector<int> order(n);
    for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
    if (!ascending) std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string text = "##NAMES=Benchmark\n<COM>\ndtype: RAMAN\nwave: 532\n</COM>\n";
    char line[64];
    std::mt19937 rng(11);
    for (int k : order) {
        // The integer division k / 4 gives four consecutive k the same x. Without ties x runs from
        // 100.0000 to 3099.9970, and its step of 0.003 survives both the four printed decimals and
        // 32-bit storage, so no accidental ties arise.
        const double x = 100.0 + (ties ? k / 4 : k) * 0.003;
        const double y = 1000.0 + static_cast<double>(rng() % 100000) / 7.0;
        const int len = std::snprintf(line, sizeof line, "%.4f\t%.3f\r\n", x, y);
        text.append(line, static_cast<std::size_t>(len));
    }
    return text;
}

const std::string& FILE_BYTES(bool ascending) {
    // Both texts are built on the first call, whichever is asked for. Callers fetch the reference
    // before their timed loop, which keeps this cost out of the measurements.
    static const std::string asc = MAKE_FILE(true), rnd = MAKE_FILE(false);
    return ascending ? asc : rnd;
}

double BARE_PASS(const std::string& s) {
    double sum = 0.0;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ',')) ++p;
        // A float, not a double, so that the baseline does the same 32-bit conversion. from_chars
        // skips no leading blanks itself, hence the loop above; a line that starts with text, such
        // as "wave: 532", is passed over up to its newline.
        float v = 0.0f;
        auto r = std::from_chars(p, end, v);
        if (r.ec == std::errc()) {
            sum += static_cast<double>(v);
            p = r.ptr;
        } else {
            while (p < end && *p != '\n') ++p;
        }
    }
    return sum;
}

void FULL_READ(const std::string& s) {
    // Each pass starts from an empty collection. A failed load aborts, because its time would say
    // nothing about reading.
    NUM_SPECTRA = 0;
    if (LOAD_SPECTRUM_BYTES(s, "bench.zirvo", true) != SPEC_READ_STATUS::LOADED) std::abort();
}

template <bool Ascending>
void BM_BareFromChars(benchmark::State& st) {
    const std::string& s = FILE_BYTES(Ascending);
    for (auto _ : st) benchmark::DoNotOptimize(BARE_PASS(s));
}

template <bool Ascending>
void BM_FullRead(benchmark::State& st) {
    const std::string& s = FILE_BYTES(Ascending);
    for (auto _ : st) FULL_READ(s);
    benchmark::DoNotOptimize(SPECDATA.X[0][0]);
}

BENCHMARK(BM_BareFromChars<true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRead<true>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFromChars<false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRead<false>)->Unit(benchmark::kMillisecond);

// The two ratios from best-of-several timings, printed after the benchmarks ran. Called
// from main, not from a static object's destructor: the files above are function-local
// statics, destroyed before any static object made earlier.
void PRINT_RATIOS() {
    const std::string tied = MAKE_FILE(false, true);
    for (int c = 0; c < 3; ++c) {
        const bool asc = c == 0;
        const std::string& s = c == 2 ? tied : FILE_BYTES(asc);
        // The smallest of five runs is kept, being the one least disturbed by other work on the
        // machine.
        auto best = [](auto&& f) {
            double b = 1e30;
            for (int r = 0; r < 5; ++r) {
                const auto t0 = std::chrono::steady_clock::now();
                f();
                b = std::min(b, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            }
            return b;
        };
        const double bare = best([&] { benchmark::DoNotOptimize(BARE_PASS(s)); });
        const double full = best([&] { FULL_READ(s); });
        const char* what[] = {"ascending x", "random x", "random x, each value 4 times"};
        // The goal is only printed: a ratio above it does not change the exit code.
        std::printf("%s: full read %.1f ms, bare from_chars %.1f ms, ratio %.2f (goal %s)\n", what[c],
                    full * 1e3, bare * 1e3, full / bare, asc ? "<= 1.5" : "<= 3");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs whatever benchmark filter was given on the command line.
    PRINT_RATIOS();
    return 0;
}
