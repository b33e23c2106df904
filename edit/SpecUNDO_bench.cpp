// Cost of the undo store on a large spectrum: recording one state of a 10^6-point spectrum
// (appended to its record), recording after an undo (the record is cut and rewritten),
// one undo, and the size of a state in the record.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "edit/SpecUNDO.h"
#include "plot/PlotTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int POINTS = 1000000;

struct STORE {
    fs::path root = fs::temp_directory_path() / "vx_undo_bench";
    STORE() {
        fs::remove_all(root);
        fs::create_directories(root / "UndoRecords");
        PROGRAM_FOLDER = root.string() + "/";
        RESET_PLOT_STATE();
        LOAD_SPECTRUM(RAMP(POINTS, 100.0f, 0.0037f), RAMP(POINTS, 1234.5f, 0.013f));
        ACT(UNDO_PREPARE, 66);
        ACT(UNDO_REGISTER);
    }
    ~STORE() {
        ACT(UNDO_DELETE_RECORDS);
        fs::remove_all(root);
    }
    static bool ACT(int action, long long handle = 0) {
        int u = 0, r = 0;
        return UNDO_STORE_ACTION(action, handle, u, r);
    }
    double RECORD_BYTES() const { return static_cast<double>(fs::file_size(root / "UndoRecords" / "66.1.und")); }
};

void BM_RecordOneState(benchmark::State& state) {
    STORE store;
    const double first = store.RECORD_BYTES();
    for (auto _ : state) {
        SPECDATA.Y[0][0] += 1.0f;
        STORE::ACT(UNDO_RECORD);
    }
    state.counters["state_MB"] = first / 1e6;
    state.counters["bytes_per_point"] = first / POINTS;
    state.counters["record_MB"] = store.RECORD_BYTES() / 1e6;
}
BENCHMARK(BM_RecordOneState)->Unit(benchmark::kMillisecond)->Iterations(6);

// An edit after an undo cuts the redo states: the states before it are written again.
void BM_RecordAfterUndo(benchmark::State& state) {
    STORE store;
    for (int k = 0; k < 3; ++k) STORE::ACT(UNDO_RECORD);   // four states
    for (auto _ : state) {
        state.PauseTiming();
        STORE::ACT(UNDO_BACK);
        state.ResumeTiming();
        STORE::ACT(UNDO_RECORD);
    }
    state.counters["record_MB"] = store.RECORD_BYTES() / 1e6;
}
BENCHMARK(BM_RecordAfterUndo)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_UndoOneState(benchmark::State& state) {
    STORE store;
    for (int k = 0; k < 3; ++k) STORE::ACT(UNDO_RECORD);
    bool back = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(STORE::ACT(back ? UNDO_BACK : UNDO_FORWARD));
        back = !back;
    }
    state.counters["record_MB"] = store.RECORD_BYTES() / 1e6;
}
BENCHMARK(BM_UndoOneState)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
