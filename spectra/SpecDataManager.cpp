#include "spectra/SpecDataManager.h"

#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "spectra/SpecSorting.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

// ---- The collection ----------------------------------------------------------------

bool SPECDATA_MADE() { return !SPECDATA.NAME.empty(); }

// Brings every array to the current capacities, keeping what each slot and point held.
static void RESIZE_ALL() {
    auto& S = SPECDATA;
    const auto ns = static_cast<std::size_t>(MAX_SPECTRA);
    const auto np = static_cast<std::size_t>(MAX_POINTS);
    S.NAME.resize(ns);
    S.PATH.resize(ns);
    S.X.resize(ns);
    S.Y.resize(ns);
    for (auto& column : S.X) column.resize(np, 0.0f);
    for (auto& column : S.Y) column.resize(np, 0.0f);
    S.Y_EXTREMES.resize(ns, {0.0f, 0.0f});
    S.STACK_BUFF.resize(ns, 0.0f);
    S.SCALE_FACT.resize(ns, 1.0f);
    S.ABS_SCALE.resize(ns, 1.0f);
    S.WAVE_INFO.resize(ns, 0.0f);   // a slot never used is untyped, without wavelength
    S.NUMDATA.resize(ns, 0);
    S.DTYPE.resize(ns, DTYPE_UNTYPED);
    S.ACTIVE.resize(ns, 0);
    S.SERIAL.resize(ns, 0);
}

bool ALLOCATE_SPECDATA_ARRAYS(int action, int spectra, int points) {
    if (action == SPECDATA_RELEASE) {
        SPECDATA = SPECDATA_RECORD{};
        RELEASE_READER_WORK();
        MAX_SPECTRA = START_MAX_SPECTRA;
        MAX_POINTS = START_MAX_POINTS;
        return false;
    }
    if (action != SPECDATA_MAKE_ROOM) return false;
    const bool made = SPECDATA_MADE();
    if (made && spectra <= MAX_SPECTRA && points <= MAX_POINTS) return true;
    long long new_spectra = MAX_SPECTRA, new_points = MAX_POINTS;
    if (points > MAX_POINTS) new_points = static_cast<long long>(points) + POINTS_MARGIN;
    if (spectra > MAX_SPECTRA) new_spectra = static_cast<long long>(spectra) + SPECTRA_MARGIN;
    // The point arrays' byte size must fit a 32-bit signed size, as on every platform the
    // program runs on.
    if (new_spectra * new_points * static_cast<long long>(sizeof(float)) > INT_MAX)
        throw std::length_error(TXT_ARRAY_OVERFLOW);
    const int old_spectra = MAX_SPECTRA, old_points = MAX_POINTS;
    MAX_SPECTRA = static_cast<int>(new_spectra);
    MAX_POINTS = static_cast<int>(new_points);
    try {
        RESIZE_ALL();
    } catch (const std::bad_alloc&) {
        // Arrays grown so far keep every value and are merely larger than needed; the
        // capacities say what every array holds.
        MAX_SPECTRA = old_spectra;
        MAX_POINTS = old_points;
        throw;
    }
    return true;
}

// ---- Paths -------------------------------------------------------------------------

std::string CLEAN_PATH(std::string_view path) {
    const std::size_t nul = path.find('\0');
    if (nul != std::string_view::npos) path = path.substr(0, nul);
    return TRIM_RIGHT(path);
}

std::string FILE_NAME_PART(std::string_view path) {
    std::string p = SPLIT_PROGRAM_NAME(CLEAN_PATH(path)).FILE;
    const std::size_t dot = p.rfind('.');
    if (dot != std::string::npos && dot > 0) p.erase(dot);   // ".name" has no extension to drop
    return p;
}

std::string OPEN_FAILURE_TEXT(SPEC_READ_STATUS status, const std::string& path) {
    const char* tail = status == SPEC_READ_STATUS::MISSING     ? " does not exist."
                       : status == SPEC_READ_STATUS::NO_POINTS ? " holds no data points."
                                                               : nullptr;
    if (!tail) return {};
    return SENTENCE_NAMING_FILE("The file ", CLEAN_PATH(path), tail);
}

// ---- Parsing -------------------------------------------------------------------------

