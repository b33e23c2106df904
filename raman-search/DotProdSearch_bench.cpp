// Benchmarks of the Raman library: a generated library of 5,000 reference files (Raman
// shifts 100 to 1500, 1,400 points each) is compiled and searched with a 1,000-point
// query. Prints the compile time per entry, the first search against a bare from_chars
// parse of the bytes that search reads, and a repeat search of the unchanged library.
#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
#include "shell/TextFiles.h"
#include "shell/StatFncts.h"
#include "shell/Veldrimaxglobals.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

// Divisor of the per-entry compile figures as well as the number of files written, so both follow
// a change made here.
constexpr int ENTRIES = 5000;
constexpr int POINTS = 1400;

double SECONDS_SINCE(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A reference spectrum: a few Gaussian bands on a sloping background.
std::string REFERENCE_TEXT(std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(150.0f, 1450.0f), wid(3.0f, 25.0f), amp(50.0f, 1000.0f);
    float c[4], w[4], a[4];
    // The draws run centre, width, height, band by band, from the one generator passed in; adding
    // or reordering a draw changes each spectrum that follows.
    for (int k = 0; k < 4; ++k) { c[k] = pos(rng); w[k] = wid(rng); a[k] = amp(rng); }
    std::string s = "##NAMES=Mineral\n##ZIRVOID=Z000000\n";
    for (int i = 0; i < POINTS; ++i) {
        // Dividing by POINTS - 1 puts the first point at 100 and the last at 1500. The spacing is
        // 1400 / 1399, about 1.0007, so the points in between drift off whole numbers.
        const float x = 100.0f + 1400.0f * static_cast<float>(i) / static_cast<float>(POINTS - 1);
        float y = 10.0f + 0.01f * x;
        // w is the standard deviation: a band adds its full a at its centre and about 0.61 a at
        // one w to either side.
        for (int k = 0; k < 4; ++k) y += a[k] * std::exp(-0.5f * (x - c[k]) * (x - c[k]) / (w[k] * w[k]));
        s += FREE_FORM_TEXT(x) + " " + FREE_FORM_TEXT(y) + "\n";
    }
    return s;
}

// Built in a fixed order: empty folder, paths, reference files, timed compile, query, names.
// PROGRAM_FOLDER is set before the LIB_SET_PATHS call, and RAMAN_LIB_FOLDER is used only after it.
struct LIBRARY_SETUP {
    std::filesystem::path root;
    double compile_seconds = 0.0;
    std::vector<float> qx, qy;
    LIBRARY_SETUP() {
        root = std::filesystem::temp_directory_path() / "vx_raman_bench";
        // A run that was cut short never reaches the destructor, and its leftover files would
        // otherwise be compiled along with the new ones.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        PROGRAM_FOLDER = root.string() + LIB_PATH_SEP;
        CREATE_SEARCH_LIB(LIB_SET_PATHS);
        // The fixed seed repeats the same library on each run with the same standard library, so
        // timings can be compared.
        std::mt19937 rng(12345);
        std::string query_source;
        for (int e = 0; e < ENTRIES; ++e) {
            char name[64];
            std::snprintf(name, sizeof name, "Mineral%04d__Z%06d_785.txt", e, e);
            const std::string text = REFERENCE_TEXT(rng);
            if (e == 1234) query_source = text;
            WRITE_FILE_BYTES(RAMAN_LIB_FOLDER + name, text);
        }
        // Started after the files are written, so generating them is not counted.
        const auto t0 = std::chrono::steady_clock::now();
        CREATE_SEARCH_LIB(LIB_COMPILE);
        compile_seconds = SECONDS_SINCE(t0);
        // the query: 1,000 points of entry 1234 between 300 and 1300
        for (int i = 0; i < 1000; ++i) {
            const float x = 300.0f + static_cast<float>(i);
            qx.push_back(x);
            qy.push_back(100.0f + std::sin(x * 0.05f) * 50.0f);
        }
        // Has to come before the first search, which ends early while there are no entries.
        LOAD_LIBRARY_NAMES(RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME);
    }
    ~LIBRARY_SETUP() { std::filesystem::remove_all(root); }
};

// The static is built on the first call and shared, so one process compiles once, whichever
// benchmark asks first, and the folder is removed at exit.
LIBRARY_SETUP& SETUP() {
    static LIBRARY_SETUP s;
    return s;
}

// Best times in seconds, kept for BM_Summary; 0.0 means not measured yet.
double FIRST_SEARCH = 0.0, BARE_PARSE = 0.0, REPEAT_SEARCH = 0.0;

void BM_CompilePerEntry(benchmark::State& state) {
    LIBRARY_SETUP& s = SETUP();
    // Replays the time taken during setup; nothing is compiled in this loop.
    for (auto _ : state) state.SetIterationTime(s.compile_seconds / ENTRIES);
    state.counters["ms_per_entry"] = 1000.0 * s.compile_seconds / ENTRIES;
}

void BM_FirstSearch(benchmark::State& state) {
    LIBRARY_SETUP& s = SETUP();
    for (auto _ : state) {
        // Without this, the second and third iterations would find the parsed files kept and
        // measure a repeat search. It stands before the clock starts, so the dropping is not
        // timed.
        FORGET_LIBRARY_CACHE();
        const auto t0 = std::chrono::steady_clock::now();
        SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, s.qx.data(), s.qy.data(), 1000, 1, 1000);
        const double t = SECONDS_SINCE(t0);
        state.SetIterationTime(t);
        // Keeps the fastest iteration: 90, 80 and 85 ms leave 80.
        FIRST_SEARCH = FIRST_SEARCH == 0.0 ? t : std::min(FIRST_SEARCH, t);
    }
}

