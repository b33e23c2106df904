// Time of whole refinement runs: a 99-reflection triclinic set given as 2-theta (first
// run, zero-shift search of up to 15 trial refinements, final run and listing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "refine-engine/Refine.h"
#include "refine-engine/RefineTestData.h"

namespace {

std::string TRICLINIC_99() {
    using namespace refine_test;
    const CELL cell{8.16, 12.87, 14.17, 93.6, 116.3, 89.6};
    const auto all = INDICES(cell, 6, 1.540562, 140, 100000);
    std::vector<HKL3> refl;
    // Takes 99 evenly spaced entries of the angle-sorted list, from index 0 up, so the set spans
    // the scan instead of crowding at low angles.
    for (std::size_t i = 0; i < 99; ++i) refl.push_back(all[i * all.size() / 99]);
    // The 0.15 degree offset gives the search a shift to find; the zero_shift counter reports what
    // came out.
    return TWO_THETA_FILE("Triclinic benchmark", "Triclinic", cell, refl, 0.15, 4);
}

void BM_RefineTriclinic99InMemory(benchmark::State& state) {
    const std::string text = TRICLINIC_99();
    // Declared outside the loop, so the counters below can read the last run's result and listing.
    REFINE_RESULT r;
    std::vector<std::string> listing;
    for (auto _ : state) {
        REFINE_TEXT(text, r, listing);
        benchmark::DoNotOptimize(r.CELL);
    }
    state.counters["zero_shift"] = r.MACH_ERR;
    state.counters["listing_lines"] = static_cast<double>(listing.size());
}
BENCHMARK(BM_RefineTriclinic99InMemory)->Unit(benchmark::kMillisecond);

void BM_RefineTriclinic99WithFiles(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "vx_refine_bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "1_refine.DAT").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first timed run opens it.
    std::ofstream(path, std::ios::binary) << TRICLINIC_99();
    REFINE_RESULT r;
    for (auto _ : state) {
        REFINEMAIN(path, r);
        benchmark::DoNotOptimize(r.CELL);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RefineTriclinic99WithFiles)->Unit(benchmark::kMillisecond);

}  // namespace
