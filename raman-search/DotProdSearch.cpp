#include "raman-search/DotProdSearch.h"

#include "raman-search/CreateLibraryFile.h"
#include "raman-search/SearchMatchDialog.h"
#include "shell/FilePaths.h"
#include "shell/LineBlocks.h"
#include "shell/Parallel.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "spectra/SpecSorting.h"
#include "shell/Veldrimaxglobals.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

bool STARTS(std::string_view v, const char* two) { return v.size() >= 2 && v[0] == two[0] && v[1] == two[1]; }

// The records of one part of a library file that begins between records, as
// PREPARE_LIBRARY_FILE reads them; OK false when the part is of another shape.
struct PREPARED_PART {
    bool OK = true;
    std::vector<std::string> NAME;
    std::vector<float> X0;
    std::vector<int> COUNT;
    std::vector<char> REGULAR;
    std::vector<std::size_t> START;   // into Y
    std::vector<float> Y;
    std::vector<std::vector<float>> IRREGULAR_X;
    std::vector<float> XS;   // the open record's x, while it is read
};

// Parses bytes into P, whose vectors keep their capacity from part to part: under Wine the
// heap gives freed memory back to the system, and every fresh page then costs a fault.
void PARSE_PART_INTO(std::string_view bytes, float step, PREPARED_PART& P) {
    P.OK = true;
    P.NAME.clear();
    P.X0.clear();
    P.COUNT.clear();
    P.REGULAR.clear();
    P.START.clear();
    P.Y.clear();
    P.IRREGULAR_X.clear();
    P.Y.reserve(bytes.size() / 12);   // a pair line takes at least a dozen bytes; pages are touched only as filled
    enum { BETWEEN, NAME_LINE, DATA } state = BETWEEN;
    std::size_t start = 0;
    std::string_view line;
    std::vector<float>& xs = P.XS;
    xs.clear();
    auto close_record = [&] {
        const std::size_t off = P.START.back(), count = P.Y.size() - off;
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
            P.START.push_back(P.Y.size());
            state = DATA;
            continue;
        }
        const std::string_view v = LEFT_BLANKS_OFF(CUT_TO(line, SEARCH_LINE_WIDTH));
        if (state == BETWEEN) {
            if (STARTS(v, "##")) state = NAME_LINE;
            continue;
        }
        if (STARTS(v, "==")) {
            close_record();
            state = BETWEEN;
            continue;
        }
        float xy[2];
        if (STARTS(v, "##") || READ_FREE_FORM_REALS(v, xy, 2) != 2) {   // another shape
            P.OK = false;
            return;
        }
        xs.push_back(xy[0]);
        P.Y.push_back(xy[1]);
    }
    P.OK = state == BETWEEN;
}

PREPARED_PART PARSE_PART(std::string_view bytes, float step) {
    PREPARED_PART P;
    PARSE_PART_INTO(bytes, step, P);
    return P;
}

// Puts parts, in file order, into a prepared library: the records of each group of eight
// wait until the group is complete, then go side by side into the lanes.
class PREPARED_BUILDER {
  public:
    PREPARED_BUILDER(PREPARED_LIBRARY& p, float step, bool lanes) : P(p), lanes_(lanes) { P.STEP = step; }
    void ADD(PREPARED_PART& part) {
        for (std::size_t i = 0; i < part.NAME.size(); ++i) {
            const std::size_t from = part.START[i], count = static_cast<std::size_t>(part.COUNT[i]);
            const bool regular = part.REGULAR[i] != 0;
            P.NAME.push_back(std::move(part.NAME[i]));
            P.X0.push_back(part.X0[i]);
            P.COUNT.push_back(part.COUNT[i]);
            P.REGULAR.push_back(part.REGULAR[i]);
            P.IRREGULAR_X.push_back(std::move(part.IRREGULAR_X[i]));
            const float* y = part.Y.data() + from;
            if (lanes_ && regular) {
                P.OFFSET.push_back(0);
                pending_start_.push_back(pending_y_.size());
                pending_y_.insert(pending_y_.end(), y, y + count);
            } else {
                P.OFFSET.push_back(P.Y.size());
                P.Y.insert(P.Y.end(), y, y + count);
                pending_start_.push_back(0);
            }
            if (lanes_ && P.NAME.size() % PREPARED_LIBRARY::LANES == 0) CLOSE_GROUP();
        }
    }
    void FINISH() {
        if (lanes_ && P.NAME.size() % PREPARED_LIBRARY::LANES != 0) CLOSE_GROUP();
        pending_y_ = {};
        P.LANED = lanes_;
        P.WELL_FORMED = true;
    }