namespace {

constexpr std::size_t LINE_COLUMNS = 256;    // what the two-column rules look at
constexpr std::size_t SHORT_COLUMNS = 150;   // comment blocks and energy-dispersive files
constexpr std::size_t HEADER_WIDTH = 255;

// Walks the lines of a file: a line ends at LF, a CR right before the LF belongs to the
// line end; a last line without LF counts.
struct LINE_CURSOR {
    std::string_view bytes;
    std::size_t pos = 0;
    bool next(std::string_view& line) {
        if (pos >= bytes.size()) return false;
        const char* start = bytes.data() + pos;
        const void* lf = std::memchr(start, '\n', bytes.size() - pos);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data())
                                   : bytes.size();
        line = bytes.substr(pos, end - pos);
        if (lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        return true;
    }
};

std::string_view LEFT_ADJUSTED(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

std::string_view FROM_COLUMN(std::string_view s, std::size_t column) {   // column from 1
    return column - 1 < s.size() ? s.substr(column - 1) : std::string_view{};
}

// The CR rule, judged on the line as read (leading blanks included): a line that begins
// with a carriage return keeps it as a character, so its first value is no number and
// nothing on it reads; in any other line carriage returns separate values like blanks,
// which is how the free-form reader takes them.
bool CR_KEEPS_LINE(std::string_view raw) { return !raw.empty() && raw[0] == '\r'; }

// Reads count reals in free form from part of a line; raw is the whole line as read.
bool READ_REALS(std::string_view raw, std::string_view s, float* out, int count) {
    if (CR_KEEPS_LINE(raw)) return false;
    return READ_FREE_FORM_REALS(s, out, count) == count;
}

// The first free-form value of part of a line as a 64-bit real (calibration terms).
bool READ_REAL64(std::string_view raw, std::string_view s, double& out) {
    if (CR_KEEPS_LINE(raw)) return false;
    const auto fields = SPLIT_FREE_FORM(s);
    if (fields.empty()) return false;
    const auto v = PARSE_REAL64(fields[0]);
    if (!v) return false;
    out = *v;
    return true;
}

std::string HEADER_VALUE(std::string_view line, std::size_t column) {
    return TRIM_RIGHT(FROM_COLUMN(line, column).substr(0, HEADER_WIDTH));
}

void READ_HEADER_KEY(std::string_view s, SPEC_FILE_CONTENT& c) {
    if (s.starts_with("##NAMES=")) c.names = HEADER_VALUE(s, 9);
    else if (s.starts_with("##LOCALITY=")) c.locality = HEADER_VALUE(s, 12);
    else if (s.starts_with("##ZIRVOID=")) c.zirvoid = HEADER_VALUE(s, 11);
    else if (s.starts_with("##CHEMISTRY=")) c.chemistry = HEADER_VALUE(s, 13);
}

// The lines after "<COM>" up to and including "</COM>" (or to the end of the file).
void READ_COM(LINE_CURSOR& cur, SPEC_FILE_CONTENT& c) {
    std::string_view raw;
    while (cur.next(raw)) {
        const std::string_view line = raw.substr(0, SHORT_COLUMNS);
        if (line.starts_with("</COM>")) return;
        if (line.starts_with("dtype:")) {
            const std::string_view v = LEFT_ADJUSTED(line.substr(6));
            c.dtype = v.starts_with("RAMAN") ? DTYPE_RAMAN : v.starts_with("XRAY") ? DTYPE_XRAY_ANGLE : DTYPE_UNTYPED;
        } else if (line.starts_with("wave:")) {
            float w = 0.0f;
            if (READ_REALS(line, line.substr(5), &w, 1)) c.wave = w;
        }
    }
}

// The energy-dispersive rules, from the file's first line. A key whose value does not
// read ends the reading; without a "DATA" line there are no points. The calibration is
// read and combined in 64 bits and rounded once, so each channel's energy is the 32-bit
// value nearest to offset + slope k + quad k^2.
void READ_ENERGY(std::string_view bytes, SPEC_FILE_CONTENT& c) {
    c.x.clear();
    c.y.clear();
    c.energy = true;
    double offset = 0.0, slope = 0.0, quad = 0.0;
    bool seen = false;
    LINE_CURSOR cur{bytes};
    std::string_view raw;
    while (!seen && cur.next(raw)) {
        const std::string_view line = raw.substr(0, SHORT_COLUMNS);
        const std::string_view s = LEFT_ADJUSTED(line);
        if (s.starts_with("CAL_OFFSET")) {
            if (!READ_REAL64(line, FROM_COLUMN(s, 12), offset)) break;
        } else if (s.starts_with("CAL_SLOPE")) {
            if (!READ_REAL64(line, FROM_COLUMN(s, 12), slope)) break;
        } else if (s.starts_with("CAL_QUAD")) {
            if (!READ_REAL64(line, FROM_COLUMN(s, 10), quad)) break;
        } else if (s.starts_with("TWO_THETA")) {
            float w = 0.0f;
            if (!READ_REALS(line, FROM_COLUMN(s, 12), &w, 1)) break;
            c.wave = w;
        } else if (s.starts_with("DATA")) {
            seen = true;
            while (cur.next(raw)) {   // one count per line to the end of the file
                const std::string_view d = raw.substr(0, SHORT_COLUMNS);
                if (CR_KEEPS_LINE(d)) continue;   // its first value is no integer
                const auto fields = SPLIT_FREE_FORM(d);
                if (fields.empty()) continue;
                if (auto count = PARSE_INT(fields[0])) c.y.push_back(static_cast<float>(*count));
            }
        }
    }
    if (!seen) {
        c.y.clear();
        return;
    }
    c.x.resize(c.y.size());
    for (std::size_t k = 1; k <= c.x.size(); ++k) {
        const double ch = static_cast<double>(k);
        c.x[k - 1] = static_cast<float>(offset + slope * ch + quad * ch * ch);
    }
    c.dtype = DTYPE_XRAY_ENERGY;
}

}  // namespace

SPEC_FILE_CONTENT PARSE_SPECTRUM_BYTES(std::string_view bytes) {
    SPEC_FILE_CONTENT c;
    PARSE_SPECTRUM_INTO(bytes, c);
    return c;
}

void PARSE_SPECTRUM_INTO(std::string_view bytes, SPEC_FILE_CONTENT& c) {
    c.x.clear();
    c.y.clear();
    c.dtype.reset();
    c.wave.reset();
    c.names.reset();
    c.zirvoid.reset();
    c.locality.reset();
    c.chemistry.reset();
    c.energy = false;
    // A byte-order mark (editors write one in UTF-8) and NUL bytes before the first line
    // are no part of it: left there, they would cost the first point.
    for (;;) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        else if (!bytes.empty() && bytes[0] == '\0') bytes.remove_prefix(1);
        else break;
    }
    LINE_CURSOR cur{bytes};
    std::string_view raw;
    bool first = true;
    std::size_t report_at = READ_PROGRESS_STEP;
    while (cur.next(raw)) {
        if (cur.pos >= report_at && ON_READ_PROGRESS) {
            ON_READ_PROGRESS(std::min(cur.pos, bytes.size()), bytes.size());
            report_at = cur.pos + READ_PROGRESS_STEP;
        }
        const std::string_view line = raw.substr(0, LINE_COLUMNS);
        if (!first && line.starts_with("<COM>")) {
            READ_COM(cur, c);
            continue;
        }
        first = false;
        const std::string_view s = LEFT_ADJUSTED(line);
        if (s.empty()) continue;
        if (s[0] == '#') READ_HEADER_KEY(s, c);
        if (s[0] == 'C' && s.starts_with("CAL_OFFSET")) {
            READ_ENERGY(bytes, c);
            return;
        }
        float v[2];
        if (READ_REALS(line, s, v, 2)) {
            c.x.push_back(v[0]);
            c.y.push_back(v[1]);
        }
    }
}

