// Benchmark of the Raman library at 500, 1,000, 5,000 and 20,000 entries (outside the
// test suite). Synthetic reference spectra like the examples (a few bands on a sloping,
// noisy background, 100 to 2,000 cm-1 in steps of about 1 cm-1) are written to a scratch
// folder; each job then runs in a child process of its own, so that its peak memory
// (ru_maxrss of that child) is its own: the compilation, the searches (the first one and
// repeat ones), their peers (the bare parse of the bytes the first search reads, and a
// prepared float32 matrix-vector product over the same fast records), the consistency
// exam and its floor (the same pairs scored by a plain multiply-add loop on all cores).
// With --win=<raman_library_bench.exe of the Windows build> each job also runs in that
// program under Wine, right after the native one, with a single-threaded read of the
// reference files as the compilation's peer there; both builds' figures are printed side
// by side with their ratio. The machine's load is printed with the figures; it exits
// with 1 when a job failed.
//   raman_library_bench [--sizes=500,1000,5000,20000] [--keep] [--win=EXE] [Google Benchmark options]
//   raman_library_bench --job compile|search|peers|repeat|exam|bareread|stages|floor <program folder>   (one job, as the children run)
// Wine runs in the prefix named by WINEPREFIX, else in build/wineprefix of the sources.
#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
#include "raman-search/RamanLibraryBenchJobs.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- the synthetic library ------------------------------------------------------------------

void MAKE_LIBRARY(const fs::path& program, int entries) {
    fs::create_directories(program / "SearchRecords" / "RamanLib");
    std::mt19937 rng(12345u + static_cast<unsigned>(entries));
    for (int e = 0; e < entries; ++e) {
        char name[64];
        std::snprintf(name, sizeof name, "Mineral%d__Z0%05d_785.txt", e % 997, e);
        WRITE_FILE_BYTES((program / "SearchRecords" / "RamanLib" / name).string(), BENCH_REFERENCE_TEXT(rng, e));
    }
}

// ---- jobs in child processes ----------------------------------------------------------------

std::string WIN_BENCH;   // --win: the Windows build's job program, run under Wine

// Wine's settings for the child, unless the caller gave its own prefix.
void SET_WINE_ENVIRONMENT() {
    if (!std::getenv("WINEPREFIX")) setenv("WINEPREFIX", VX_SOURCE_DIR "/build/wineprefix", 1);
    setenv("WINEARCH", "win64", 1);
    if (!std::getenv("WINEDEBUG")) setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
}

