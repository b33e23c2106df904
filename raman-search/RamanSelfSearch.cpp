#include "raman-search/RamanSelfSearch.h"

#include "raman-search/CreateLibraryFile.h"
#include "shell/FilePaths.h"
#include "shell/LineBlocks.h"
#include "shell/Parallel.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t EXAM_LINE_WIDTH = 256;
constexpr std::size_t EXAM_NAME_WIDTH = 150;
constexpr int EXAM_TOP = 10;
constexpr float HIGH_MATCH = 90.0f;

std::string_view CLASS_OF(std::string_view line) { return LEFT_BLANKS_OFF(line).substr(0, 2); }

// The mineral part of a name field: the text before "Z0"; no mineral without "Z0".
bool MINERAL_OF(const std::string& name, std::string& mineral) {
    const std::size_t z = name.find("Z0");
    if (z == std::string::npos) return false;
    mineral = TRIM_RIGHT(std::string_view(name).substr(0, z));
    return true;
}


}  // namespace

std::string EXAM_SCORE_TEXT(float score) {
    if (!std::isfinite(score) || std::fabs(score) >= 1000.0f) return "***";
    const long v = std::lround(score);
    if (v < -99 || v > 999) return "***";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3ld", v);
    return buf;
}

namespace {

// The entries of the slow file in order, from a source of lines (next(line) -> bool):
// a "##" line, the name line, the points up to the closing "=="; a damaged entry ends
// at its first line that is no pair (a missing closing line: at the next "##").
template <class NEXT, class EMIT>
void PARSE_EXAM_ENTRIES(NEXT next, EMIT emit) {
    std::string_view line;
    bool have = next(line);
    EXAM_ENTRY e;
    while (have) {
        if (CLASS_OF(CUT_TO(line, EXAM_LINE_WIDTH)) != "##") {
            have = next(line);
            continue;
        }
        have = next(line);
        e.X.clear();
        e.Y.clear();
        e.NAME = PAD_FIELD(have ? CUT_TO(line, EXAM_LINE_WIDTH) : std::string_view(), EXAM_NAME_WIDTH);
        if (have) have = next(line);
        while (have) {
            const std::string_view l = CUT_TO(line, EXAM_LINE_WIDTH);
            const std::string_view cls = CLASS_OF(l);
            if (cls == "##") break;   // a missing closing line: the next entry starts here
            if (cls == "==") {
                have = next(line);
                break;
            }
            float xy[2];
            if (READ_FREE_FORM_REALS(l, xy, 2) != 2) {
                have = next(line);
                while (have && CLASS_OF(CUT_TO(line, EXAM_LINE_WIDTH)) != "##" &&
                       CLASS_OF(CUT_TO(line, EXAM_LINE_WIDTH)) != "==")
                    have = next(line);
                continue;
            }
            e.X.push_back(xy[0]);
            e.Y.push_back(xy[1]);
            have = next(line);
        }
        emit(e);
    }
}

}  // namespace

std::vector<EXAM_ENTRY> READ_EXAM_ENTRIES(std::string_view bytes) {
    std::vector<EXAM_ENTRY> entries;
    std::size_t pos = 0;
    PARSE_EXAM_ENTRIES([&](std::string_view& line) { return NEXT_LINE(bytes, pos, line); },
                       [&](const EXAM_ENTRY& e) { entries.push_back(e); });
    return entries;
}

namespace {

// The entries of the slow file at path in order, handed to emit(block) as blocks of
// entries: the file is read in blocks, each block cut at entry boundaries into parts
// parsed on all cores, so that memory stays with the block, not the file. False when the
// file could not be opened or read to its end (the entries handed out are a part).
template <class EMIT>
bool READ_EXAM_FILE(const std::string& path, std::size_t BLOCK, EMIT emit) {
    return READ_LINE_BLOCKS(path, BLOCK, [&](std::string_view bytes, std::uint64_t, bool at_end) {
        const std::vector<std::size_t> bounds = LIBRARY_PARTS(bytes, at_end, EXAM_LINE_WIDTH);
        const std::size_t done = bounds.back();
        if (done == 0) return std::size_t{0};   // one entry longer than the block so far
        std::vector<std::vector<EXAM_ENTRY>> parsed(bounds.size() - 1);
        RUN_ON_ALL_CORES(parsed.size(), [&](std::size_t p) {
            parsed[p] = READ_EXAM_ENTRIES(bytes.substr(bounds[p], bounds[p + 1] - bounds[p]));
        });
        std::vector<EXAM_ENTRY> entries;
        for (std::vector<EXAM_ENTRY>& part : parsed)
            for (EXAM_ENTRY& e : part) entries.push_back(std::move(e));
        emit(entries);
        return done;
    });
}

}  // namespace