// ---- Sorting ----------------------------------------------------------------------------

namespace {

// Work arrays of reading and sorting, kept from one file to the next: fresh memory costs
// more than the parsing or sorting itself on large spectra. Released with the collection.
struct SORT_WORK {
    SPEC_FILE_CONTENT content;
    std::vector<std::uint64_t> order, tmp;
    std::vector<std::uint32_t> at, where, places;
    std::vector<float> nx, ny;
};
SORT_WORK& WORK() {
    static SORT_WORK w;
    return w;
}

// Orders 32-bit keys that compare like the floats they come from (-0 equal to +0).
std::uint32_t ORDER_KEY(float f) {
    if (f == 0.0f) f = 0.0f;
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Stable LSD radix sort of (key << 32 | index) entries by key.
void RADIX_SORT_BY_KEY(std::vector<std::uint64_t>& a, std::vector<std::uint64_t>& tmp) {
    tmp.resize(a.size());
    for (int shift = 32; shift < 64; shift += 8) {   // byte digits: few write streams per pass
        std::size_t count[257] = {};
        for (std::uint64_t e : a) ++count[((e >> shift) & 0xffu) + 1];
        if (count[((a[0] >> shift) & 0xffu) + 1] == a.size()) continue;   // one digit value: order stands
        for (std::size_t i = 1; i < 257; ++i) count[i] += count[i - 1];
        for (std::uint64_t e : a) tmp[count[(e >> shift) & 0xffu]++] = e;
        a.swap(tmp);
    }
}

// Puts point at[k] into place k.
void APPLY_ORDER(float* x, float* y, std::size_t n, const std::vector<std::uint32_t>& at) {
    auto& w = WORK();
    w.nx.resize(n);
    w.ny.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        w.nx[k] = x[at[k]];
        w.ny[k] = y[at[k]];
    }
    std::copy_n(w.nx.begin(), n, x);
    std::copy_n(w.ny.begin(), n, y);
}

// Replays the selection sort (step j takes the lowest-placed smallest x of j..n and
// exchanges it with point j) without its quadratic search. The points of one x value
// are taken in one run of steps, in the order of the places they hold when the run
// starts, and they do not move during their run; only the point standing at step j is
// moved, to the place of the point taken. So each run needs the current places of its
// points, sorted, and every exchange is O(1). No NaN may be among the x values.
void REPLAY_SELECTION_SORT(float* x, float* y, int n) {
    const auto un = static_cast<std::size_t>(n);
    auto& w = WORK();
    w.order.resize(un);
    for (std::size_t k = 0; k < un; ++k) w.order[k] = (std::uint64_t{ORDER_KEY(x[k])} << 32) | k;
    RADIX_SORT_BY_KEY(w.order, w.tmp);
    auto& at = w.at;   // the point at each place
    at.resize(un);
    bool ties = false;
    for (std::size_t k = 1; k < un && !ties; ++k) ties = (w.order[k] >> 32) == (w.order[k - 1] >> 32);
    if (!ties) {   // all x differ: the result is the one ascending order, nothing to replay
        for (std::size_t k = 0; k < un; ++k) at[k] = static_cast<std::uint32_t>(w.order[k]);
        APPLY_ORDER(x, y, un, at);
        return;
    }
    auto& where = w.where;   // the place of each point
    where.resize(un);
    for (std::size_t k = 0; k < un; ++k) at[k] = where[k] = static_cast<std::uint32_t>(k);
    auto& places = w.places;
    std::size_t j = 0;
    for (std::size_t a = 0; a < un;) {
        std::size_t b = a + 1;
        while (b < un && (w.order[b] >> 32) == (w.order[a] >> 32)) ++b;
        places.clear();
        for (std::size_t t = a; t < b; ++t) places.push_back(where[w.order[t] & 0xffffffffu]);
        if (places.size() > 1) std::sort(places.begin(), places.end());
        for (std::uint32_t m : places) {
            if (m != j) {
                const std::uint32_t taken = at[m], moved = at[j];
                at[j] = taken;
                where[taken] = static_cast<std::uint32_t>(j);
                at[m] = moved;
                where[moved] = m;
            }
            ++j;
        }
        a = b;
    }
    APPLY_ORDER(x, y, un, at);
}

}  // namespace