// The Windows name of a Unix path, as Wine maps the root to Z:.
std::string WINE_NAME(const std::string& path) {
    std::string name = "Z:" + path;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// Runs a job in a fresh copy of this program (or, windows, in the Windows build's under
// Wine); its figures and its peak memory in MB (the Windows program tells its own).
std::map<std::string, double> CHILD_JOB(const std::string& job, const std::string& program, bool windows = false) {
    std::map<std::string, double> figures;
    int fd[2];
    if (pipe(fd) != 0) return figures;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        if (windows) {
            SET_WINE_ENVIRONMENT();
            const std::string folder = WINE_NAME(program);
            execl("/usr/bin/wine", "wine", WIN_BENCH.c_str(), "--job", job.c_str(), folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        execl("/proc/self/exe", "raman_library_bench", "--job", job.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fd[1]);
    std::string out;
    char buf[512];
    for (ssize_t got; (got = read(fd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(got));
    close(fd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    std::istringstream in(out);
    std::string item;
    while (in >> item) {
        const auto eq = item.find('=');
        if (eq != std::string::npos) figures[item.substr(0, eq)] = std::stod(item.substr(eq + 1));
    }
    if (!windows) figures["peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;   // kilobytes on Linux
    figures["exit"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return figures;
}

// The machine's load over the last minute (the figures mean little on a busy machine).
double LOAD_NOW() {
    double load[1] = {-1.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

struct SIZE_RESULT {
    int entries = 0;
    double load_before = 0.0, load_after = 0.0;
    std::map<std::string, double> compile, search, peers, exam, floor;
    bool windows = false;   // the Windows build's figures too
    std::map<std::string, double> win_compile, win_search, win_exam, win_read;
};
std::vector<SIZE_RESULT>* RESULTS = nullptr;   // owned by main: nothing is left to static destruction
fs::path SCRATCH;
bool KEEP = false;   // --keep: the libraries stay in the scratch folder, for a profiler

void BM_Library(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const fs::path program = SCRATCH / std::to_string(entries);
    MAKE_LIBRARY(program, entries);
    SIZE_RESULT r;
    r.entries = entries;
    for (auto _ : state) {
        // each job natively, then in the Windows build: the two see about the same load
        r.windows = !WIN_BENCH.empty();
        r.load_before = LOAD_NOW();
        r.compile = CHILD_JOB("compile", program.string());
        if (r.windows) r.win_compile = CHILD_JOB("compile", program.string(), true);
        if (r.windows) r.win_read = CHILD_JOB("bareread", program.string(), true);
        r.search = CHILD_JOB("search", program.string());
        if (r.windows) r.win_search = CHILD_JOB("search", program.string(), true);
        r.peers = CHILD_JOB("peers", program.string());
        r.exam = CHILD_JOB("exam", program.string());
        if (r.windows) r.win_exam = CHILD_JOB("exam", program.string(), true);
        r.floor = CHILD_JOB("floor", program.string());
        r.load_after = LOAD_NOW();
        state.SetIterationTime(r.compile["seconds"] + r.exam["seconds"]);
    }
    state.counters["compile_s"] = r.compile["seconds"];
    state.counters["compile_MB"] = r.compile["peak_mb"];
    state.counters["first_s"] = r.search["first"];
    state.counters["search_MB"] = r.search["peak_mb"];
    state.counters["repeat_ms"] = 1000.0 * r.search["repeat"];
    state.counters["exam_s"] = r.exam["seconds"];
    state.counters["exam_MB"] = r.exam["peak_mb"];
    if (r.windows) {
        state.counters["win_compile_s"] = r.win_compile["seconds"];
        state.counters["win_first_s"] = r.win_search["first"];
        state.counters["win_exam_s"] = r.win_exam["seconds"];
    }
    RESULTS->push_back(r);
    if (!KEEP) fs::remove_all(program);
}

// True when every job of every size ran to its end.
bool PRINT_SUMMARY(const std::vector<SIZE_RESULT>& results) {
    bool all_ok = true;
    std::printf("\n%8s | %9s %8s | %9s %9s %8s | %8s %8s | %9s %9s | %8s %8s\n", "entries", "compile s", "peak MB",
                "first ms", "repeat ms", "peak MB", "bare ms", "ratio", "product", "ratio", "exam s", "peak MB");
    for (const SIZE_RESULT& r : results) {
        auto c = r.compile, s = r.search, p = r.peers, e = r.exam;
        const bool ok = c["ok"] == 1.0 && s["ok"] == 1.0 && c["exit"] == 0.0 && s["exit"] == 0.0 && p["exit"] == 0.0 &&
                        e["exit"] == 0.0;
        all_ok = all_ok && ok;
        std::printf("%8d | %9.2f %8.1f | %9.1f %9.3f %8.1f | %8.1f %8.2f | %9.3f %9.2f | %8.2f %8.1f%s\n", r.entries,
                    c["seconds"], c["peak_mb"], 1000.0 * s["first"], 1000.0 * s["repeat"], s["peak_mb"], 1000.0 * p["bare"],
                    s["first"] / p["bare"], 1000.0 * p["product"], s["repeat"] / p["product"], e["seconds"], e["peak_mb"],
                    ok ? "" : "  (a job failed)");
    }
    std::printf("\nload (1 minute average, %u cores):", std::thread::hardware_concurrency());
    for (const SIZE_RESULT& r : results) std::printf("  %d entries %.2f before, %.2f after", r.entries, r.load_before, r.load_after);
    std::printf("\n");
    std::printf("\nexam floor (the exam's pairs by a multiply-add loop on all cores):");
    for (const SIZE_RESULT& r : results) {
        auto f = r.floor, e = r.exam;
        if (f["seconds"] > 0.0) std::printf("  %d entries %.3f s, exam / floor %.2f", r.entries, f["seconds"], e["seconds"] / f["seconds"]);
        else std::printf("  %d entries (no AVX2 and FMA here)", r.entries);
    }
    std::printf("\n");
    if (!results.empty() && results.front().windows) {
        std::printf("\nWindows build under Wine beside the native build (each job natively, then under Wine):\n");
        std::printf("%8s | %24s | %24s | %24s | %24s | %9s\n", "entries", "compile s: native  Win  x", "first ms: native  Win  x",
                    "repeat ms: native Win  x", "exam s: native  Win  x", "read s");
        for (const SIZE_RESULT& r : results) {
            auto c = r.compile, s = r.search, e = r.exam, wc = r.win_compile, ws = r.win_search, we = r.win_exam, wr = r.win_read;
            const bool ok = wc["ok"] == 1.0 && ws["ok"] == 1.0 && wc["exit"] == 0.0 && ws["exit"] == 0.0 && we["exit"] == 0.0 &&
                            wr["exit"] == 0.0 && we.count("seconds") && wr.count("seconds");
            all_ok = all_ok && ok;
            std::printf("%8d | %7.2f %7.2f %7.2f  | %7.1f %7.1f %7.2f  | %7.3f %7.3f %7.2f  | %7.2f %7.2f %7.2f  | %9.2f%s\n",
                        r.entries, c["seconds"], wc["seconds"], wc["seconds"] / c["seconds"], 1000.0 * s["first"],
                        1000.0 * ws["first"], ws["first"] / s["first"], 1000.0 * s["repeat"], 1000.0 * ws["repeat"],
                        ws["repeat"] / s["repeat"], e["seconds"], we["seconds"], we["seconds"] / e["seconds"], wr["seconds"],
                        ok ? "" : "  (a Windows job failed)");
        }
        std::printf("peak MB under Wine (compile, search, exam):");
        for (const SIZE_RESULT& r : results) {
            auto wc = r.win_compile, ws = r.win_search, we = r.win_exam;
            std::printf("  %d entries %.1f, %.1f, %.1f", r.entries, wc["peak_mb"], ws["peak_mb"], we["peak_mb"]);
        }
        std::printf("\n");
    }
    std::printf("\nratios to the goals (<= 1 meets the goal):\n");
    for (const SIZE_RESULT& r : results) {
        auto c = r.compile, s = r.search, p = r.peers, e = r.exam;
        std::printf("%8d: compile peak / 64 MB %.2f", r.entries, c["peak_mb"] / 64.0);
        if (r.entries == 5000)
            std::printf("; compile / 9 s %.2f; exam / 5 s %.2f; exam peak / 150 MB %.2f; repeat / 3 ms %.2f",
                        c["seconds"] / 9.0, e["seconds"] / 5.0, e["peak_mb"] / 150.0, s["repeat"] / 0.003);
        if (r.entries == 20000)
            std::printf("; compile / 4 s %.2f; first search peak / 150 MB %.2f; exam / 6 s %.2f", c["seconds"] / 4.0,
                        s["peak_mb"] / 150.0, e["seconds"] / 6.0);
        std::printf("; repeat / (1.5 x product) %.2f; first / (1.5 x bare parse) %.2f",
                    s["repeat"] / (1.5 * p["product"]), s["first"] / (1.5 * p["bare"]));
        if (auto f = r.floor; f["seconds"] > 0.0) std::printf("; exam / (1.6 x floor) %.2f", e["seconds"] / (1.6 * f["seconds"]));
        if (r.windows) {
            auto wc = r.win_compile, ws = r.win_search, we = r.win_exam, wr = r.win_read;
            std::printf("; Windows exam / (1.25 x native) %.2f; Windows first search / (1.5 x native) %.2f; "
                        "Windows compile / (1.5 x its single-threaded read) %.2f",
                        we["seconds"] / (1.25 * e["seconds"]), ws["first"] / (1.5 * s["first"]), wc["seconds"] / (1.5 * wr["seconds"]));
        }
        std::printf("\n");
    }
    std::printf("\n");
    return all_ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--job") == 0) return RUN_BENCH_JOB(argv[2], argv[3]);
    std::vector<int> sizes = {500, 1000, 5000, 20000};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0) {
            KEEP = true;
        } else if (std::strncmp(argv[i], "--win=", 6) == 0) {
            WIN_BENCH = fs::absolute(argv[i] + 6).string();
            if (!fs::is_regular_file(WIN_BENCH)) {
                std::fprintf(stderr, "raman_library_bench: the Windows program %s is not there\n", WIN_BENCH.c_str());
                return 2;
            }
        } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes.clear();
            std::istringstream in(argv[i] + 8);
            for (std::string v; std::getline(in, v, ',');) sizes.push_back(std::stoi(v));
        } else {
            rest.push_back(argv[i]);
        }
    }
    SCRATCH = fs::temp_directory_path() / ("vx_raman_library_bench_" + std::to_string(getpid()));
    std::vector<SIZE_RESULT> results;
    RESULTS = &results;
    auto* bm = benchmark::RegisterBenchmark("RamanLibrary", BM_Library);
    for (int s : sizes) bm->Arg(s);
    bm->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool all_ok = PRINT_SUMMARY(results);
    std::error_code ec;
    if (KEEP) std::printf("libraries kept in %s\n", SCRATCH.string().c_str());
    else fs::remove_all(SCRATCH, ec);
    return all_ok ? 0 : 1;
}