  private:
    void CLOSE_GROUP() {
        const std::size_t g0 = P.GROUPS.size() * PREPARED_LIBRARY::LANES, g1 = P.NAME.size();
        PREPARED_LIBRARY::GROUP G;
        bool any = false;
        for (std::size_t r = g0; r < g1; ++r) {
            if (!P.REGULAR[r] || P.COUNT[r] == 0) continue;
            const int a = P.GRID_START(r), b = a + P.COUNT[r];
            G.START = any ? std::min(G.START, a) : a;
            G.END = any ? std::max(G.END, b) : b;
            any = true;
        }
        // each lane's points lie in [from, to) of the group's grid; zeros elsewhere
        const float* y[PREPARED_LIBRARY::LANES];
        std::size_t from[PREPARED_LIBRARY::LANES], to[PREPARED_LIBRARY::LANES];
        for (std::size_t l = 0; l < PREPARED_LIBRARY::LANES; ++l) {
            const std::size_t r = g0 + l;
            y[l] = nullptr;
            from[l] = to[l] = 0;
            if (r >= g1 || !P.REGULAR[r] || P.COUNT[r] == 0) continue;
            y[l] = pending_y_.data() + pending_start_[l];
            from[l] = static_cast<std::size_t>(P.GRID_START(r) - G.START);
            to[l] = from[l] + static_cast<std::size_t>(P.COUNT[r]);
        }
        const std::size_t span = static_cast<std::size_t>(G.END - G.START);
        G.OFFSET = P.LANE_DATA.size();
        P.LANE_DATA.resize(G.OFFSET + span * PREPARED_LIBRARY::LANES);   // not filled: every element is written here
        float* const out = P.LANE_DATA.data() + G.OFFSET;
        constexpr std::size_t L = PREPARED_LIBRARY::LANES;
        for (std::size_t l = 0; l < L; ++l) {   // a lane at a time: zeros, its points, zeros
            for (std::size_t t = 0; t < from[l]; ++t) out[t * L + l] = 0.0f;
            for (std::size_t t = from[l]; t < to[l]; ++t) out[t * L + l] = y[l][t - from[l]];
            for (std::size_t t = to[l]; t < span; ++t) out[t * L + l] = 0.0f;
        }
        P.GROUPS.push_back(G);
        pending_y_.clear();
        pending_start_.clear();
    }
    PREPARED_LIBRARY& P;
    bool lanes_;
    std::vector<float> pending_y_;
    std::vector<std::size_t> pending_start_;
};

}  // namespace

PREPARED_LIBRARY PREPARE_LIBRARY_FILE(std::string_view bytes, float step, bool lanes) {
    PREPARED_LIBRARY P;
    PREPARED_PART part = PARSE_PART(bytes, step);
    if (!part.OK) return PREPARED_LIBRARY{};
    PREPARED_BUILDER builder(P, step, lanes);
    builder.ADD(part);
    builder.FINISH();
    return P;
}