void RELEASE_READER_WORK() { WORK() = SORT_WORK{}; }

void SORT_POINTS_BY_X(float* x, float* y, int n) {
    if (n < 2) return;
    // A NaN x compares false both ways, so the selection sort never picks it and never
    // moves it: the other points are sorted among themselves around it.
    bool has_nan = false, ordered = true;
    const float* prev = nullptr;
    for (int k = 0; k < n; ++k) {
        if (std::isnan(x[k])) { has_nan = true; continue; }
        if (prev && x[k] < *prev) ordered = false;
        prev = &x[k];
    }
    if (ordered) return;   // already non-decreasing: the sort exchanges nothing
    if (!has_nan) {
        REPLAY_SELECTION_SORT(x, y, n);
        return;
    }
    std::vector<int> places;
    std::vector<float> sx, sy;
    for (int k = 0; k < n; ++k)
        if (!std::isnan(x[k])) {
            places.push_back(k);
            sx.push_back(x[k]);
            sy.push_back(y[k]);
        }
    REPLAY_SELECTION_SORT(sx.data(), sy.data(), static_cast<int>(sx.size()));
    for (std::size_t t = 0; t < places.size(); ++t) {
        x[places[t]] = sx[t];
        y[places[t]] = sy[t];
    }
}

void SORT_SPEC_ORDER(int slot) {
    if (!SPECDATA_MADE() || slot < 1 || slot > MAX_SPECTRA) return;
    const std::size_t i = SLOT(slot);
    SORT_POINTS_BY_X(SPECDATA.X[i].data(), SPECDATA.Y[i].data(), SPECDATA.NUMDATA[i]);
}

