// Benchmark of the Raman library at 500, 1,000, 5,000 and 20,000 entries (outside the
// test suite). Synthetic reference spectra like the examples (a few bands on a sloping,
// noisy background, 100 to 2,000 cm-1 in steps of about 1 cm-1) are written to a scratch
// folder; each job then runs in a child process of its own, so that its peak memory
// (ru_maxrss of that child) is its own: the compilation, the searches (the first one and
// repeat ones), their peers (the bare parse of the bytes the first search reads, and a
// prepared float32 matrix-vector product over the same fast records) and the
// consistency exam. The machine's load is printed with the figures; it exits with 1 when
// a job failed.
//   raman_library_bench [--sizes=500,1000,5000,20000] [--keep] [Google Benchmark options]
//   raman_library_bench --job compile|search|peers|repeat|exam <program folder>   (one job, as the children run)
#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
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

double SECONDS_SINCE(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ---- the synthetic library ------------------------------------------------------------------

std::string REFERENCE_TEXT(std::mt19937& rng, int entry) {
    std::uniform_real_distribution<float> first(100.0f, 160.0f), last(1900.0f, 2000.0f), jitter(-0.05f, 0.05f);
    std::uniform_real_distribution<float> pos(150.0f, 1950.0f), wid(2.0f, 30.0f), amp(50.0f, 2000.0f), noise(-3.0f, 3.0f);
    std::uniform_int_distribution<int> bands(3, 8);
    const int nb = bands(rng);
    std::vector<float> c, w, a;
    for (int k = 0; k < nb; ++k) { c.push_back(pos(rng)); w.push_back(wid(rng)); a.push_back(amp(rng)); }
    const float x0 = first(rng), x1 = last(rng), slope = 0.02f * (entry % 5);
    std::string s = "##NAMES=Mineral" + std::to_string(entry % 997) + "\r\n##ZIRVOID=Z0" + std::to_string(entry) +
                    "\r\n##LOCALITY=Synthetic\r\n##CHEMISTRY=CaCO3\r\n";
    char line[64];
    for (float x = x0; x < x1; x += 1.0f + jitter(rng)) {
        float y = 20.0f + slope * x + noise(rng);
        for (int k = 0; k < nb; ++k) {
            const float d = (x - c[static_cast<std::size_t>(k)]) / w[static_cast<std::size_t>(k)];
            y += a[static_cast<std::size_t>(k)] * (k % 2 ? std::exp(-0.5f * d * d) : 1.0f / (1.0f + d * d));
        }
        const int n = std::snprintf(line, sizeof line, "%.2f, %.3f\r\n", static_cast<double>(x), static_cast<double>(y));
        s.append(line, static_cast<std::size_t>(n));
    }
    return s;
}

void MAKE_LIBRARY(const fs::path& program, int entries) {
    fs::create_directories(program / "SearchRecords" / "RamanLib");
    std::mt19937 rng(12345u + static_cast<unsigned>(entries));
    for (int e = 0; e < entries; ++e) {
        char name[64];
        std::snprintf(name, sizeof name, "Mineral%d__Z0%05d_785.txt", e % 997, e);
        WRITE_FILE_BYTES((program / "SearchRecords" / "RamanLib" / name).string(), REFERENCE_TEXT(rng, e));
    }
}

// ---- jobs in child processes ----------------------------------------------------------------

void SET_PROGRAM(const std::string& program) {
    PROGRAM_FOLDER = program + LIB_PATH_SEP;
    CREATE_SEARCH_LIB(LIB_SET_PATHS);
}

// The query: 1,000 points of a library-like spectrum from 400 to 1,400 cm-1.
void QUERY(std::vector<float>& qx, std::vector<float>& qy) {
    std::mt19937 rng(777);
    const REFERENCE_SPECTRUM ref = READ_REFERENCE_TEXT(REFERENCE_TEXT(rng, 1));
    for (std::size_t i = 0; i < ref.X.size(); ++i)
        if (ref.X[i] >= 400.0f && ref.X[i] < 1400.0f) { qx.push_back(ref.X[i]); qy.push_back(ref.Y[i]); }
}

double MEDIAN(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reads the fast and slow files and parses every number in them with from_chars: the
// least any reader of those bytes must do.
double BARE_PARSE() {
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (const char* f : {FAST_FILE_NAME, SLOW_FILE_NAME}) {
        const std::string bytes = READ_FILE_BYTES(RAMAN_LIB_FOLDER + f).value_or("");
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\r' || *p == '\n')) ++p;
            float v = 0.0f;
            auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc()) { sum += static_cast<double>(v); p = r.ptr; }
            else while (p < end && *p != ' ' && *p != '\n') ++p;
        }
    }
    benchmark::DoNotOptimize(sum);
    return SECONDS_SINCE(t0);
}