std::vector<EXAM_ENTRY> READ_EXAM_FILE_ENTRIES(const std::string& path, std::size_t block_bytes) {
    std::vector<EXAM_ENTRY> entries;
    READ_EXAM_FILE(path, std::max<std::size_t>(block_bytes, 1), [&](std::vector<EXAM_ENTRY>& block) {
        for (EXAM_ENTRY& e : block) entries.push_back(std::move(e));
    });
    return entries;
}

float GET_MATCH(const EXAM_ENTRY& subject, const EXAM_ENTRY& other) {
    const std::size_t N = subject.X.size(), M = other.X.size();
    if (N == 0 || M == 0) return 0.0f;
    std::size_t k = 0;   // the comparison entry's line
    float xl = other.X[0], yl = other.Y[0];
    while (subject.X[0] > xl) {
        if (++k >= M) return 0.0f;
        xl = other.X[k];
        yl = other.Y[k];
    }
    std::size_t n = 0;
    while (n < N && !(subject.X[n] >= xl)) ++n;
    if (n >= N) return 0.0f;
    float score = 0.0f;
    for (;;) {
        if (!(std::fabs(xl - subject.X[n]) < 1e-6f)) break;
        score = score + subject.Y[n] * yl;
        if (++n >= N) break;
        if (++k >= M) break;
        xl = other.X[k];
        yl = other.Y[k];
    }
    return score;
}

void SORT_PERC_CONST(std::vector<float>& perc, std::vector<std::string>& names) {
    const std::size_t n = std::min(perc.size(), names.size());
    for (std::size_t i = 0; i + 1 < n; ++i) {
        std::size_t m = i;
        for (std::size_t k = i + 1; k < n; ++k)
            if (perc[k] > perc[m]) m = k;
        if (m != i) {
            std::swap(perc[i], perc[m]);
            std::swap(names[i], names[m]);
        }
    }
}

// ---- the prepared library ------------------------------------------------------------------

namespace {

constexpr float GRID_LIMIT = 1.0e7f;   // grid values beyond this are not whole-number safe

// On the whole-number grid in steps of 1.0 with finite values: such an entry's run with
// any other such entry is their whole overlap, so zeros outside its range change no sum.
bool IS_REGULAR(const EXAM_ENTRY& e) {
    if (e.X.empty()) return true;
    const float x0 = e.X[0];
    if (!(std::fabs(x0) <= GRID_LIMIT) || std::floor(x0) != x0) return false;
    for (std::size_t k = 0; k < e.X.size(); ++k) {
        if (e.X[k] != x0 + static_cast<float>(k) || !std::isfinite(e.Y[k])) return false;
        if (!(std::fabs(e.X[k]) <= GRID_LIMIT)) return false;
    }
    return true;
}

using V4 = float __attribute__((vector_size(16)));
#if VX_EXAM_AVX2
using V8 = float __attribute__((vector_size(32)));   // used only in code compiled for AVX2
#endif
using V4U = float __attribute__((vector_size(16), aligned(4), may_alias));

inline V4 LOAD4(const float* p) { return *reinterpret_cast<const V4U*>(p); }
inline void STORE4(float* p, V4 v) { *reinterpret_cast<V4U*>(p) = v; }

}  // namespace

