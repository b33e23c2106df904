// The Windows build's half of the Raman library benchmark: runs one job of the native
// benchmark (raman_library_bench --win=...) under Wine and adds its own peak memory, so
// that both builds are measured on the same library at about the same time.
//   raman_library_bench.exe --job compile|search|peers|repeat|exam|bareread|stages|floor <program folder>
#include "raman-search/RamanLibraryBenchJobs.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], "--job") != 0) {
        std::fprintf(stderr, "usage: raman_library_bench.exe --job <job> <program folder>\n");
        return 2;
    }
    const int rc = RUN_BENCH_JOB(argv[2], argv[3]);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
        std::printf("peak_mb=%.1f\n", static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0));
    std::fflush(stdout);
    return rc;
}
