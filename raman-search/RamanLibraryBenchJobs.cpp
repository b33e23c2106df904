#include "raman-search/RamanLibraryBenchJobs.h"

#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
#include "raman-search/RamanSelfSearch.h"
#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

double SECONDS_SINCE(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Results go here so that the work that makes them is not left out by the compiler.
volatile double SINK = 0.0;

void SET_PROGRAM(const std::string& program) {
    PROGRAM_FOLDER = program + LIB_PATH_SEP;
    CREATE_SEARCH_LIB(LIB_SET_PATHS);
}

// The query: 1,000 points of a library-like spectrum from 400 to 1,400 cm-1.
void QUERY(std::vector<float>& qx, std::vector<float>& qy) {
    std::mt19937 rng(777);
    const REFERENCE_SPECTRUM ref = READ_REFERENCE_TEXT(BENCH_REFERENCE_TEXT(rng, 1));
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
    SINK = sum;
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
        SINK = out[rows / 2];
        times.push_back(SECONDS_SINCE(t0));
    }
    return MEDIAN(times);
}

// Every reference file of the library folder read whole, one after the other, by one
// thread: what reading the compilation's input costs at the least.
double BARE_READ(std::size_t& files) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<FOLDER_ENTRY> entries;
    LIST_FOLDER(RAMAN_LIB_FOLDER, entries);
    std::vector<char> buf(std::size_t{1} << 20);
    std::size_t bytes = 0;
    files = 0;
    for (const FOLDER_ENTRY& e : entries) {
        if (e.folder || e.name.compare(0, 11, "RamanSearch") == 0) continue;
        std::FILE* f = OPEN_FILE(RAMAN_LIB_FOLDER + e.name, "rb");
        if (!f) continue;
        for (std::size_t got; (got = std::fread(buf.data(), 1, buf.size(), f)) > 0;) bytes += got;
        std::fclose(f);
        ++files;
    }
    SINK = static_cast<double>(bytes);
    return SECONDS_SINCE(t0);
}

// The stages of the compilation's input and of the first search's, each timed alone:
// listing the library folder; reading every reference file whole as the compilation
// reads them, on one thread and on two, three and four; reading the fast and the slow
// file in blocks of 4 MB.
void STAGES() {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<FOLDER_ENTRY> entries;
    LIST_FOLDER(RAMAN_LIB_FOLDER, entries);
    const double list = SECONDS_SINCE(t0);
    std::vector<std::string> paths;
    for (const FOLDER_ENTRY& e : entries)
        if (!e.folder && e.name.compare(0, 11, "RamanSearch") != 0) paths.push_back(RAMAN_LIB_FOLDER + e.name);
    std::atomic<std::size_t> bytes{0};
    auto read_some = [&](std::size_t from, std::size_t step) {   // as the compilation reads them
        std::vector<char> buf;
        std::size_t local = 0;
        for (std::size_t k = from; k < paths.size(); k += step) local += READ_WHOLE_FILE(paths[k], buf).value_or(0);
        bytes += local;
    };
    t0 = std::chrono::steady_clock::now();
    read_some(0, 1);
    const double read1 = SECONDS_SINCE(t0);
    double read_on[3] = {0.0, 0.0, 0.0};   // on 2, 3 and 4 threads
    for (std::size_t n = 2; n <= 4; ++n) {
        t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> others;
        for (std::size_t t = 1; t < n; ++t) others.emplace_back(read_some, t, n);
        read_some(0, n);
        for (std::thread& t : others) t.join();
        read_on[n - 2] = SECONDS_SINCE(t0);
    }
    double block_reads[2] = {0.0, 0.0};
    for (int f = 0; f < 2; ++f) {
        t0 = std::chrono::steady_clock::now();
        std::FILE* file = OPEN_FILE(RAMAN_LIB_FOLDER + (f == 0 ? FAST_FILE_NAME : SLOW_FILE_NAME), "rb");
        if (!file) continue;
        std::vector<char> buf(std::size_t{4} << 20);
        for (std::size_t got; (got = std::fread(buf.data(), 1, buf.size(), file)) > 0;) bytes += got;
        std::fclose(file);
        block_reads[f] = SECONDS_SINCE(t0);
    }
    SINK = static_cast<double>(bytes.load());
    std::printf("list=%.6f read1=%.6f read2=%.6f read3=%.6f read4=%.6f fastread=%.6f slowread=%.6f files=%lu\n", list,
                read1, read_on[0], read_on[1], read_on[2], block_reads[0], block_reads[1], static_cast<unsigned long>(paths.size()));
}