void EXAM_LIBRARY::ADD(EXAM_ENTRY entry) {
    NAMES.push_back(entry.NAME);
    const bool regular = IS_REGULAR(entry);
    REGULAR.push_back(regular ? 1 : 0);
    START.push_back(regular && !entry.X.empty() ? static_cast<int>(entry.X[0]) : 0);
    COUNT.push_back(regular ? static_cast<int>(entry.X.size()) : 0);
    if (!regular) {
        IRREGULAR_INDEX.push_back(SIZE() - 1);
        IRREGULAR.push_back(entry);
    }
    PENDING.push_back(regular ? std::move(entry) : EXAM_ENTRY{});
    if (static_cast<int>(PENDING.size()) == LANES) CLOSE_GROUP();
}

void EXAM_LIBRARY::ADD_BLOCK(std::vector<EXAM_ENTRY>& entries) {
    // which entries lie on the grid, on all cores
    std::vector<char> regular(entries.size());
    constexpr std::size_t CHUNK = 64;
    RUN_ON_ALL_CORES((entries.size() + CHUNK - 1) / CHUNK, [&](std::size_t c) {
        for (std::size_t k = c * CHUNK; k < std::min(entries.size(), (c + 1) * CHUNK); ++k)
            regular[k] = IS_REGULAR(entries[k]) ? 1 : 0;
    });
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXAM_ENTRY& entry = entries[k];
        NAMES.push_back(entry.NAME);
        REGULAR.push_back(regular[k]);
        START.push_back(regular[k] && !entry.X.empty() ? static_cast<int>(entry.X[0]) : 0);
        COUNT.push_back(regular[k] ? static_cast<int>(entry.X.size()) : 0);
        if (!regular[k]) {
            IRREGULAR_INDEX.push_back(SIZE() - 1);
            IRREGULAR.push_back(std::move(entry));
        }
        PENDING.push_back(regular[k] ? std::move(entry) : EXAM_ENTRY{});
    }
    // every complete group: ranges first, then the side-by-side copies on all cores
    const std::size_t groups = PENDING.size() / LANES, first = GROUPS.size() * LANES;
    std::size_t total = DATA.size();
    for (std::size_t g = 0; g < groups; ++g) {
        GROUP gr;
        bool any = false;
        for (std::size_t l = 0; l < LANES; ++l) {
            const std::size_t k = first + g * LANES + l;
            if (COUNT[k] == 0) continue;
            gr.START = any ? std::min(gr.START, START[k]) : START[k];
            gr.END = any ? std::max(gr.END, START[k] + COUNT[k]) : START[k] + COUNT[k];
            any = true;
        }
        gr.OFFSET = total;
        total += static_cast<std::size_t>(gr.END - gr.START) * LANES;
        GROUPS.push_back(gr);
    }
    DATA.resize(total, 0.0f);
    RUN_ON_ALL_CORES((groups + CHUNK - 1) / CHUNK, [&](std::size_t c) {
        for (std::size_t g = c * CHUNK; g < std::min(groups, (c + 1) * CHUNK); ++g) {
            const GROUP& gr = GROUPS[first / LANES + g];
            for (std::size_t l = 0; l < LANES; ++l) {
                const std::size_t k = first + g * LANES + l;
                const EXAM_ENTRY& e = PENDING[g * LANES + l];
                for (int t = 0; t < COUNT[k]; ++t)
                    DATA[gr.OFFSET + static_cast<std::size_t>(START[k] - gr.START + t) * LANES + l] = e.Y[static_cast<std::size_t>(t)];
            }
        }
    });
    PENDING.erase(PENDING.begin(), PENDING.begin() + static_cast<std::ptrdiff_t>(groups * LANES));
}

void EXAM_LIBRARY::CLOSE_GROUP() {
    if (PENDING.empty()) return;
    const int first = static_cast<int>(GROUPS.size()) * LANES;
    GROUP g;
    bool any = false;
    for (std::size_t l = 0; l < PENDING.size(); ++l) {
        const auto k = static_cast<std::size_t>(first) + l;
        if (COUNT[k] == 0) continue;
        g.START = any ? std::min(g.START, START[k]) : START[k];
        g.END = any ? std::max(g.END, START[k] + COUNT[k]) : START[k] + COUNT[k];
        any = true;
    }
    g.OFFSET = DATA.size();
    DATA.resize(DATA.size() + static_cast<std::size_t>(g.END - g.START) * LANES, 0.0f);
    for (std::size_t l = 0; l < PENDING.size(); ++l) {
        const auto k = static_cast<std::size_t>(first) + l;
        for (int t = 0; t < COUNT[k]; ++t)
            DATA[g.OFFSET + static_cast<std::size_t>(START[k] - g.START + t) * LANES + l] =
                PENDING[l].Y[static_cast<std::size_t>(t)];
    }
    GROUPS.push_back(g);
    PENDING.clear();
}