PREPARED_LIBRARY PREPARE_LIBRARY_PATH(const std::string& path, float step, bool lanes, std::size_t block_bytes) {
    PREPARED_LIBRARY P;
    if (!PATH_EXISTS(path)) return PREPARE_LIBRARY_FILE(std::string_view(), step, lanes);
    const auto size = FILE_SIZE(path);
    // a compiled file holds 32 bytes a point: room for the lanes without moving them as
    // they grow (pages not filled are not touched)
    if (lanes && size) P.LANE_DATA.reserve(static_cast<std::size_t>(*size / 16));
    PREPARED_BUILDER builder(P, step, lanes);
    bool shape_ok = true;
    std::vector<PREPARED_PART> parts;   // kept from block to block, with their capacity
    const bool read = READ_LINE_BLOCKS(path, std::max<std::size_t>(block_bytes, 1), [&](std::string_view bytes, std::uint64_t, bool at_end) {
        if (!shape_ok) return bytes.size();
        const std::vector<std::size_t> bounds = LIBRARY_PARTS(bytes, at_end, SEARCH_LINE_WIDTH);
        const std::size_t done = bounds.back();
        if (done == 0) return std::size_t{0};   // one record longer than the block so far
        parts.resize(bounds.size() - 1);
        RUN_ON_ALL_CORES(parts.size(), [&](std::size_t k) {
            PARSE_PART_INTO(bytes.substr(bounds[k], bounds[k + 1] - bounds[k]), step, parts[k]);
        });
        for (PREPARED_PART& part : parts) {
            if (!part.OK) {
                shape_ok = false;
                break;
            }
            builder.ADD(part);
        }
        return done;
    });
    if (!read || !shape_ok) {
        PREPARED_LIBRARY unread;
        unread.READ_FAILED = !read;
        return unread;
    }
    builder.FINISH();
    return P;
}

float PREPARED_LIBRARY::Y_AT(std::size_t r, std::size_t k) const {
    if (LANED && REGULAR[r]) {
        const GROUP& G = GROUPS[r / LANES];
        return LANE_DATA[G.OFFSET + (static_cast<std::size_t>(GRID_START(r) - G.START) + k) * LANES + r % LANES];
    }
    return Y[OFFSET[r] + k];
}