// ---- the floor of the exam -------------------------------------------------------------------

// The exam's pairs on the whole-number grid, eight entries side by side per grid point.
struct FLOOR_LIBRARY {
    int n = 0;
    std::vector<int> start, count;
    struct GROUP { int START = 0, END = 0; std::size_t OFFSET = 0; };
    std::vector<GROUP> groups;
    std::vector<float> data;
};

FLOOR_LIBRARY FLOOR_OF(const std::vector<EXAM_ENTRY>& entries) {
    FLOOR_LIBRARY L;
    L.n = static_cast<int>(entries.size());
    for (const EXAM_ENTRY& e : entries) {
        L.start.push_back(e.X.empty() ? 0 : static_cast<int>(e.X[0]));
        L.count.push_back(static_cast<int>(e.X.size()));
    }
    for (std::size_t g0 = 0; g0 < entries.size(); g0 += 8) {
        FLOOR_LIBRARY::GROUP g;
        g.START = L.start[g0];
        g.END = g.START;
        for (std::size_t k = g0; k < std::min(entries.size(), g0 + 8); ++k) {
            g.START = std::min(g.START, L.start[k]);
            g.END = std::max(g.END, L.start[k] + L.count[k]);
        }
        g.OFFSET = L.data.size();
        L.data.resize(L.data.size() + static_cast<std::size_t>(g.END - g.START) * 8, 0.0f);
        for (std::size_t k = g0; k < std::min(entries.size(), g0 + 8); ++k)
            for (int t = 0; t < L.count[k]; ++t)
                L.data[g.OFFSET + static_cast<std::size_t>(L.start[k] - g.START + t) * 8 + (k - g0)] = entries[k].Y[static_cast<std::size_t>(t)];
        L.groups.push_back(g);
    }
    return L;
}

#if defined(__x86_64__)
// Subjects first..first+BLOCK against every entry with fused multiply-adds, eight
// subjects at a time, over runs of groups that stay in cache while every eight pass over
// them (as the exam does); the scores go to rows (BLOCK x n).
constexpr int FLOOR_BLOCK = 64;
__attribute__((target("avx2,fma"))) void FLOOR_BLOCK_SCORES(const FLOOR_LIBRARY& L, int first, std::vector<float>& dense,
                                                            std::vector<float>& rows) {
    const int last = std::min(L.n, first + FLOOR_BLOCK);
    struct TILE { int first, last, lo, hi; std::size_t width, at; };
    std::vector<TILE> tiles;
    dense.clear();
    for (int t0 = first; t0 < last; t0 += 8) {
        TILE T{t0, std::min(last, t0 + 8), L.start[static_cast<std::size_t>(t0)], L.start[static_cast<std::size_t>(t0)], 0, dense.size()};
        for (int s = T.first; s < T.last; ++s) {
            T.lo = std::min(T.lo, L.start[static_cast<std::size_t>(s)]);
            T.hi = std::max(T.hi, L.start[static_cast<std::size_t>(s)] + L.count[static_cast<std::size_t>(s)]);
        }
        T.width = static_cast<std::size_t>(T.hi - T.lo);
        dense.resize(dense.size() + 8 * T.width, 0.0f);
        for (int s = T.first; s < T.last; ++s) {
            const auto S = static_cast<std::size_t>(s);
            const FLOOR_LIBRARY::GROUP& g = L.groups[S / 8];
            for (int t = 0; t < L.count[S]; ++t)
                dense[T.at + static_cast<std::size_t>(s - T.first) * T.width + static_cast<std::size_t>(L.start[S] - T.lo + t)] =
                    L.data[g.OFFSET + static_cast<std::size_t>(L.start[S] - g.START + t) * 8 + S % 8];
        }
        tiles.push_back(T);
    }
    rows.resize(static_cast<std::size_t>(FLOOR_BLOCK) * static_cast<std::size_t>(L.n));
    constexpr std::size_t RUN_BYTES = 256 * 1024;
    for (std::size_t g0 = 0; g0 < L.groups.size();) {
        std::size_t g1 = g0, bytes = 0;
        while (g1 < L.groups.size() && (g1 == g0 || bytes < RUN_BYTES)) {
            bytes += static_cast<std::size_t>(L.groups[g1].END - L.groups[g1].START) * 8 * sizeof(float);
            ++g1;
        }
        for (const TILE& T : tiles) {
            for (std::size_t gi = g0; gi < g1; ++gi) {
                const FLOOR_LIBRARY::GROUP& g = L.groups[gi];
                const int a = std::max(T.lo, g.START), b = std::min(T.hi, g.END);
                __m256 acc[8];
                for (__m256& v : acc) v = _mm256_setzero_ps();
                const float* col = L.data.data() + g.OFFSET + static_cast<std::size_t>(std::max(a - g.START, 0)) * 8;
                const float* d = dense.data() + T.at + static_cast<std::size_t>(std::max(a - T.lo, 0));
                for (int t = a; t < b; ++t, col += 8, ++d) {
                    const __m256 c = _mm256_loadu_ps(col);
                    for (std::size_t i = 0; i < 8; ++i) acc[i] = _mm256_fmadd_ps(_mm256_broadcast_ss(d + i * T.width), c, acc[i]);
                }
                const std::size_t lanes = std::min<std::size_t>(8, static_cast<std::size_t>(L.n) - gi * 8);
                for (int i = 0; i < T.last - T.first; ++i) {
                    float lane[8];
                    _mm256_storeu_ps(lane, acc[i]);
                    std::copy(lane, lane + lanes, rows.data() + static_cast<std::size_t>(T.first - first + i) * static_cast<std::size_t>(L.n) + gi * 8);
                }
            }
        }
        g0 = g1;
    }
}
#endif