void EXAM_LIBRARY::FINISH() {
    CLOSE_GROUP();
    DATA.shrink_to_fit();
}

EXAM_ENTRY EXAM_LIBRARY::ENTRY(int k) const {
    const auto K = static_cast<std::size_t>(k);
    if (!REGULAR[K]) {
        const auto it = std::lower_bound(IRREGULAR_INDEX.begin(), IRREGULAR_INDEX.end(), k);
        return IRREGULAR[static_cast<std::size_t>(it - IRREGULAR_INDEX.begin())];
    }
    EXAM_ENTRY e;
    e.NAME = NAMES[K];
    const GROUP& g = GROUPS[K / LANES];
    for (int t = 0; t < COUNT[K]; ++t) {
        e.X.push_back(static_cast<float>(START[K] + t));
        e.Y.push_back(DATA[g.OFFSET + static_cast<std::size_t>(START[K] - g.START + t) * LANES + K % LANES]);
    }
    return e;
}

// Regular subjects TILE at a time against every group; WIDE: eight lanes in one vector
// (compiled only into SCORE_REGULAR_AVX2). Each lane adds its own products in ascending
// grid points, GET_MATCH's order, so neither the tile nor the vector width changes a score.
template <int TILE, bool WIDE>
inline __attribute__((always_inline)) void EXAM_LIBRARY::SCORE_REGULAR(int first, int count, std::vector<float>& out) const {
    const int n = SIZE();
    // regular subjects, TILE at a time: each subject's points on the tile's common range
    struct TILE_RANGE { int sub[TILE]; int ns, lo, hi; std::size_t width, dense; };
    std::vector<TILE_RANGE> tiles;
    std::vector<float> dense;
    for (int t0 = 0; t0 < count; t0 += TILE) {
        TILE_RANGE T{};
        bool any = false;
        for (int s = first + t0; s < first + std::min(count, t0 + TILE); ++s) {
            if (!REGULAR[static_cast<std::size_t>(s)]) continue;
            T.sub[T.ns++] = s;
            const auto S = static_cast<std::size_t>(s);
            if (COUNT[S] == 0) continue;
            T.lo = any ? std::min(T.lo, START[S]) : START[S];
            T.hi = any ? std::max(T.hi, START[S] + COUNT[S]) : START[S] + COUNT[S];
            any = true;
        }
        if (T.ns == 0 || !any) continue;   // no regular subject with points: all scores stay 0
        T.width = static_cast<std::size_t>(T.hi - T.lo);
        T.dense = dense.size();
        dense.resize(dense.size() + TILE * T.width, 0.0f);
        for (int i = 0; i < T.ns; ++i) {
            const auto S = static_cast<std::size_t>(T.sub[i]);
            const GROUP& g = GROUPS[S / LANES];
            for (int t = 0; t < COUNT[S]; ++t)
                dense[T.dense + static_cast<std::size_t>(i) * T.width + static_cast<std::size_t>(START[S] - T.lo + t)] =
                    DATA[g.OFFSET + static_cast<std::size_t>(START[S] - g.START + t) * LANES + S % LANES];
        }
        tiles.push_back(T);
    }
    // the entries in runs of groups small enough to stay in cache while every tile passes
    // over them: each group is still scored whole, so each lane's additions keep their order
    constexpr std::size_t RUN_BYTES = 256 * 1024;
    for (std::size_t g0 = 0; g0 < GROUPS.size();) {
        std::size_t g1 = g0, bytes = 0;
        while (g1 < GROUPS.size() && (g1 == g0 || bytes < RUN_BYTES)) {
            bytes += static_cast<std::size_t>(GROUPS[g1].END - GROUPS[g1].START) * LANES * sizeof(float);
            ++g1;
        }
        for (const TILE_RANGE& T : tiles) {
            for (std::size_t gi = g0; gi < g1; ++gi) {
                const GROUP& g = GROUPS[gi];
                const int a = std::max(T.lo, g.START), b = std::min(T.hi, g.END);
#if VX_EXAM_AVX2
                if constexpr (WIDE) {
                    V8 acc[TILE] = {};
                    if (a < b) {
                        const float* col = DATA.data() + g.OFFSET + static_cast<std::size_t>(a - g.START) * LANES;
                        const float* d0 = dense.data() + T.dense + static_cast<std::size_t>(a - T.lo);
                        for (int t = a; t < b; ++t, col += LANES, ++d0) {
                            V8 c;
                            std::memcpy(&c, col, sizeof c);
                            for (int i = 0; i < TILE; ++i) {   // ascending grid points: GET_MATCH's order
                                const float w = d0[static_cast<std::size_t>(i) * T.width];
                                const V8 wv = {w, w, w, w, w, w, w, w};
                                acc[i] = acc[i] + wv * c;
                            }
                        }
                    }
                    const std::size_t c_first = gi * LANES;
                    const std::size_t lanes = std::min<std::size_t>(LANES, static_cast<std::size_t>(n) - c_first);
                    for (int i = 0; i < T.ns; ++i) {
                        float lane[LANES];
                        std::memcpy(lane, &acc[i], sizeof lane);
                        float* row = out.data() + static_cast<std::size_t>(T.sub[i] - first) * static_cast<std::size_t>(n);
                        for (std::size_t l = 0; l < lanes; ++l) row[c_first + l] = lane[l];
                    }
                    continue;
                }
#endif
                V4 acc[TILE][2] = {};
                if (a < b) {
                    const float* col = DATA.data() + g.OFFSET + static_cast<std::size_t>(a - g.START) * LANES;
                    const float* d0 = dense.data() + T.dense + static_cast<std::size_t>(a - T.lo);
                    for (int t = a; t < b; ++t, col += LANES, ++d0) {
                        const V4 c0 = LOAD4(col), c1 = LOAD4(col + 4);
                        for (int i = 0; i < TILE; ++i) {   // ascending grid points: GET_MATCH's order
                            const float w = d0[static_cast<std::size_t>(i) * T.width];
                            const V4 wv = {w, w, w, w};
                            acc[i][0] = acc[i][0] + wv * c0;
                            acc[i][1] = acc[i][1] + wv * c1;
                        }
                    }
                }
                const std::size_t c_first = gi * LANES;
                const std::size_t lanes = std::min<std::size_t>(LANES, static_cast<std::size_t>(n) - c_first);
                for (int i = 0; i < T.ns; ++i) {
                    float lane[LANES];
                    STORE4(lane, acc[i][0]);
                    STORE4(lane + 4, acc[i][1]);
                    float* row = out.data() + static_cast<std::size_t>(T.sub[i] - first) * static_cast<std::size_t>(n);
                    for (std::size_t l = 0; l < lanes; ++l) row[c_first + l] = lane[l];
                }
            }
        }
        g0 = g1;
    }
}