// Reads the bytes of the fast and slow files and parses every number in them with
// from_chars: the least any reader of those bytes must do.
void BM_BareFromCharsParse(benchmark::State& state) {
    // Called only so that the compiled files exist before the clock starts.
    SETUP();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        double sum = 0.0;
        for (const char* f : {FAST_FILE_NAME, SLOW_FILE_NAME}) {
            const std::string bytes = READ_FILE_BYTES(RAMAN_LIB_FOLDER + f).value_or("");
            const char* p = bytes.data();
            const char* end = p + bytes.size();
            // from_chars skips no leading blanks, so they are stepped over first. A token that is
            // no number, such as a "##" header, is passed up to the next blank or line end, so
            // each round moves p forward.
            while (p < end) {
                while (p < end && (*p == ' ' || *p == '\r' || *p == '\n')) ++p;
                float v = 0.0f;
                auto r = std::from_chars(p, end, v);
                if (r.ec == std::errc()) { sum += static_cast<double>(v); p = r.ptr; }
                else while (p < end && *p != ' ' && *p != '\n') ++p;
            }
        }
        // Keeps the compiler from dropping the parse, whose sum is not used otherwise.
        benchmark::DoNotOptimize(sum);
        const double t = SECONDS_SINCE(t0);
        state.SetIterationTime(t);
        BARE_PARSE = BARE_PARSE == 0.0 ? t : std::min(BARE_PARSE, t);
    }
}

void BM_RepeatSearch(benchmark::State& state) {
    LIBRARY_SETUP& s = SETUP();
    // An untimed search fills the cache, so the first timed one is already a repeat even when this
    // benchmark runs alone.
    SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, s.qx.data(), s.qy.data(), 1000, 1, 1000);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, s.qx.data(), s.qy.data(), 1000, 1, 1000);
        const double t = SECONDS_SINCE(t0);
        state.SetIterationTime(t);
        REPEAT_SEARCH = REPEAT_SEARCH == 0.0 ? t : std::min(REPEAT_SEARCH, t);
    }
}

void BM_Summary(benchmark::State& state) {
    // Manual timing needs a time for each iteration; zero is given because only the printing below
    // matters.
    for (auto _ : state) state.SetIterationTime(0.0);
    std::printf("\ncompile per entry: %.3f ms (%d entries)\n", 1000.0 * SETUP().compile_seconds / ENTRIES, ENTRIES);
    // 120 ms against 100 ms prints a ratio of 1.20. The goals are only printed; missing one fails
    // nothing.
    std::printf("first search: %.1f ms; bare from_chars parse of the same bytes: %.1f ms; ratio %.2f (goal <= 1.5)\n",
                1000.0 * FIRST_SEARCH, 1000.0 * BARE_PARSE, FIRST_SEARCH / BARE_PARSE);
    std::printf("repeat search: %.2f ms (goal < 20 ms)\n\n", 1000.0 * REPEAT_SEARCH);
    state.counters["first_to_bare_ratio"] = FIRST_SEARCH / BARE_PARSE;
    state.counters["repeat_ms"] = 1000.0 * REPEAT_SEARCH;
}

}  // namespace

// Benchmarks run in the order registered here by default, so the summary has to stay last.
// UseManualTime reports the times passed to SetIterationTime, which leaves out the untimed steps
// inside the loops.
BENCHMARK(BM_CompilePerEntry)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSearch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFromCharsParse)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatSearch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->UseManualTime()->Iterations(1);