// ---- Scale values ---------------------------------------------------------------------

// Intensity range of a slot in 64 bits; a flat (or unusable) range counts as 1 so that
// no scale value becomes infinite or zero.
static double INTENSITY_RANGE(std::size_t k) {
    const auto& e = SPECDATA.Y_EXTREMES[k];
    const double r = static_cast<double>(e[1]) - static_cast<double>(e[0]);
    return (r > 0.0 && std::isfinite(r)) ? r : 1.0;
}

void GET_SCALE_STACK(int slot) {
    if (!SPECDATA_MADE() || slot < 1 || slot > MAX_SPECTRA) return;
    auto& S = SPECDATA;
    if (slot == 1) {
        S.SCALE_FACT[0] = 1.0f;
        S.ABS_SCALE[0] = 1.0f;
        return;
    }
    const std::size_t i = SLOT(slot);
    S.ABS_SCALE[i] = static_cast<float>(static_cast<double>(S.SCALE_FACT[0]) * INTENSITY_RANGE(0) / INTENSITY_RANGE(i));
    S.SCALE_FACT[i] = PREFERENCES.SCALE_TO_PRIMARY ? S.ABS_SCALE[i] : 1.0f;
    if (S.ABS_SCALE[i] != 0.0f)
        S.STACK_BUFF[i] = static_cast<float>(static_cast<double>(S.STACK_BUFF[0]) * static_cast<double>(S.ABS_SCALE[0]) /
                                             static_cast<double>(S.ABS_SCALE[i]));
}

// ---- Filling a slot ---------------------------------------------------------------------

bool STORE_SPECTRUM_IN_SLOT(int slot, const SPEC_FILE_CONTENT& c, const std::string& path) {
    if (!SPECDATA_MADE() || slot < 1 || slot > MAX_SPECTRA) return false;
    auto& S = SPECDATA;
    const std::size_t i = SLOT(slot);
    // Never more than the room made for the counted points.
    const std::size_t n = std::min(c.x.size(), static_cast<std::size_t>(MAX_POINTS));
    std::copy_n(c.x.begin(), n, S.X[i].begin());
    std::copy_n(c.y.begin(), n, S.Y[i].begin());
    S.NUMDATA[i] = static_cast<int>(n);
    if (c.dtype) S.DTYPE[i] = *c.dtype;
    if (c.wave) S.WAVE_INFO[i] = *c.wave;
    if (c.names) HEADER_TEXTS.NAMES = *c.names;
    if (c.locality) HEADER_TEXTS.LOCALITY = *c.locality;
    if (c.zirvoid) HEADER_TEXTS.ZIRVOID = *c.zirvoid;
    if (c.chemistry) HEADER_TEXTS.CHEMISTRY = *c.chemistry;
    if (n > 1) SORT_SPEC_ORDER(slot);
    S.NAME[i] = FILE_NAME_PART(path);
    S.PATH[i] = CLEAN_PATH(path);
    S.ACTIVE[i] = 1;
    S.SERIAL[i] = ++LAST_SPEC_SERIAL;
    if (n >= 1) {
        S.Y_EXTREMES[i] = {MIN_VAL(S.Y[i].data(), static_cast<int>(n)), MAX_VAL(S.Y[i].data(), static_cast<int>(n))};
    } else {
        S.Y_EXTREMES[i] = {0.0f, 0.0f};
    }
    GET_SCALE_STACK(slot);
    return true;
}

// Reads a spectrum file's bytes; MISSING for no such file (or a folder), CANNOT_OPEN when
// it exists but cannot be read.
static std::optional<std::string> READ_SPEC_FILE(const std::string& path, SPEC_READ_STATUS& status) {
    if (!PATH_EXISTS(path) || IS_FOLDER(path)) {
        status = SPEC_READ_STATUS::MISSING;
        return std::nullopt;
    }
    auto bytes = READ_FILE_BYTES(path);
    status = bytes ? SPEC_READ_STATUS::LOADED : SPEC_READ_STATUS::CANNOT_OPEN;
    return bytes;
}