#if VX_EXAM_AVX2
__attribute__((target("avx2"))) void EXAM_LIBRARY::SCORE_REGULAR_AVX2(int first, int count, std::vector<float>& out) const {
    SCORE_REGULAR<8, true>(first, count, out);
}
#endif

#if VX_EXAM_AVX2
namespace {
// The processor has AVX2 and the system saves the 256-bit registers on a thread switch
// (OSXSAVE, and XCR0 enables the SSE and AVX state).
bool AVX2_USABLE() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6u) != 6u) return false;
    return __get_cpuid_max(0, nullptr) >= 7 && __builtin_cpu_supports("avx2");
}
}  // namespace
#endif

bool EXAM_USES_AVX2() {
#if VX_EXAM_AVX2
    static const bool usable = AVX2_USABLE();
    return usable && !NO_EXAM_AVX2_HOOK;
#else
    return false;
#endif
}

void EXAM_LIBRARY::SCORE_ROWS(int first, int count, std::vector<float>& out) const {
    const int n = SIZE();
    out.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(n), 0.0f);
#if VX_EXAM_AVX2
    if (EXAM_USES_AVX2()) SCORE_REGULAR_AVX2(first, count, out);
    else SCORE_REGULAR<4, false>(first, count, out);
#else
    SCORE_REGULAR<4, false>(first, count, out);