double PREPARED_LIBRARY::SCORE(std::size_t r, const float* gx, const float* gq, int ng) const {
    std::size_t k = 0;
    const std::size_t count = static_cast<std::size_t>(COUNT[r]);
    const float x0 = X0[r];
    const std::vector<float>& xs = IRREGULAR_X[r];
    return SCORE_RUN(
        [&](float& x, float& y) {
            if (k >= count) return false;   // the closing line
            x = REGULAR[r] ? x0 + STEP * static_cast<float>(k) : xs[k];
            y = Y_AT(r, k);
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

// ---- the slow file's index ----------------------------------------------------------------------

SLOW_FILE_INDEX INDEX_SLOW_FILE(const std::string& path, std::size_t block_bytes) {
    SLOW_FILE_INDEX I;
    // Header lines are rare and every one holds a "#": the bytes between them are passed
    // over by a byte search instead of line by line.
    const bool read = READ_LINE_BLOCKS(path, std::max<std::size_t>(block_bytes, 1), [&](std::string_view bytes, std::uint64_t offset, bool at_end) {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            const char* hit = FIND_BYTE(bytes.data() + pos, bytes.size() - pos, '#');
            if (!hit) break;
            const std::size_t p = static_cast<std::size_t>(hit - bytes.data());
            const std::size_t nl = p == 0 ? std::string_view::npos : bytes.rfind('\n', p - 1);
            const std::size_t ls = nl == std::string_view::npos ? 0 : nl + 1;
            const char* line_end = FIND_BYTE(bytes.data() + p, bytes.size() - p, '\n');
            std::size_t le = line_end ? static_cast<std::size_t>(line_end - bytes.data()) : bytes.size();
            // the line's text without its line end, as NEXT_LINE hands it out
            std::string_view line = bytes.substr(ls, le - ls);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!STARTS(LEFT_BLANKS_OFF(CUT_TO(line, SEARCH_LINE_WIDTH)), "##")) {
                pos = le + 1;
                continue;
            }
            if (le + 1 >= bytes.size()) {   // the name line is not in these bytes
                if (!at_end) return ls;
                I.HEADER.push_back(offset + ls);
                I.DATA.push_back(SLOW_FILE_INDEX::NO_NAME);
                I.NAME.emplace_back();
                return bytes.size();
            }
            std::size_t ne = bytes.find('\n', le + 1);
            const std::size_t data = ne == std::string_view::npos ? bytes.size() : ne + 1;
            if (ne == std::string_view::npos) ne = bytes.size();
            std::string_view name = bytes.substr(le + 1, ne - le - 1);
            if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
            I.HEADER.push_back(offset + ls);
            I.DATA.push_back(offset + data);
            I.NAME.push_back(STRIP_BLANKS(CUT_TO(name, NAME_WIDTH)));
            pos = le + 1;   // the name line may be a header line itself
        }
        return bytes.size();
    });
    if (!read) {
        SLOW_FILE_INDEX unread;
        unread.READ_FAILED = true;
        return unread;
    }
    I.SIZE = static_cast<std::uint64_t>(FILE_SIZE(path).value_or(0));
    return I;
}

// ---- the cache of prepared library files ------------------------------------------------------

namespace {

struct FILE_STAMP {
    std::string path;
    std::uintmax_t size = 0;
    fs::file_time_type time{};
    bool operator==(const FILE_STAMP&) const = default;
};
// The file's stamp; false when it does not exist or cannot be looked at.
bool STAMP_OF(const std::string& path, FILE_STAMP& stamp) {
    stamp.path = path;
    const auto size = FILE_SIZE(path);
    const auto time = FILE_TIME(path);
    stamp.size = size.value_or(0);
    stamp.time = time.value_or(fs::file_time_type{});
    return size && time;
}

struct CACHED_FAST {
    FILE_STAMP stamp;
    std::shared_ptr<const PREPARED_LIBRARY> prepared;
} FAST_CACHE;
// A slow record as the slow stage read it: its pairs up to its first line that is no
// pair, and whether they ran up to the next header line (which is then read too).
struct SLOW_RECORD {
    std::vector<float> X, Y;
    bool PAST_END = false;
};
// The last records scored, by header, and the bytes their points take.
struct SLOW_RECORDS {
    std::unordered_map<std::size_t, SLOW_RECORD> BY_HEADER;
    std::size_t BYTES = 0;
};
struct CACHED_SLOW {
    FILE_STAMP stamp;
    std::shared_ptr<const SLOW_FILE_INDEX> index;
    SLOW_RECORDS records;
} SLOW_CACHE;
// The points kept: 16 MB, about a thousand records of the usual length (the records of
// some forty searches); the cache starts afresh when a record would go beyond it.
constexpr std::size_t CACHED_POINT_BYTES = std::size_t{16} << 20;
constexpr std::uint64_t CACHED_RECORD_BYTES = std::uint64_t{1} << 20;   // longer ones are read as they are scored

// The fast file prepared for searching, kept while its size and time stay; an empty one
// when it does not exist (nothing is created).
std::shared_ptr<const PREPARED_LIBRARY> FAST_LIBRARY_OF(const std::string& path) {
    FILE_STAMP stamp;
    const bool exists = STAMP_OF(path, stamp);
    if (exists && FAST_CACHE.prepared && FAST_CACHE.stamp == stamp) return FAST_CACHE.prepared;
    FAST_CACHE = CACHED_FAST{};   // the old one goes before the new one is made
    auto prepared = std::make_shared<const PREPARED_LIBRARY>(
        exists ? PREPARE_LIBRARY_PATH(path, 2.0f, true) : PREPARE_LIBRARY_FILE(std::string_view(), 2.0f, true));
    if (exists && !prepared->READ_FAILED) FAST_CACHE = CACHED_FAST{stamp, prepared};
    return prepared;
}

// The slow file's index, kept while its size and time stay.
std::shared_ptr<const SLOW_FILE_INDEX> SLOW_INDEX_OF(const std::string& path) {
    FILE_STAMP stamp;
    const bool exists = STAMP_OF(path, stamp);
    if (exists && SLOW_CACHE.index && SLOW_CACHE.stamp == stamp) return SLOW_CACHE.index;
    SLOW_CACHE = CACHED_SLOW{};
    auto index = std::make_shared<const SLOW_FILE_INDEX>(exists ? INDEX_SLOW_FILE(path) : SLOW_FILE_INDEX{});
    if (exists && !index->READ_FAILED) SLOW_CACHE = CACHED_SLOW{stamp, index, {}};
    return index;
}

}  // namespace

void FORGET_LIBRARY_CACHE() {
    FAST_CACHE = CACHED_FAST{};
    SLOW_CACHE = CACHED_SLOW{};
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
    if (!IS_FILE(NAME_INFO_PATH) || !READ_TEXT_LINES(NAME_INFO_PATH, info)) return;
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
        if (!IS_FILE(name_list_path)) {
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
    CLEAR_RESULT_LIST();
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

// A library line as a pair of numbers, as READ_LIBRARY_LINES classes it: false for a
// header, a closing line or anything else that is no pair.
bool LINE_PAIR(std::string_view line, float& x, float& y) {
    const std::string_view v = LEFT_BLANKS_OFF(CUT_TO(line, SEARCH_LINE_WIDTH));
    float xy[2];
    if (STARTS(v, "##") || STARTS(v, "==") || READ_FREE_FORM_REALS(v, xy, 2) != 2) return false;
    x = xy[0];
    y = xy[1];
    return true;
}

// A library file's lines from byte `from` up to byte `to`, read through a small buffer
// and classed as READ_LIBRARY_LINES classes them; PAST_END tells that a line at `to`
// (when `to` is not the file's end) was asked for.
class LINE_RANGE {
  public:
    LINE_RANGE(std::FILE* in, std::uint64_t from, std::uint64_t to, bool to_is_end)
        : in_(in), next_(from), to_(to), to_is_end_(to_is_end) {}
    // The next line as a pair; false when it is no pair or there is none.
    bool NEXT_PAIR(float& x, float& y) {
        std::string_view line;
        return NEXT(line) && LINE_PAIR(line, x, y);
    }
    bool PAST_END = false;
    // The range could not be read whole (a read error, or a file shorter than its index
    // says): what was read is no record to score.
    bool FAILED = false;

  private:
    bool NEXT(std::string_view& line) {
        for (;;) {
            if (const void* nl = std::memchr(buf_.data() + pos_, '\n', end_ - pos_)) {
                std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nl) - (buf_.data() + pos_));
                line = std::string_view(buf_.data() + pos_, len);
                pos_ += len + 1;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                return true;
            }
            if (next_ >= to_) {
                if (pos_ < end_) {   // a last line without a line end
                    line = std::string_view(buf_.data() + pos_, end_ - pos_);
                    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                    pos_ = end_;
                    return true;
                }
                PAST_END = !to_is_end_;   // the next line is the header at `to`: it is read and is no pair
                return false;
            }
            buf_.erase(0, pos_);
            end_ -= pos_;
            pos_ = 0;
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(to_ - next_, 64 * 1024));
            buf_.resize(end_ + want);
            const std::size_t got = in_ && SEEK_FILE(in_, next_) ? std::fread(buf_.data() + end_, 1, want, in_) : 0;
            end_ += got;
            buf_.resize(end_);
            if (got != want || FAIL_RECORD_READS_HOOK) FAILED = true;
            next_ = got == want ? next_ + want : to_;   // a file cut short ends here
        }
    }
    std::FILE* in_;
    std::uint64_t next_, to_;
    bool to_is_end_;
    std::string buf_;
    std::size_t pos_ = 0, end_ = 0;
};