// The peer of a repeat search: the fast records as one prepared float32 matrix on the
// query's grid (zeros where a record has no point), times the query vector.
double MATRIX_VECTOR_PRODUCT(const std::vector<float>& qx, const std::vector<float>& qy) {
    INT_TABLE grid;
    int ng = GRID_CAPACITY(qx.front(), qx.back(), 1.0f);
    FILL_INT_DATA(qx.data(), qy.data(), static_cast<int>(qx.size()), grid, ng, 2.0f);
    NORMALIZE_INT_DATA(grid, ng);
    const LIB_LINES L = READ_LIBRARY_LINES(READ_FILE_BYTES(RAMAN_LIB_FOLDER + FAST_FILE_NAME).value_or(""));
    const std::size_t rows = L.HEADER_LINE.size(), cols = static_cast<std::size_t>(ng);
    std::vector<float> A(rows * cols, 0.0f), out(rows, 0.0f);
    const float g0 = grid.X[0];
    std::size_t r = 0;
    for (std::size_t i = 0; i < L.size(); ++i) {
        if (L.KIND[i] == LIB_LINE_HEADER && i > 0) ++r;
        if (L.KIND[i] != LIB_LINE_PAIR || r >= rows) continue;
        const float t = (L.X[i] - g0) / 2.0f;
        if (t >= 0.0f && t < static_cast<float>(cols)) A[r * cols + static_cast<std::size_t>(t)] = L.Y[i];
    }
    std::vector<double> times;
    for (int rep = 0; rep < 21; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < rows; ++k) {
            const float* a = A.data() + k * cols;
            float s = 0.0f;
            for (std::size_t j = 0; j < cols; ++j) s += a[j] * grid.Y[j];
            out[k] = s;
        }
        benchmark::DoNotOptimize(out.data());
        times.push_back(SECONDS_SINCE(t0));
    }
    return MEDIAN(times);
}

int RUN_JOB(const std::string& job, const std::string& program) {
    SET_PROGRAM(program);
    if (job == "compile") {
        const auto t0 = std::chrono::steady_clock::now();
        CREATE_SEARCH_LIB(LIB_COMPILE);
        const double seconds = SECONDS_SINCE(t0);
        std::printf("seconds=%.6f ok=%d\n", seconds, FILE_EXISTS(RAMAN_LIB_FOLDER + SLOW_FILE_NAME) ? 1 : 0);
    } else if (job == "search") {   // the first search and repeat ones: its peak memory is theirs alone
        std::vector<float> qx, qy;
        QUERY(qx, qy);
        const int n = static_cast<int>(qx.size());
        LOAD_LIBRARY_NAMES(RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME);
        auto t0 = std::chrono::steady_clock::now();
        const bool searched = SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, qx.data(), qy.data(), n, 1, n);
        const double first = SECONDS_SINCE(t0);
        std::vector<double> repeat;
        for (int k = 0; k < 21; ++k) {
            t0 = std::chrono::steady_clock::now();
            SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, qx.data(), qy.data(), n, 1, n);
            repeat.push_back(SECONDS_SINCE(t0));
        }
        std::printf("first=%.6f repeat=%.6f ok=%d\n", first, MEDIAN(repeat), searched ? 1 : 0);
    } else if (job == "peers") {   // what any reader of the same bytes must at least do
        std::vector<float> qx, qy;
        QUERY(qx, qy);
        const double bare = BARE_PARSE();
        const double product = MATRIX_VECTOR_PRODUCT(qx, qy);
        std::printf("bare=%.6f product=%.6f\n", bare, product);
    } else if (job == "repeat") {   // repeat searches only, for a profiler
        std::vector<float> qx, qy;
        QUERY(qx, qy);
        const int n = static_cast<int>(qx.size());
        LOAD_LIBRARY_NAMES(RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME);
        SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, qx.data(), qy.data(), n, 1, n);
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 1500; ++k) SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, qx.data(), qy.data(), n, 1, n);
        std::printf("repeat=%.6f\n", SECONDS_SINCE(t0) / 1500.0);
    } else if (job == "exam") {
        const auto t0 = std::chrono::steady_clock::now();
        CREATE_SEARCH_LIB(LIB_CONSISTENCY);
        std::printf("seconds=%.6f\n", SECONDS_SINCE(t0));
    } else {
        return 2;
    }
    return 0;
}

// Runs a job in a fresh copy of this program; its figures and its peak memory in MB.
std::map<std::string, double> CHILD_JOB(const std::string& job, const std::string& program) {
    std::map<std::string, double> figures;
    int fd[2];
    if (pipe(fd) != 0) return figures;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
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
    figures["peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;   // kilobytes on Linux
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
    std::map<std::string, double> compile, search, peers, exam;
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
        r.load_before = LOAD_NOW();
        r.compile = CHILD_JOB("compile", program.string());
        r.search = CHILD_JOB("search", program.string());
        r.peers = CHILD_JOB("peers", program.string());
        r.exam = CHILD_JOB("exam", program.string());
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
        std::printf("; repeat / (1.5 x product) %.2f; first / (1.5 x bare parse) %.2f\n",
                    s["repeat"] / (1.5 * p["product"]), s["first"] / (1.5 * p["bare"]));
    }
    std::printf("\n");
    return all_ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--job") == 0) return RUN_JOB(argv[2], argv[3]);
    std::vector<int> sizes = {500, 1000, 5000, 20000};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0) {
            KEEP = true;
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
