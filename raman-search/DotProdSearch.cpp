#include "raman-search/DotProdSearch.h"

#include "raman-search/CreateLibraryFile.h"
#include "raman-search/SearchMatchDialog.h"
#include "shell/TextFiles.h"
#include "spectra/SpecSorting.h"
#include "shell/Veldrimaxglobals.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t SEARCH_LINE_WIDTH = 100;   // library lines as the search reads them
constexpr std::size_t NAME_WIDTH = 150;          // record names and NAMES
constexpr int SLOW_STAGE_ENTRIES = 25;
constexpr float SAME_POINT = 1e-6f;

bool RESULTS_MADE = false;   // SEARCH_RESULTS made by the first name loading

}  // namespace

// ---- library files as lines -------------------------------------------------------------

std::string LIB_LINES::NAME_AT(std::size_t line) const {
    auto it = std::lower_bound(NAME_LINE.begin(), NAME_LINE.end(), static_cast<std::uint32_t>(line));
    if (it == NAME_LINE.end() || *it != line) return {};
    return NAME_TEXT[static_cast<std::size_t>(it - NAME_LINE.begin())];
}

LIB_LINES READ_LIBRARY_LINES(std::string_view bytes) {
    LIB_LINES L;
    const std::size_t guess = bytes.size() / 30 + 1;
    L.KIND.reserve(guess);
    L.X.reserve(guess);
    L.Y.reserve(guess);
    std::size_t start = 0;
    bool after_header = false;
    std::string_view line;
    while (NEXT_LINE(bytes, start, line)) {
        if (after_header) {
            L.NAME_LINE.push_back(static_cast<std::uint32_t>(L.KIND.size()));
            L.NAME_TEXT.push_back(STRIP_BLANKS(CUT_TO(line, NAME_WIDTH)));
        }
        const std::string_view v = LEFT_BLANKS_OFF(CUT_TO(line, SEARCH_LINE_WIDTH));
        std::uint8_t kind = LIB_LINE_OTHER;
        float xy[2] = {0.0f, 0.0f};
        if (v.substr(0, 2) == "##") kind = LIB_LINE_HEADER;
        else if (v.substr(0, 2) == "==") kind = LIB_LINE_END;
        else if (READ_FREE_FORM_REALS(v, xy, 2) == 2) kind = LIB_LINE_PAIR;
        if (kind == LIB_LINE_HEADER) L.HEADER_LINE.push_back(static_cast<std::uint32_t>(L.KIND.size()));
        L.KIND.push_back(kind);
        L.X.push_back(xy[0]);
        L.Y.push_back(xy[1]);
        after_header = kind == LIB_LINE_HEADER;
    }
    return L;
}

namespace {

// The score of one record against the query grid, its points handed out one by one by
// next(x, y), which is false at the first line that is no pair: one unbroken run of
// record points on consecutive grid points, y*q added in 64 bits, y*y in 32 bits.
template <class NEXT_PAIR>
double SCORE_RUN(NEXT_PAIR next_pair, const float* gx, const float* gq, int ng) {
    if (ng < 1) return 0.0;
    float x = 0.0f, y = 0.0f;
    if (!next_pair(x, y)) return 0.0;
    if (x > gx[ng - 1]) return 0.0;
    int j = 0;
    if (gx[0] > x) {
        while (x < gx[0])
            if (!next_pair(x, y)) return 0.0;
    } else {
        // the last grid point is never the start
        while (j < ng - 1 && !(gx[j] >= x)) ++j;
        if (j >= ng - 1) return 0.0;
    }
    double score = 0.0;
    float s = 0.0f;
    for (;;) {
        if (!(std::fabs(x - gx[j]) < SAME_POINT)) break;
        score += static_cast<double>(y * gq[j]);
        s = s + y * y;
        if (++j >= ng) break;
        if (!next_pair(x, y)) break;   // "==", "##", the end or a line without two numbers
    }
    if (s != 0.0f) score *= static_cast<double>(10.0f / std::sqrt(s));
    return score;
}

}  // namespace