// A library file's lines, one at a time from its start, as READ_LIBRARY_LINES classes
// them: the line-by-line search of a file of another shape, without holding it.
class LINE_WALK {
  public:
    explicit LINE_WALK(const std::string& path) : in_(path) {}
    bool NEXT(std::string_view& line) { return in_.NEXT(line); }
    static bool IS_HEADER(std::string_view line) { return STARTS(LEFT_BLANKS_OFF(CUT_TO(line, SEARCH_LINE_WIDTH)), "##"); }
    bool NEXT_PAIR(float& x, float& y) {
        std::string_view line;
        return NEXT(line) && LINE_PAIR(line, x, y);
    }

  private:
    LINE_STREAM in_;
};

// The fast stage on a file of another shape: every header line's record in file order,
// its name the line after the header, scored from the lines that follow it (the record
// ends at its first line that is no pair, which is read).
void FAST_STAGE_BY_LINES(const std::string& path, const INT_TABLE& grid, int ng) {
    LINE_WALK walk(path);
    std::string_view line;
    int k = 0;
    for (;;) {
        bool header = false;
        while (!header && walk.NEXT(line)) header = LINE_WALK::IS_HEADER(line);
        if (!header || !walk.NEXT(line) || k >= NUM_LIB_ENTRIES) break;   // records beyond the last entry are ignored
        ++k;
        LIB_ENTRIES.NAMES[SLOT(k)] = STRIP_BLANKS(CUT_TO(line, NAME_WIDTH));
        LIB_ENTRIES.PERC_MATCH[SLOT(k)] =
            SCORE_RUN([&](float& x, float& y) { return walk.NEXT_PAIR(x, y); }, grid.X.data(), grid.Y.data(), ng);
    }
}

