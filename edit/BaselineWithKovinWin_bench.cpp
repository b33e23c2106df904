// Background removal of the calcite example through the real driver, as the Remove
// Background command runs it: min, median and max wall time of 10 runs, on a quiet
// machine and with every core kept busy by spinning threads (--busy); --runs=N for
// another number of runs. Run by hand under Wine from the build's bin folder; the test
// Benchmark.kovin_bench runs it once, briefly, and asks only that every run succeeds.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "edit/BaselineWithKovinWin.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataManagerWin.h"

namespace fs = std::filesystem;

namespace {
std::string FOLDER_OF_EXE() {
    char p[MAX_PATH] = "";
    const DWORD n = GetModuleFileNameA(nullptr, p, MAX_PATH);
    const std::string s(p, n);
    return s.substr(0, s.find_last_of('\\') + 1);
}
std::vector<std::string> TOLD;
int NOTE(const std::string& text, const std::string&, unsigned) {
    TOLD.push_back(text);
    return IDOK;
}
}  // namespace

// A window program like Veldrimax.exe, so that the driver's interpreter gets the console
// (or none) that it gets there; the figures go to the standard output Wine hands it.
int main(int argc, char** argv) {
    bool busy = false;
    int RUNS = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0) busy = true;
        else if (std::strncmp(argv[i], "--runs=", 7) == 0) RUNS = std::max(1, std::atoi(argv[i] + 7));
    }
    char tmp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, tmp);
    const std::string folder = std::string(tmp) + "vx_kovin_bench" + std::to_string(GetCurrentProcessId()) + "\\";
    fs::create_directories(folder + "KovinSoft");
    for (const char* f : {"kvshell.exe", "KVNDLL32.dll", "PeakProfile.txt"})
        fs::copy_file(FOLDER_OF_EXE() + f, folder + "KovinSoft\\" + f, fs::copy_options::overwrite_existing);
    PROGRAM_FOLDER = folder;
    CALLMESSAGEBOX_HOOK = NOTE;
    if (!START_APPLICATION(GetModuleHandleA(nullptr), SW_SHOWMINNOACTIVE)) return 1;
    std::string example = VX_SOURCE_DIR "/examples/calcite_raman.zirvo";
    std::replace(example.begin(), example.end(), '/', '\\');
    WORK_FILE = "Z:" + example;
    READ_SPECDATA_FILE(3);
    if (NUM_SPECTRA != 1) return 1;
    const std::vector<float> original = SPECDATA.Y[0];

    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    if (busy)
        for (unsigned k = 0; k < std::max(1u, std::thread::hardware_concurrency()); ++k)
            spinners.emplace_back([&stop] {
                volatile unsigned long long x = 0;
                while (!stop.load(std::memory_order_relaxed)) x = x + 1;
            });
    std::vector<double> seconds;
    bool failed = false;
    for (int r = 0; r < RUNS; ++r) {
        SPECDATA.Y[0] = original;
        const auto t0 = std::chrono::steady_clock::now();
        const KOVIN_RESULT result = PERFORM_KOVIN();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (result != KOVIN_RESULT::DONE) {
            std::printf("run %d failed: %s\n", r + 1, TOLD.empty() ? "" : TOLD.back().c_str());
            failed = true;
            break;
        }
    }
    stop = true;
    for (auto& t : spinners) t.join();
    std::sort(seconds.begin(), seconds.end());
    if (!seconds.empty()) {
        std::printf("background removal of calcite_raman (%d points), %s, %zu runs: min %.2f s, median %.2f s, "
                    "max %.2f s\n",
                    SPECDATA.NUMDATA[0], busy ? "every core busy" : "quiet", seconds.size(), seconds.front(),
                    0.5 * (seconds[(seconds.size() - 1) / 2] + seconds[seconds.size() / 2]), seconds.back());
        std::fflush(stdout);
    }
    DestroyWindow(WINDOW_HANDLES.HWND_MAIN);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return failed ? 1 : 0;
}