// Seconds to score every pair on as many threads as the machine has cores; 0 without
// AVX2 and FMA.
double EXAM_FLOOR() {
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return 0.0;
    const FLOOR_LIBRARY L = FLOOR_OF(READ_EXAM_FILE_ENTRIES(RAMAN_LIB_FOLDER + SLOW_FILE_NAME));
    if (L.n < 2) return 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    std::atomic<int> next{0};
    std::atomic<double> sum{0.0};
    auto run = [&] {
        std::vector<float> dense, rows;
        double local = 0.0;
        for (int first = next.fetch_add(FLOOR_BLOCK); first < L.n; first = next.fetch_add(FLOOR_BLOCK)) {
            FLOOR_BLOCK_SCORES(L, first, dense, rows);
            local += static_cast<double>(rows[static_cast<std::size_t>(first % L.n)]);
        }
        double old = sum.load();
        while (!sum.compare_exchange_weak(old, old + local)) {
        }
    };
    std::vector<std::thread> threads;
    for (unsigned k = 1; k < std::max(1u, std::thread::hardware_concurrency()); ++k) threads.emplace_back(run);
    run();
    for (std::thread& t : threads) t.join();
    SINK = sum.load();
    return SECONDS_SINCE(t0);
#else
    return 0.0;
#endif
}

}  // namespace

std::string BENCH_REFERENCE_TEXT(std::mt19937& rng, int entry) {
    std::uniform_real_distribution<float> first(100.0f, 160.0f), last(1900.0f, 2000.0f), jitter(-0.05f, 0.05f);
    std::uniform_real_distribution<float> pos(150.0f, 1950.0f), wid(2.0f, 30.0f), amp(50.0f, 2000.0f), noise(-3.0f, 3.0f);
    std::uniform_int_distribution<int> bands(3, 8);
    const int nb = bands(rng);
    std::vector<float> c, w, a;
    for (int k = 0; k < nb; ++k) { c.push_back(pos(rng)); w.push_back(wid(rng)); a.push_back(amp(rng)); }
    const float x0 = first(rng), x1 = last(rng), slope = 0.02f * static_cast<float>(entry % 5);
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

int RUN_BENCH_JOB(const std::string& job, const std::string& program) {
    SET_PROGRAM(program);
    if (job == "compile") {
        const auto t0 = std::chrono::steady_clock::now();
        CREATE_SEARCH_LIB(LIB_COMPILE);
        const double seconds = SECONDS_SINCE(t0);
        std::printf("seconds=%.6f ok=%d\n", seconds, IS_FILE(RAMAN_LIB_FOLDER + SLOW_FILE_NAME) ? 1 : 0);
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
    } else if (job == "bareread") {
        std::size_t files = 0;
        const double seconds = BARE_READ(files);
        std::printf("seconds=%.6f files=%lu\n", seconds, static_cast<unsigned long>(files));
    } else if (job == "stages") {
        STAGES();
    } else if (job == "floor") {
        std::printf("seconds=%.6f\n", EXAM_FLOOR());
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