void FAST_STAGE(const PREPARED_LIBRARY& P, const std::string& path, const INT_TABLE& grid, int ng) {
    if (!P.WELL_FORMED) return FAST_STAGE_BY_LINES(path, grid, ng);
    std::vector<double> scores;
    P.SCORE_ALL(grid.X.data(), grid.Y.data(), ng, scores);
    const int k_max = std::min(NUM_LIB_ENTRIES, static_cast<int>(scores.size()));   // records beyond the last entry are ignored
    for (int k = 1; k <= k_max; ++k) {
        LIB_ENTRIES.NAMES[SLOT(k)] = P.NAME[SLOT(k)];
        LIB_ENTRIES.PERC_MATCH[SLOT(k)] = scores[SLOT(k)];
    }
}

// Scores again the best entries of the fast stage: the slow file's records in file order,
// each paired by its whole name with one of them not yet scored, its points read from
// the file (kept for the next searches, up to a bound). As in a reading line by line, a record that runs into the next header line
// without a line that is no pair reads that header too, so that the record after it is
// passed over. False when a record could not be read whole.
bool SLOW_STAGE(const SLOW_FILE_INDEX& I, SLOW_RECORDS& kept, const std::string& path, const INT_TABLE& grid, int ng) {
    auto& records = kept.BY_HEADER;
    const int K = std::min(NUM_LIB_ENTRIES, SLOW_STAGE_ENTRIES);
    std::vector<char> done(static_cast<std::size_t>(K), 0);
    // the K best entries by name, each name's places in rising order
    std::unordered_map<std::string_view, std::vector<int>> best;
    for (int j = 1; j <= K; ++j)
        best[LIB_ENTRIES.NAMES[SLOT(SEARCH_RESULTS.MI_SORTINDEXPERCENTS[SLOT(j)])]].push_back(j);
    // opened as the path layer opens it: another copy may put a new library in its place meanwhile
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OPEN_FILE(path, "rb"), &std::fclose);
    int matched = 0;
    std::uint64_t pos = 0;   // the first byte not yet read
    for (std::size_t h = 0; matched < K;) {
        while (h < I.HEADER.size() && I.HEADER[h] < pos) ++h;
        if (h >= I.HEADER.size() || I.DATA[h] == SLOW_FILE_INDEX::NO_NAME) break;
        pos = I.DATA[h];
        const auto it = best.find(I.NAME[h]);
        if (it == best.end()) continue;
        for (int j : it->second) {   // the first of them not yet scored
            if (done[SLOT(j)]) continue;
            // the record's lines reach up to the next header line
            const auto next = std::lower_bound(I.HEADER.begin(), I.HEADER.end(), pos);
            const bool to_end = next == I.HEADER.end();
            const std::uint64_t to = to_end ? I.SIZE : *next;
            const int e = SEARCH_RESULTS.MI_SORTINDEXPERCENTS[SLOT(j)];
            const auto score = [&](auto next_pair) {
                return SCORE_RUN(next_pair, grid.X.data(), grid.Y.data(), ng);
            };
            auto cached = records.find(h);
            if (cached == records.end() && to - pos <= CACHED_RECORD_BYTES) {
                SLOW_RECORD rec;
                LINE_RANGE lines(in.get(), pos, std::max(to, pos), to_end);
                for (float x = 0.0f, y = 0.0f; lines.NEXT_PAIR(x, y);) {
                    rec.X.push_back(x);
                    rec.Y.push_back(y);
                }
                if (lines.FAILED) return false;
                rec.PAST_END = lines.PAST_END;
                rec.X.shrink_to_fit();
                rec.Y.shrink_to_fit();
                const std::size_t bytes = (rec.X.size() + rec.Y.size()) * sizeof(float);
                if (kept.BYTES + bytes > CACHED_POINT_BYTES) {
                    records.clear();
                    kept.BYTES = 0;
                }
                kept.BYTES += bytes;
                cached = records.emplace(h, std::move(rec)).first;
            }
            if (cached != records.end()) {
                const SLOW_RECORD& rec = cached->second;
                std::size_t k = 0;
                bool past = false;
                LIB_ENTRIES.PERC_MATCH[SLOT(e)] = score([&](float& x, float& y) {
                    if (k >= rec.X.size()) {
                        past = rec.PAST_END;
                        return false;
                    }
                    x = rec.X[k];
                    y = rec.Y[k++];
                    return true;
                });
                if (past) pos = to + 1;
            } else {   // a long run of lines (a file of another shape): read as scored
                LINE_RANGE lines(in.get(), pos, std::max(to, pos), to_end);
                LIB_ENTRIES.PERC_MATCH[SLOT(e)] = score([&](float& x, float& y) { return lines.NEXT_PAIR(x, y); });
                if (lines.FAILED) return false;
                if (lines.PAST_END) pos = to + 1;
            }
            done[SLOT(j)] = 1;
            ++matched;
            break;
        }
    }
    return true;
}

