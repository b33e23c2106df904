// Save of a spectrum: the lines of the primary spectrum written over its file, with the
// new bytes put on the disk before the old file is replaced (what Save does) and without
// that flush (what undo records and exchange files do). The difference of the wall times is
// the flush's cost.
#include "spectra/SpecDataFileExport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "shell/TextFiles.h"
#include "spectra/SpecDataManager.h"

namespace {

// A Raman spectrum of n points loaded as the primary spectrum, and a scratch file path.
std::string PREPARE(int n) {
    std::string bytes;
    for (int k = 0; k < n; ++k)
        bytes += std::to_string(100.0 + k * 0.5) + "," + std::to_string(1000.0 + (k * 7919) % 5000) + "\r\n";
    const auto dir = std::filesystem::temp_directory_path() / "vx_save_bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "spectrum.zirvo").string();
    LOAD_SPECTRUM_BYTES(bytes, path, true);
    return path;
}

void SAVE(benchmark::State& state, bool to_disk) {
    const std::string path = PREPARE(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const bool ok = WRITE_TEXT_LINES(path, SPECTRUM_FILE_LINES(PRIMARY_SPEC), to_disk);
        if (!ok) state.SkipWithError("the write failed");
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

void BM_SaveWithDiskFlush(benchmark::State& state) { SAVE(state, true); }
void BM_SaveWithoutDiskFlush(benchmark::State& state) { SAVE(state, false); }

BENCHMARK(BM_SaveWithDiskFlush)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWithoutDiskFlush)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