double FIND_MATCH(const LIB_LINES& L, std::size_t& pos, const float* gx, const float* gq, int ng) {
    if (ng < 1) return 0.0;
    const std::size_t n = L.size();
    return SCORE_RUN(
        [&](float& x, float& y) {   // reads one line; false when it is no pair
            if (pos >= n) return false;
            const std::size_t p = pos++;
            if (L.KIND[p] != LIB_LINE_PAIR) return false;
            x = L.X[p];
            y = L.Y[p];
            return true;
        },
        gx, gq, ng);
}

// ---- library files prepared for searching ----------------------------------------------------

PREPARED_LIBRARY PREPARE_LIBRARY_FILE(std::string_view bytes, float step, bool lanes) {
    PREPARED_LIBRARY P;
    P.STEP = step;
    P.Y.reserve(bytes.size() / 12);   // a pair line takes at least a dozen bytes; pages are touched only as filled
    enum { BETWEEN, NAME_LINE, DATA } state = BETWEEN;
    std::size_t start = 0;
    std::string_view line;
    std::vector<float> xs;
    auto close_record = [&] {
        const std::size_t r = P.NAME.size() - 1, off = P.OFFSET[r], count = P.Y.size() - off;
        P.COUNT.push_back(static_cast<int>(count));
        bool regular = true;
        const float x0 = count > 0 ? xs[0] : 0.0f;
        if (count > 0)
            regular = std::fabs(x0) <= PREPARED_LIBRARY::GRID_LIMIT && std::floor(x0 / step) == x0 / step;
        for (std::size_t k = 0; regular && k < count; ++k)
            regular = xs[k] == x0 + step * static_cast<float>(k) && std::isfinite(P.Y[off + k]) &&
                      std::fabs(xs[k]) <= PREPARED_LIBRARY::GRID_LIMIT;
        P.REGULAR.push_back(regular ? 1 : 0);
        P.X0.push_back(x0);
        P.IRREGULAR_X.emplace_back();
        if (!regular) P.IRREGULAR_X.back() = xs;
        xs.clear();
    };
    while (NEXT_LINE(bytes, start, line)) {
        if (state == NAME_LINE) {
            P.NAME.push_back(STRIP_BLANKS(CUT_TO(line, NAME_WIDTH)));
            P.OFFSET.push_back(P.Y.size());
            state = DATA;
            continue;
        }
        const std::string_view v = LEFT_BLANKS_OFF(CUT_TO(line, SEARCH_LINE_WIDTH));
        if (state == BETWEEN) {
            if (v.substr(0, 2) == "##") state = NAME_LINE;
            continue;
        }
        if (v.substr(0, 2) == "==") {
            close_record();
            state = BETWEEN;
            continue;
        }
        float xy[2];
        if (v.substr(0, 2) == "##" || READ_FREE_FORM_REALS(v, xy, 2) != 2) return PREPARED_LIBRARY{};   // another shape
        xs.push_back(xy[0]);
        P.Y.push_back(xy[1]);
    }
    if (state != BETWEEN) return PREPARED_LIBRARY{};
    P.WELL_FORMED = true;
    if (!lanes) return P;
    // eight records side by side per grid point (zeros outside a record), for the fast stage;
    // the ranges first, so that the lane array is sized and zeroed once
    const std::size_t records = P.NAME.size();
    std::size_t total = 0;
    for (std::size_t g0 = 0; g0 < records; g0 += PREPARED_LIBRARY::LANES) {
        PREPARED_LIBRARY::GROUP G;
        bool any = false;
        const std::size_t g1 = std::min(records, g0 + PREPARED_LIBRARY::LANES);
        for (std::size_t r = g0; r < g1; ++r) {
            if (!P.REGULAR[r] || P.COUNT[r] == 0) continue;
            const int a = P.GRID_START(r), b = a + P.COUNT[r];
            G.START = any ? std::min(G.START, a) : a;
            G.END = any ? std::max(G.END, b) : b;
            any = true;
        }
        G.OFFSET = total;
        total += static_cast<std::size_t>(G.END - G.START) * PREPARED_LIBRARY::LANES;
        P.GROUPS.push_back(G);
    }
    P.LANE_DATA.assign(total, 0.0f);
    for (std::size_t g0 = 0; g0 < records; g0 += PREPARED_LIBRARY::LANES) {
        const PREPARED_LIBRARY::GROUP& G = P.GROUPS[g0 / PREPARED_LIBRARY::LANES];
        const std::size_t g1 = std::min(records, g0 + PREPARED_LIBRARY::LANES);
        for (std::size_t r = g0; r < g1; ++r) {
            if (!P.REGULAR[r]) continue;
            for (int t = 0; t < P.COUNT[r]; ++t)
                P.LANE_DATA[G.OFFSET + static_cast<std::size_t>(P.GRID_START(r) - G.START + t) * PREPARED_LIBRARY::LANES +
                            (r - g0)] = P.Y[P.OFFSET[r] + static_cast<std::size_t>(t)];
        }
    }
    P.LANED = true;
    return P;
}