#endif
    // every pair with an entry off the grid, by GET_MATCH itself
    for (int s = first; s < first + count; ++s) {
        float* row = out.data() + static_cast<std::size_t>(s - first) * static_cast<std::size_t>(n);
        if (!REGULAR[static_cast<std::size_t>(s)]) {
            const EXAM_ENTRY subject = ENTRY(s);
            for (int c = 0; c < n; ++c) row[c] = GET_MATCH(subject, ENTRY(c));
            continue;
        }
        if (IRREGULAR.empty()) continue;
        const EXAM_ENTRY subject = ENTRY(s);
        for (std::size_t i = 0; i < IRREGULAR.size(); ++i)
            row[IRREGULAR_INDEX[i]] = GET_MATCH(subject, IRREGULAR[i]);
    }
}

// ---- the exam --------------------------------------------------------------------------------

namespace {

// What the reports need of one subject: its best m matches in the order of the first m
// passes of SORT_PERC_CONST (which fix those places exactly, ties included).
struct SUBJECT_RESULT {
    std::vector<float> TOP_SCORE;
    std::vector<int> TOP_ENTRY;
};

// The first m passes of SORT_PERC_CONST's selection sort on a subject's n - 1 scores.
void TOP_PLACES(std::vector<float>& perc, std::vector<int>& entry, std::size_t m) {
    const std::size_t n = perc.size();
    for (std::size_t i = 0; i < m && i + 1 < n; ++i) {
        std::size_t best = i;
        for (std::size_t k = i + 1; k < n; ++k)
            if (perc[k] > perc[best]) best = k;
        if (best != i) {
            std::swap(perc[i], perc[best]);
            std::swap(entry[i], entry[best]);
        }
    }
}

// Scores and ranks subjects first..first+count-1 into results.
// The scratch vectors of one worker, kept from block to block: fresh large blocks would
// be new pages from the system each time.
struct EXAM_SCRATCH {
    std::vector<float> rows, perc;
    std::vector<int> entry;
};

void EXAMINE_SUBJECTS(const EXAM_LIBRARY& lib, int first, int count, std::vector<SUBJECT_RESULT>& results,
                      EXAM_SCRATCH& scratch) {
    const int n = lib.SIZE();
    const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(n) - 1, EXAM_TOP);
    std::vector<float>& rows = scratch.rows;
    std::vector<float>& perc = scratch.perc;
    std::vector<int>& entry = scratch.entry;
    lib.SCORE_ROWS(first, count, rows);
    for (int s = first; s < first + count; ++s) {
        const float* row = rows.data() + static_cast<std::size_t>(s - first) * static_cast<std::size_t>(n);
        perc.clear();
        entry.clear();
        for (int c = 0; c < n; ++c) {
            if (c == s) continue;
            perc.push_back(row[c]);
            entry.push_back(c);
        }
        TOP_PLACES(perc, entry, m);
        SUBJECT_RESULT& r = results[static_cast<std::size_t>(s)];
        r.TOP_SCORE.assign(perc.begin(), perc.begin() + static_cast<std::ptrdiff_t>(m));
        r.TOP_ENTRY.assign(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(m));
    }
}