int GET_NUMBER_DATA_POINTS(const std::string& path, SPEC_READ_STATUS* status) {
    SPEC_READ_STATUS st = SPEC_READ_STATUS::LOADED;
    auto bytes = READ_SPEC_FILE(CLEAN_PATH(path), st);
    int n = 0;
    if (bytes) {
        const std::size_t count = PARSE_SPECTRUM_BYTES(*bytes).x.size();
        n = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
        if (n < 1) st = SPEC_READ_STATUS::NO_POINTS;
    }
    if (status) *status = st;
    return n;
}

bool FILL_IN_SPECDATA_ARRAYS(int slot) {
    if (!SPECDATA_MADE() || slot < 1 || slot > MAX_SPECTRA) return false;
    const std::string path = CLEAN_PATH(WORK_FILE);
    SPEC_READ_STATUS st;
    auto bytes = READ_SPEC_FILE(path, st);
    if (!bytes) return false;
    return STORE_SPECTRUM_IN_SLOT(slot, PARSE_SPECTRUM_BYTES(*bytes), path);
}

SPEC_READ_STATUS LOAD_SPECTRUM_BYTES(std::string_view bytes, const std::string& path, bool replace) {
    SPEC_FILE_CONTENT& content = WORK().content;
    PARSE_SPECTRUM_INTO(bytes, content);
    if (content.x.empty()) return SPEC_READ_STATUS::NO_POINTS;
    const int n = static_cast<int>(std::min<std::size_t>(content.x.size(), INT_MAX));
    if (replace) {
        NUM_SPECTRA = 0;
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 1, n);
        SPECDATA.STACK_BUFF[0] = 0.0f;
        STORE_SPECTRUM_IN_SLOT(1, content, path);
        NUM_SPECTRA = 1;
        PRIMARY_SPEC = 1;
        return SPEC_READ_STATUS::LOADED;
    }
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, NUM_SPECTRA + 1, n);
    if (NUM_SPECTRA == 0) {
        PRIMARY_SPEC = 1;
        SPECDATA.STACK_BUFF[0] = 0.0f;
    }
    STORE_SPECTRUM_IN_SLOT(NUM_SPECTRA + 1, content, path);
    NUM_SPECTRA += 1;
    return SPEC_READ_STATUS::LOADED;
}

SPEC_READ_STATUS LOAD_SPECTRUM_FILE(const std::string& path, bool replace) {
    const std::string clean = CLEAN_PATH(path);
    SPEC_READ_STATUS st;
    auto bytes = READ_SPEC_FILE(clean, st);
    if (!bytes) return st;
    return LOAD_SPECTRUM_BYTES(*bytes, clean, replace);
}

int SLOT_OF_SERIAL(unsigned serial) {
    if (serial == 0 || !SPECDATA_MADE()) return 0;
    for (int k = 1; k <= NUM_SPECTRA && SLOT(k) < SPECDATA.SERIAL.size(); ++k)
        if (SPECDATA.SERIAL[SLOT(k)] == serial) return k;
    return 0;
}

// ---- Deleting -----------------------------------------------------------------------------

void DELETE_SPECDATA_FILE(int slot) {
    if (slot < 1 || slot > NUM_SPECTRA || !SPECDATA_MADE()) return;
    const int n = NUM_SPECTRA;
    NUM_SPECTRA = n - 1;
    if (NUM_SPECTRA == 0) {
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        if (ON_SPECTRA_REMOVED) ON_SPECTRA_REMOVED();
        return;
    }
    if (slot < n) {
        auto close_gap = [&](auto& v) {
            std::rotate(v.begin() + (slot - 1), v.begin() + slot, v.begin() + n);
        };
        auto& S = SPECDATA;
        close_gap(S.NAME);
        close_gap(S.PATH);
        close_gap(S.X);
        close_gap(S.Y);
        close_gap(S.Y_EXTREMES);
        close_gap(S.STACK_BUFF);
        close_gap(S.SCALE_FACT);
        close_gap(S.ABS_SCALE);
        close_gap(S.WAVE_INFO);
        close_gap(S.DTYPE);
        close_gap(S.NUMDATA);
        close_gap(S.ACTIVE);
        close_gap(S.SERIAL);
    }
    if (PRIMARY_SPEC < 1 || PRIMARY_SPEC > NUM_SPECTRA) PRIMARY_SPEC = 1;
    if (ON_SPECTRA_REMOVED) ON_SPECTRA_REMOVED();
}