double PREPARED_LIBRARY::SCORE(std::size_t r, const float* gx, const float* gq, int ng) const {
    std::size_t k = 0;
    const std::size_t count = static_cast<std::size_t>(COUNT[r]), off = OFFSET[r];
    const float x0 = X0[r];
    const std::vector<float>& xs = IRREGULAR_X[r];
    return SCORE_RUN(
        [&](float& x, float& y) {
            if (k >= count) return false;   // the closing line
            x = REGULAR[r] ? x0 + STEP * static_cast<float>(k) : xs[k];
            y = Y[off + k];
            ++k;
            return true;
        },
        gx, gq, ng);
}

void PREPARED_LIBRARY::SCORE_ALL(const float* gx, const float* gq, int ng, std::vector<double>& out) const {
    const std::size_t records = NAME.size();
    out.assign(records, 0.0);
    // the query on the same grid with finite values: records in SIMD lanes, each lane
    // adding its products in the order SCORE_RUN adds them, zeros outside its range
    bool lanes = LANED && ng >= 1 && std::fabs(gx[0]) <= GRID_LIMIT && std::floor(gx[0] / STEP) == gx[0] / STEP;
    for (int j = 0; lanes && j < ng; ++j)
        lanes = gx[j] == gx[0] + STEP * static_cast<float>(j) && std::isfinite(gq[j]) && std::fabs(gx[j]) <= GRID_LIMIT;
    const int q0 = lanes ? static_cast<int>(gx[0] / STEP) : 0, q1 = q0 + ng;
    for (std::size_t gi = 0; lanes && gi < GROUPS.size(); ++gi) {
        const GROUP& G = GROUPS[gi];
        const int a = std::max(G.START, q0), b = std::min(G.END, q1);
        __m128d acc[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
        __m128 sq[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
        const float* col = LANE_DATA.data() + G.OFFSET + static_cast<std::size_t>(std::max(a - G.START, 0)) * LANES;
        for (int t = a; t < b; ++t, col += LANES) {
            const __m128 q = _mm_set1_ps(gq[t - q0]);
            const __m128 v0 = _mm_loadu_ps(col), v1 = _mm_loadu_ps(col + 4);
            const __m128 p0 = _mm_mul_ps(v0, q), p1 = _mm_mul_ps(v1, q);
            acc[0] = _mm_add_pd(acc[0], _mm_cvtps_pd(p0));
            acc[1] = _mm_add_pd(acc[1], _mm_cvtps_pd(_mm_movehl_ps(p0, p0)));
            acc[2] = _mm_add_pd(acc[2], _mm_cvtps_pd(p1));
            acc[3] = _mm_add_pd(acc[3], _mm_cvtps_pd(_mm_movehl_ps(p1, p1)));
            sq[0] = _mm_add_ps(sq[0], _mm_mul_ps(v0, v0));
            sq[1] = _mm_add_ps(sq[1], _mm_mul_ps(v1, v1));
        }
        double score[LANES];
        float s[LANES];
        for (int h = 0; h < 4; ++h) _mm_storeu_pd(score + 2 * h, acc[h]);
        _mm_storeu_ps(s, sq[0]);
        _mm_storeu_ps(s + 4, sq[1]);
        for (std::size_t l = 0; l < LANES && gi * LANES + l < records; ++l) {
            const std::size_t r = gi * LANES + l;
            if (!REGULAR[r] || COUNT[r] == 0 || GRID_START(r) == q1 - 1) continue;   // never starts on the last point
            out[r] = s[l] != 0.0f ? score[l] * static_cast<double>(10.0f / std::sqrt(s[l])) : score[l];
        }
    }
    for (std::size_t r = 0; r < records; ++r)
        if (!lanes || !REGULAR[r]) out[r] = SCORE(r, gx, gq, ng);
}

// ---- the cache of parsed library files ------------------------------------------------------

namespace {

struct CACHED_FILE {
    std::string path;
    std::uintmax_t size = 0;
    fs::file_time_type time{};
    std::shared_ptr<const PREPARED_LIBRARY> prepared;
};
CACHED_FILE CACHE[2];   // the fast file and the slow file

// A library file prepared for searching, kept while its size and time stay; an empty
// one when it does not exist (nothing is created).
std::shared_ptr<const PREPARED_LIBRARY> LIBRARY_OF(const std::string& path, int slot, float step, bool lanes) {
    std::error_code e1, e2;
    const std::uintmax_t size = fs::file_size(fs::path(path), e1);
    const fs::file_time_type time = fs::last_write_time(fs::path(path), e2);
    CACHED_FILE& c = CACHE[slot];
    if (!e1 && !e2 && c.prepared && c.path == path && c.size == size && c.time == time) return c.prepared;
    c = CACHED_FILE{};
    auto bytes = (e1 || e2) ? std::nullopt : READ_FILE_BYTES(path);
    auto p = std::make_shared<PREPARED_LIBRARY>(PREPARE_LIBRARY_FILE(bytes ? *bytes : std::string_view(), step, lanes));
    if (!p->WELL_FORMED)   // a file of another shape is searched line by line, as it reads
        p->LINES = std::make_shared<const LIB_LINES>(bytes ? READ_LIBRARY_LINES(*bytes) : LIB_LINES{});
    std::shared_ptr<const PREPARED_LIBRARY> prepared = std::move(p);
    if (bytes) c = CACHED_FILE{path, size, time, prepared};
    return prepared;
}

}  // namespace

void FORGET_LIBRARY_CACHE() {
    CACHE[0] = CACHED_FILE{};
    CACHE[1] = CACHED_FILE{};
}

// ---- name loading -----------------------------------------------------------------------------

namespace {

// One item read in free form from a text line: leading blanks skipped; it ends before a
// blank, comma or slash, unless quoted (a doubled quote inside stands for one).
std::string FREE_FORM_ITEM(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return {};
    const char q = line[i];
    std::string item;
    if (q == '\'' || q == '"') {
        for (++i; i < line.size(); ++i) {
            if (line[i] == q) {
                if (i + 1 < line.size() && line[i + 1] == q) { item += q; ++i; continue; }
                break;
            }
            item += line[i];
        }
        return item;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '/')
        item += line[i++];
    return item;
}

void MAKE_SEARCH_RESULTS() {
    const int n = static_cast<int>(LIB_ENTRIES.NAMES.size());
    const auto N = static_cast<std::size_t>(n);
    NUM_LIB_ENTRIES = n;
    SEARCH_RESULTS_RECORD& R = SEARCH_RESULTS;
    R = SEARCH_RESULTS_RECORD{};
    R.MI_PERCENTS.assign(N, 0.0f);
    R.MI_SORTINDEX.resize(N);
    for (int k = 1; k <= n; ++k) R.MI_SORTINDEX[SLOT(k)] = k;
    R.MI_SORTINDEXPERCENTS = R.MI_SORTINDEX;
    R.MI_SORTINDEXID = R.MI_SORTINDEX;
    for (const std::string& name : LIB_ENTRIES.NAMES) R.MI_FILENAMES.emplace_back(CUT_TO(name, 255));
    R.MIZIRVO_ID.assign(N, std::string(7, ' '));
    R.MI_WAVE.assign(N, std::string(3, ' '));
    R.MINAMES.assign(N, std::string());
    R.LOCALITIES.assign(N, std::string());
    R.CHEMISTRIES.assign(N, std::string());
    RESULTS_MADE = true;

    std::vector<std::string> info;
    if (!FILE_EXISTS(NAME_INFO_PATH) || !READ_TEXT_LINES(NAME_INFO_PATH, info)) return;
    for (std::size_t k = 0; k < N && 5 * k + 4 < info.size(); ++k) {
        R.MIZIRVO_ID[k] = PAD_FIELD(FREE_FORM_ITEM(info[5 * k]), 7);
        R.MINAMES[k] = std::string(CUT_TO(FREE_FORM_ITEM(info[5 * k + 1]), 150));
        R.LOCALITIES[k] = TRIM_RIGHT(CUT_TO(info[5 * k + 2], 255));
        R.CHEMISTRIES[k] = TRIM_RIGHT(CUT_TO(info[5 * k + 3], 255));
        R.MI_WAVE[k] = PAD_FIELD(CUT_TO(info[5 * k + 4], 3), 3);
    }
    SORT_ZIRVOIDS();
}

}  // namespace

void LOAD_LIBRARY_NAMES(const std::string& name_list_path) {
    if (!LIB_ENTRIES.MADE) {
        if (!FILE_EXISTS(name_list_path)) {
            RAMAN_LIBRARY_LIST(0);
            return;
        }
        const auto bytes = READ_FILE_BYTES(name_list_path);
        if (!bytes) return;
        LIB_ENTRIES.NAMES.clear();
        for (const std::string& line : SPLIT_LINES(*bytes))
            LIB_ENTRIES.NAMES.push_back(STRIP_BLANKS(CUT_TO(line, SEARCH_LINE_WIDTH)));
        LIB_ENTRIES.PERC_MATCH.assign(LIB_ENTRIES.NAMES.size(), 0.0);
        LIB_ENTRIES.MADE = true;
    }
    if (!RESULTS_MADE) MAKE_SEARCH_RESULTS();
    SEARCH_RESULTS.MI_SORTINDEXPERCENTS = SEARCH_RESULTS.MI_SORTINDEX;
    std::fill(LIB_ENTRIES.PERC_MATCH.begin(), LIB_ENTRIES.PERC_MATCH.end(), 0.0);
    RAMAN_LIBRARY_LIST(NUM_LIB_ENTRIES);
}

void FORGET_LIBRARY_ENTRIES() {
    LIB_ENTRIES = LIBRARY_ENTRY_ARRAYS{};
    SEARCH_RESULTS = SEARCH_RESULTS_RECORD{};
    NUM_LIB_ENTRIES = 0;
    RESULTS_MADE = false;
    FORGET_LIBRARY_CACHE();
}

// ---- the search -------------------------------------------------------------------------------

namespace {

// The query on the grid of `step`, normalised; ng grid points (0 when the points give none).
void MAKE_QUERY_GRID(const std::vector<float>& qx, const std::vector<float>& qy, float step,
                     INT_TABLE& grid, int& ng) {
    ng = GRID_CAPACITY(qx.front(), qx.back(), 1.0f);
    FILL_INT_DATA(qx.data(), qy.data(), static_cast<int>(qx.size()), grid, ng, step);
    NORMALIZE_INT_DATA(grid, ng);
}

// The line after the next header line at or after pos (the lines between are passed
// over unread); false when no header follows.
bool NEXT_RECORD(const LIB_LINES& L, std::size_t& h, std::size_t& pos) {
    while (h < L.HEADER_LINE.size() && L.HEADER_LINE[h] < pos) ++h;
    if (h >= L.HEADER_LINE.size()) return false;
    pos = L.HEADER_LINE[h] + std::size_t{1};
    return true;
}

void FAST_STAGE(const LIB_LINES& L, const INT_TABLE& grid, int ng) {
    const std::size_t n = L.size();
    std::size_t pos = 0, h = 0;
    int k = 0;
    while (NEXT_RECORD(L, h, pos)) {
        if (pos >= n || k >= NUM_LIB_ENTRIES) break;   // records beyond the last entry are ignored
        ++k;
        LIB_ENTRIES.NAMES[SLOT(k)] = L.NAME_AT(pos++);
        LIB_ENTRIES.PERC_MATCH[SLOT(k)] = FIND_MATCH(L, pos, grid.X.data(), grid.Y.data(), ng);
    }
}

// Scores again the best entries of the fast stage: each record is paired by its whole
// name with one of them that is not yet scored.
void SLOW_STAGE(const LIB_LINES& L, const INT_TABLE& grid, int ng) {
    const int K = std::min(NUM_LIB_ENTRIES, SLOW_STAGE_ENTRIES);
    std::vector<char> done(static_cast<std::size_t>(K), 0);
    int matched = 0;
    const std::size_t n = L.size();
    std::size_t pos = 0, h = 0;
    while (matched < K && NEXT_RECORD(L, h, pos)) {
        if (pos >= n) break;
        const std::string name = L.NAME_AT(pos++);
        for (int j = 1; j <= K; ++j) {
            const int e = SEARCH_RESULTS.MI_SORTINDEXPERCENTS[SLOT(j)];
            if (done[SLOT(j)] || LIB_ENTRIES.NAMES[SLOT(e)] != name) continue;
            LIB_ENTRIES.PERC_MATCH[SLOT(e)] = FIND_MATCH(L, pos, grid.X.data(), grid.Y.data(), ng);
            done[SLOT(j)] = 1;
            ++matched;
            break;
        }
    }
}

void FAST_STAGE(const PREPARED_LIBRARY& P, const INT_TABLE& grid, int ng) {
    if (!P.WELL_FORMED) return FAST_STAGE(*P.LINES, grid, ng);
    std::vector<double> scores;
    P.SCORE_ALL(grid.X.data(), grid.Y.data(), ng, scores);
    const int k_max = std::min(NUM_LIB_ENTRIES, static_cast<int>(scores.size()));   // records beyond the last entry are ignored
    for (int k = 1; k <= k_max; ++k) {
        LIB_ENTRIES.NAMES[SLOT(k)] = P.NAME[SLOT(k)];
        LIB_ENTRIES.PERC_MATCH[SLOT(k)] = scores[SLOT(k)];
    }
}

void SLOW_STAGE(const PREPARED_LIBRARY& P, const INT_TABLE& grid, int ng) {
    if (!P.WELL_FORMED) return SLOW_STAGE(*P.LINES, grid, ng);
    const int K = std::min(NUM_LIB_ENTRIES, SLOW_STAGE_ENTRIES);
    std::vector<char> done(static_cast<std::size_t>(K), 0);
    // the K best entries by name, each name's places in rising order
    std::unordered_map<std::string_view, std::vector<int>> best;
    for (int j = 1; j <= K; ++j)
        best[LIB_ENTRIES.NAMES[SLOT(SEARCH_RESULTS.MI_SORTINDEXPERCENTS[SLOT(j)])]].push_back(j);
    int matched = 0;
    for (std::size_t r = 0; r < P.NAME.size() && matched < K; ++r) {
        const auto it = best.find(P.NAME[r]);
        if (it == best.end()) continue;
        for (int j : it->second) {   // the first of them not yet scored
            if (done[SLOT(j)]) continue;
            const int e = SEARCH_RESULTS.MI_SORTINDEXPERCENTS[SLOT(j)];
            LIB_ENTRIES.PERC_MATCH[SLOT(e)] = P.SCORE(r, grid.X.data(), grid.Y.data(), ng);
            done[SLOT(j)] = 1;
            ++matched;
            break;
        }
    }
}

// places: how many of the first places of the match order are needed (all when below 1)
void COPY_PERCENTS_AND_SORT(int places) {
    for (int k = 1; k <= NUM_LIB_ENTRIES; ++k)
        SEARCH_RESULTS.MI_PERCENTS[SLOT(k)] = static_cast<float>(LIB_ENTRIES.PERC_MATCH[SLOT(k)]);
    if (places < 1) SORT_PERCENTS();
    else SORT_PERCENTS_TOP(places);
}

}  // namespace

bool SEARCH_LIBRARY_ON(const std::string& folder_in, const float* x, const float* y, int numdata,
                       int lo, int hi) {
    const std::string folder = TRIM_RIGHT(folder_in);
    if (!LIB_ENTRIES.MADE) LOAD_LIBRARY_NAMES(folder + NAME_LIST_FILE_NAME);
    if (!LIB_ENTRIES.MADE) return false;
    if (!FOLDER_EXISTS(folder)) return false;   // the library files cannot be opened at all
    const auto fast = LIBRARY_OF(folder + FAST_FILE_NAME, 0, 2.0f, true);
    if (x == nullptr || y == nullptr || numdata < 1) return false;

    // the points in view, or the whole spectrum when the view holds fewer than two
    const int n = hi - lo + 1;
    const bool in_view = n > 1 && n <= numdata && lo >= 1 && hi <= numdata;
    const int first = in_view ? lo : 1, last = in_view ? hi : numdata;
    std::vector<float> qx(x + (first - 1), x + last), qy(y + (first - 1), y + last);

    INT_TABLE grid;
    int ng = 0;
    MAKE_QUERY_GRID(qx, qy, 2.0f, grid, ng);
    FAST_STAGE(*fast, grid, ng);
    COPY_PERCENTS_AND_SORT(SLOW_STAGE_ENTRIES);   // the slow stage reads only the best places

    const auto slow = LIBRARY_OF(folder + SLOW_FILE_NAME, 1, 1.0f, false);   // the slow stage scores records one by one
    MAKE_QUERY_GRID(qx, qy, 1.0f, grid, ng);
    SLOW_STAGE(*slow, grid, ng);
    COPY_PERCENTS_AND_SORT(0);
    RAMAN_LIBRARY_LIST(NUM_LIB_ENTRIES);
    return true;
}

bool SEARCH_PRIMARY_SPECTRUM(const std::string& folder) {
    if (NUM_SPECTRA < 1 || PRIMARY_SPEC < 1 || PRIMARY_SPEC > NUM_SPECTRA ||
        SPECDATA.X.size() < SLOT(PRIMARY_SPEC) + 1 || SPECDATA.NUMDATA.size() < SLOT(PRIMARY_SPEC) + 1) {
        return SEARCH_LIBRARY_ON(folder, nullptr, nullptr, 0, 1, 1);
    }
    const auto s = SLOT(PRIMARY_SPEC);
    const int numdata = std::min<int>(SPECDATA.NUMDATA[s], static_cast<int>(std::min(SPECDATA.X[s].size(), SPECDATA.Y[s].size())));
    int lo = 1, hi = 1;
    INT_BOUNDS_INFOCUS(lo, hi);
    return SEARCH_LIBRARY_ON(folder, SPECDATA.X[s].data(), SPECDATA.Y[s].data(), numdata, lo, hi);
}

void RELIST_LIBRARY() { RAMAN_LIBRARY_LIST(LIB_ENTRIES.MADE ? NUM_LIB_ENTRIES : 0); }

// ---- opening a hit ----------------------------------------------------------------------------

std::optional<std::string> OPEN_LIBRARY_HIT(int row, const std::string& folder_in) {
    const int size = static_cast<int>(SEARCH_RESULTS.MI_FILENAMES.size());
    if (row < 0 || row + 1 > size) return std::nullopt;
    const int e = ENTRY_OF_ROW(row);
    if (e < 1 || e > size) return std::nullopt;
    const std::string& file_name = SEARCH_RESULTS.MI_FILENAMES[SLOT(e)];
    const std::size_t dot = file_name.find('.');
    const std::string base = dot == std::string::npos ? std::string() : file_name.substr(0, dot);
    RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
    if (!base.empty()) {
        const int loaded = std::min<int>(NUM_SPECTRA, static_cast<int>(SPECDATA.NAME.size()));
        for (int s = 1; s <= loaded; ++s) {
            if (TRIM_RIGHT(SPECDATA.NAME[SLOT(s)]) != base) continue;
            page.REMOVE_SPECTRUM(s);
            return NAME_CELL_TEXT(e, false);
        }
    }
    const std::string folder = TRIM_RIGHT(folder_in);
    const std::string name = STRIP_BLANKS(file_name);
    bool added = false;
    if (IS_PLAIN_FILE_NAME(name) && FILE_EXISTS(folder + name)) {
        WORK_FILE = folder + name;
        added = page.ADD_SPECTRUM_FILE(WORK_FILE);
    } else if (IS_PLAIN_FILE_NAME(name)) {
        added = FILL_SPECDATA_FROM_SEARCH(folder, STRIP_BLANKS(LIB_ENTRIES.NAMES[SLOT(e)]));
    }
    return NAME_CELL_TEXT(e, added);
}

// ---- READ_LIBRARY -----------------------------------------------------------------------------

void READ_LIBRARY(int mode, int row, std::string& folder, float& step) {
    switch (mode) {
    case LIB_READ_NAMES: LOAD_LIBRARY_NAMES(TRIM_RIGHT(folder)); break;
    case LIB_READ_SEARCH: step = 1.0f; SEARCH_PRIMARY_SPECTRUM(folder); break;
    case LIB_READ_RELIST: RELIST_LIBRARY(); break;
    case LIB_READ_OPEN_HIT:
        if (auto text = OPEN_LIBRARY_HIT(row, folder)) folder = *text;
        break;
    default: break;
    }
}