// Spreads the subjects over the machine's cores in blocks; results land in subject order.
std::vector<SUBJECT_RESULT> EXAMINE_ALL(const EXAM_LIBRARY& lib) {
    const int n = lib.SIZE();
    std::vector<SUBJECT_RESULT> results(static_cast<std::size_t>(n));
    constexpr int BLOCK = 64;   // subjects per pass over the entries
    const int blocks = (n + BLOCK - 1) / BLOCK;
    // scratches handed from block to block, one per worker at a time
    std::mutex lock;
    std::vector<std::unique_ptr<EXAM_SCRATCH>> spare;
    RUN_ON_ALL_CORES(static_cast<std::size_t>(blocks), [&](std::size_t b) {
        std::unique_ptr<EXAM_SCRATCH> scratch;
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (!spare.empty()) {
                scratch = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!scratch) scratch = std::make_unique<EXAM_SCRATCH>();
        const int first = static_cast<int>(b) * BLOCK;
        if (EXAM_BLOCK_HOOK) EXAM_BLOCK_HOOK(first);
        EXAMINE_SUBJECTS(lib, first, std::min(BLOCK, n - first), results, *scratch);
        const std::lock_guard<std::mutex> hold(lock);
        spare.push_back(std::move(scratch));
    });
    return results;
}

// Writes the three reports' blocks, subject by subject, to the three sinks.
template <class SINK>
void WRITE_REPORTS(const EXAM_LIBRARY& lib, const std::vector<SUBJECT_RESULT>& results, SINK& all,
                   SINK& no_name, SINK& hi_match) {
    const int n = lib.SIZE();
    if (n < 2) return;
    // namesakes share a mineral name; count each mineral once per entry
    std::vector<std::string> mineral(static_cast<std::size_t>(n));
    std::vector<char> has(static_cast<std::size_t>(n), 0);
    std::map<std::string, int> per_mineral;
    for (int k = 0; k < n; ++k) {
        const auto K = static_cast<std::size_t>(k);
        has[K] = MINERAL_OF(lib.NAME(k), mineral[K]) ? 1 : 0;
        if (has[K]) ++per_mineral[mineral[K]];
    }
    auto namesakes = [&](int a, int b) {
        const auto A = static_cast<std::size_t>(a), B = static_cast<std::size_t>(b);
        return has[A] && has[B] && mineral[A] == mineral[B];
    };
    std::vector<std::string> block;
    for (int s = 0; s < n; ++s) {
        const auto S = static_cast<std::size_t>(s);
        const SUBJECT_RESULT& r = results[S];
        const bool name_shared = has[S] && per_mineral[mineral[S]] > 1;
        block.assign(1, lib.NAME(s));
        bool name_in_top = false;
        for (std::size_t j = 0; j < r.TOP_SCORE.size(); ++j) {
            block.push_back("     " + EXAM_SCORE_TEXT(r.TOP_SCORE[j]) + " " + lib.NAME(r.TOP_ENTRY[j]));
            if (namesakes(s, r.TOP_ENTRY[j])) name_in_top = true;
        }
        all(block);
        if (!name_in_top && name_shared) no_name(block);
        if (!name_shared && r.TOP_SCORE[0] > HIGH_MATCH) hi_match(block);
    }
}

}  // namespace

EXAM_REPORTS RUN_CONSISTENCY_EXAM(std::string_view slow_bytes) {
    EXAM_LIBRARY lib;
    std::size_t pos = 0;
    PARSE_EXAM_ENTRIES([&](std::string_view& line) { return NEXT_LINE(slow_bytes, pos, line); },
                       [&](const EXAM_ENTRY& e) { lib.ADD(e); });
    lib.FINISH();
    EXAM_REPORTS rep;
    if (lib.SIZE() < 2) return rep;
    const std::vector<SUBJECT_RESULT> results = EXAMINE_ALL(lib);
    auto into = [](std::vector<std::string>& lines) {
        return [&lines](const std::vector<std::string>& block) { lines.insert(lines.end(), block.begin(), block.end()); };
    };
    std::function<void(const std::vector<std::string>&)> all = into(rep.ALL), no_name = into(rep.NO_NAME),
                                                          hi = into(rep.HI_MATCH);
    WRITE_REPORTS(lib, results, all, no_name, hi);
    return rep;
}