// A library file that could not be read to its end: scores from a part of it would be
// listed as a search of the whole, so the search stops and says why.
bool NOT_READ(const std::string& path) {
    TELL(WORK_STOPPED_TEXT(LIB_SEARCH, "the library file " + path + " could not be read to its end"), TTL_RAMAN_LIBRARY);
    return false;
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
    if (!IS_FOLDER(folder)) return false;   // the library files cannot be opened at all
    const std::string fast_path = folder + FAST_FILE_NAME, slow_path = folder + SLOW_FILE_NAME;
    const auto fast = FAST_LIBRARY_OF(fast_path);
    if (fast->READ_FAILED) return NOT_READ(fast_path);
    if (x == nullptr || y == nullptr || numdata < 1) return false;

    // the points in view, or the whole spectrum when the view holds fewer than two
    const int n = hi - lo + 1;
    const bool in_view = n > 1 && n <= numdata && lo >= 1 && hi <= numdata;
    const int first = in_view ? lo : 1, last = in_view ? hi : numdata;
    std::vector<float> qx(x + (first - 1), x + last), qy(y + (first - 1), y + last);

    INT_TABLE grid;
    int ng = 0;
    MAKE_QUERY_GRID(qx, qy, 2.0f, grid, ng);
    FAST_STAGE(*fast, fast_path, grid, ng);
    COPY_PERCENTS_AND_SORT(SLOW_STAGE_ENTRIES);   // the slow stage reads only the best places

    const auto slow = SLOW_INDEX_OF(slow_path);   // the slow stage reads only the records it scores
    if (slow->READ_FAILED) return NOT_READ(slow_path);
    MAKE_QUERY_GRID(qx, qy, 1.0f, grid, ng);
    if (!SLOW_STAGE(*slow, SLOW_CACHE.records, slow_path, grid, ng)) {
        FORGET_LIBRARY_CACHE();   // the next search reads the file afresh
        return NOT_READ(slow_path);
    }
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
    if (IS_PLAIN_FILE_NAME(name) && IS_FILE(folder + name)) {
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