std::string EXAM_OUTCOME_TEXT(const EXAM_OUTCOME& outcome, const std::string& folder) {
    if (!outcome.NOT_READ.empty())
        return WORK_STOPPED_TEXT(LIB_CONSISTENCY, "the library file " + outcome.NOT_READ + " could not be read to its end");
    if (outcome.NOT_WRITTEN.empty()) return EXAM_FINISHED_TEXT(folder);
    const std::string why = IS_FOLDER(outcome.NOT_WRITTEN) ? "a folder of that name stands in its place"
                                                           : "the folder may be write-protected or the disk full";
    std::string text = "The consistency exam's report " + outcome.NOT_WRITTEN + " could not be written (" + why + ").";
    if (outcome.NEW_REPORTS.empty()) return text + " The former reports are kept.";
    std::vector<std::string> kept;
    for (const char* report : {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH})
        if (std::find(outcome.NEW_REPORTS.begin(), outcome.NEW_REPORTS.end(), report) == outcome.NEW_REPORTS.end())
            kept.push_back(report);
    const auto names = [](const std::vector<std::string>& list) {
        std::string joined;
        for (std::size_t k = 0; k < list.size(); ++k)
            joined += (k == 0 ? "" : k + 1 == list.size() ? " and " : ", ") + list[k];
        return joined;
    };
    return text + " New from this exam: " + names(outcome.NEW_REPORTS) + ". Kept from the former exam: " + names(kept) + ".";
}

std::string EXAM_FINISHED_TEXT(const std::string& folder) {
    return std::string("The consistency exam is finished. Its reports ") + REPORT_ALL_FILES + ", " + REPORT_NO_NAME +
           " and " + REPORT_HI_MATCH + " are in the folder " + TRIM_RIGHT(folder) + ".";
}

EXAM_OUTCOME CHECK_SELF_CONST_RAMAN_LIB(const std::string& folder_in, const std::function<void()>& library_read) {
    const std::string folder = TRIM_RIGHT(folder_in);
    const std::string slow = folder + "RamanLib" + LIB_PATH_SEP + SLOW_FILE_NAME;
    const char* const names[3] = {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH};
    EXAM_OUTCOME outcome;
    // the reports' files first: an exam of hours is not run for reports that cannot be made
    FILE_WRITER all_out(folder + names[0]), no_name_out(folder + names[1]), hi_out(folder + names[2]);
    FILE_WRITER* const outs[3] = {&all_out, &no_name_out, &hi_out};
    for (int k = 0; k < 3; ++k)
        if (!outs[k]->OK()) {
            if (library_read) library_read();
            outcome.NOT_WRITTEN = folder + names[k];
            return outcome;
        }
    // read only, streamed: a missing slow file stays missing, so the next search compiles
    EXAM_LIBRARY lib;
    const bool read = READ_EXAM_FILE(slow, EXAM_READ_BLOCK, [&](std::vector<EXAM_ENTRY>& block) { lib.ADD_BLOCK(block); });
    if (library_read) library_read();
    if (!read) {   // a part of the library examined would be told as the whole
        outcome.NOT_READ = slow;
        return outcome;
    }
    lib.FINISH();
    const std::vector<SUBJECT_RESULT> results =
        lib.SIZE() < 2 ? std::vector<SUBJECT_RESULT>{} : EXAMINE_ALL(lib);
    auto into = [](FILE_WRITER& w) {
        return [&w](const std::vector<std::string>& block) {
            for (const std::string& line : block) w.LINE(line);
        };
    };
    std::function<void(const std::vector<std::string>&)> all = into(all_out), no_name = into(no_name_out),
                                                          hi = into(hi_out);
    WRITE_REPORTS(lib, results, all, no_name, hi);
    // a report whose writing failed replaces none: all three stay as they were
    for (int k = 0; k < 3; ++k)
        if (!outs[k]->OK()) {
            outcome.NOT_WRITTEN = folder + names[k];
            return outcome;
        }
    for (int k = 0; k < 3; ++k) {
        if (!outs[k]->COMMIT()) {   // the writers still open drop their files
            outcome.NOT_WRITTEN = folder + names[k];
            return outcome;
        }
        outcome.NEW_REPORTS.push_back(names[k]);
    }
    return outcome;
}
