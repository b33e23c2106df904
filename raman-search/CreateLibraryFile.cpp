#include "raman-search/CreateLibraryFile.h"

#include "raman-search/DotProdSearch.h"
#include "raman-search/InterpAndNorm.h"
#include "raman-search/RamanSelfSearch.h"
#include "raman-search/SearchMatchDialog.h"
#include "shell/FilePaths.h"
#include "shell/Parallel.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/StatFncts.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <chrono>
#include <memory>
#include <new>
#include <random>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

// ---- text helpers ---------------------------------------------------------------------

std::string STRIP_BLANKS(std::string_view text) { return TRIM_RIGHT(LEFT_BLANKS_OFF(text)); }

LINE_STREAM::LINE_STREAM(const std::string& path) : buf_(std::size_t{1} << 20) {
    file_ = OPEN_FILE(path, "rb");
}

LINE_STREAM::~LINE_STREAM() {
    if (file_) std::fclose(file_);
}

bool LINE_STREAM::NEXT(std::string_view& line) {
    if (!file_) return false;
    for (;;) {
        const char* from = buf_.data() + pos_;
        if (const char* nl = FIND_BYTE(from, end_ - pos_, '\n')) {
            std::size_t len = static_cast<std::size_t>(nl - from);
            pos_ += len + 1;
            if (len > 0 && from[len - 1] == '\r') --len;
            line = std::string_view(from, len);
            return true;
        }
        if (eof_) {
            if (pos_ >= end_) return false;
            std::size_t len = end_ - pos_;
            if (from[len - 1] == '\r') --len;
            line = std::string_view(from, len);
            pos_ = end_;
            return true;
        }
        // keep the unfinished line, make room (a line longer than the buffer grows it)
        std::memmove(buf_.data(), from, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        if (end_ == buf_.size()) buf_.resize(2 * buf_.size());
        const std::size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
        end_ += got;
        if (got == 0) eof_ = true;
    }
}

namespace {

// The start of the line before the one that starts at `start` (start > 0).
std::size_t LINE_BEFORE(std::string_view bytes, std::size_t start) {
    const std::size_t nl = start - 1;   // the line end before start
    const std::size_t prev = nl == 0 ? std::string_view::npos : bytes.rfind('\n', nl - 1);
    return prev == std::string_view::npos ? 0 : prev + 1;
}

std::string_view CLASS_AT(std::string_view bytes, std::size_t start, std::size_t width) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return LEFT_BLANKS_OFF(CUT_TO(line, width)).substr(0, 2);
}

}  // namespace

std::size_t LIBRARY_CUT_BEFORE(std::string_view bytes, std::size_t at, std::size_t width) {
    if (bytes.empty()) return 0;
    if (at >= bytes.size()) at = bytes.size() - 1;   // the next line is not in bytes
    const std::size_t nl = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
    for (std::size_t s = nl == std::string_view::npos ? 0 : nl + 1; s > 0;) {
        const std::size_t p1 = LINE_BEFORE(bytes, s);
        if (p1 > 0 && CLASS_AT(bytes, s, width) == "##" && CLASS_AT(bytes, p1, width) == "==" &&
            CLASS_AT(bytes, LINE_BEFORE(bytes, p1), width) != "##")
            return s;
        s = p1;
    }
    return 0;
}

std::vector<std::size_t> LIBRARY_PARTS(std::string_view bytes, bool at_end, std::size_t width) {
    const std::size_t done = at_end ? bytes.size() : LIBRARY_CUT_BEFORE(bytes, bytes.size(), width);
    const std::string_view whole = bytes.substr(0, done);
    return SPLIT_AT_CUTS(done, CORE_COUNT(), [&](std::size_t at) { return LIBRARY_CUT_BEFORE(whole, at, width); });
}

// ---- reference spectrum files -----------------------------------------------------------

namespace {

constexpr std::size_t REF_LINE_WIDTH = 150;

bool IS_DATA_LINE(std::string_view line, float& x, float& y) {
    float v[2];
    if (READ_FREE_FORM_REALS(line, v, 2) != 2) return false;
    x = v[0];
    y = v[1];
    return true;
}

// A header key in column 1: its value runs from after "=" to the last non-blank.
void TAKE_KEY(std::string_view line, std::string_view key, std::string& value) {
    if (line.substr(0, key.size()) == key) value = TRIM_RIGHT(line.substr(key.size()));
}

}  // namespace

namespace {

// READ_REFERENCE_TEXT into ref, whose vectors keep their capacity.
void READ_REFERENCE_INTO(std::string_view bytes, REFERENCE_SPECTRUM& ref) {
    ref.NAMES.clear();
    ref.LOCALITY.clear();
    ref.ZIRVOID.clear();
    ref.CHEMISTRY.clear();
    ref.X.clear();
    ref.Y.clear();
    bool after_run = false;   // the line that ends a run of data lines skips the key tests
    std::size_t start = 0;
    std::string_view line;
    while (NEXT_LINE(bytes, start, line)) {
        line = CUT_TO(line, REF_LINE_WIDTH);
        float x = 0.0f, y = 0.0f;
        if (IS_DATA_LINE(line, x, y)) {
            ref.X.push_back(x);
            ref.Y.push_back(y);
            after_run = true;
            continue;
        }
        if (after_run) {
            after_run = false;
            continue;
        }
        TAKE_KEY(line, "##NAMES=", ref.NAMES);
        TAKE_KEY(line, "##LOCALITY=", ref.LOCALITY);
        TAKE_KEY(line, "##ZIRVOID=", ref.ZIRVOID);
        TAKE_KEY(line, "##CHEMISTRY=", ref.CHEMISTRY);
    }
}

}  // namespace

REFERENCE_SPECTRUM READ_REFERENCE_TEXT(std::string_view bytes) {
    REFERENCE_SPECTRUM ref;
    READ_REFERENCE_INTO(bytes, ref);
    return ref;
}

std::string LASER_WAVE_OF_NAME(std::string_view file_name) {
    std::size_t at = file_name.find("_7");
    if (at == std::string_view::npos) at = file_name.find("_5");
    const std::string_view from = at == std::string_view::npos ? file_name : file_name.substr(at + 1);
    return PAD_FIELD(from, 3);
}

namespace {

using U128 = unsigned __int128;
struct POWERS_OF_TEN {
    U128 P[28];
    constexpr POWERS_OF_TEN() : P() {
        P[0] = 1;
        for (int k = 1; k < 28; ++k) P[k] = P[k - 1] * 10;
    }
};
constexpr POWERS_OF_TEN TEN;

// Writes FREE_FORM_REAL(value) at out when it is one of the usual 15-character texts
// (fixed form below 10^7, or exponent form down to 10^-20), rounded with integer
// arithmetic on the float's own bits; false, with nothing written, for the rest.
bool PUT_FREE_FORM_REAL_15(char* out, float value) {
    const float av = std::fabs(value);
    if (av >= 1.0e-20f && av < 1.0e7f) {
        // av is a normal float here: its 24-bit significand and binary exponent from its bits
        std::uint32_t bits = 0;
        std::memcpy(&bits, &av, sizeof bits);
        const std::uint64_t M = (bits & 0x7fffffu) | 0x800000u;                // av = M / 2^shift
        const int e2 = static_cast<int>(bits >> 23) - 126;                     // av in [2^(e2-1), 2^e2)
        const int shift = 24 - e2;                                              // 0..90
        // exp10: the power of ten of the value's first digit, plus one (0.d1..d7 * 10^exp10),
        // estimated from e2 (floor((e2 - 1) * log10(2)), exact in integers this near 0):
        // never above the true one and at most one below; the passes below find the one
        // power whose seven digits lie in [10^6, 10^7)
        int exp10 = (((e2 - 1) * 78913) >> 18) + 1;
        std::uint64_t N = 0;
        for (int pass = 0; pass < 4; ++pass) {
            const int k = 7 - exp10;
            if (k < 0 || k > 27) break;
            std::uint64_t q = 0;   // the first 7 digits, cut
            bool up = false;       // the rest is half a unit or more: halves away from zero
            if (k <= 11 && shift < 64) {   // the product fits 64 bits (M < 2^24, 10^11 < 2^37)
                const std::uint64_t P = M * static_cast<std::uint64_t>(TEN.P[k]);
                q = P >> shift;
                up = shift > 0 && (P & ((std::uint64_t{1} << shift) - 1)) >= (std::uint64_t{1} << (shift - 1));
            } else {
                const U128 P = U128{M} * TEN.P[k];
                const U128 q128 = P >> shift;
                if (q128 >= TEN.P[7]) { ++exp10; continue; }
                q = static_cast<std::uint64_t>(q128);
                up = shift > 0 && (P & ((U128{1} << shift) - 1)) >= (U128{1} << (shift - 1));
            }
            if (q >= 10000000u) { ++exp10; continue; }
            if (q < 1000000u) { --exp10; continue; }
            N = up ? q + 1 : q;
            if (N == 10000000u) {   // 9999999.5 -> 1000000 one place up
                N = 1000000u;
                ++exp10;
            }
            break;
        }
        if (N != 0 && exp10 <= 7 && exp10 > -100) {
            char digits[7];
            auto n = static_cast<unsigned long>(N);
            for (int i = 6; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
            // either form is 15 characters, right-aligned
            char* const field = out;
            std::memset(field, ' ', 15);
            char text[16];
            int len = 0;
            if (value < 0.0f) text[len++] = '-';
            if (exp10 >= 0) {   // fixed form, right-aligned in 11, then 4 blanks
                if (exp10 == 0) text[len++] = '0';
                for (int i = 0; i < exp10; ++i) text[len++] = digits[i];
                text[len++] = '.';
                for (int i = exp10; i < 7; ++i) text[len++] = digits[i];
                std::memcpy(field + (11 - len), text, static_cast<std::size_t>(len));
            } else {
                text[len++] = '0';   // exponent form, right-aligned in 15
                text[len++] = '.';
                for (int i = 0; i < 7; ++i) text[len++] = digits[i];
                text[len++] = 'E';
                text[len++] = '-';
                text[len++] = static_cast<char>('0' - exp10 / 10);
                text[len++] = static_cast<char>('0' - exp10 % 10);
                std::memcpy(field + (15 - len), text, static_cast<std::size_t>(len));
            }
            return true;
        }
    }
    return false;
}

}  // namespace

void APPEND_FREE_FORM_REAL(std::string& out, float value) {
    char field[15];
    if (PUT_FREE_FORM_REAL_15(field, value)) out.append(field, sizeof field);
    else out += FREE_FORM_REAL(value);
}

namespace {

// One record ("##", name, grid points, "==") of a resampled reference spectrum, as text.
bool RECORD_TEXT(const REFERENCE_SPECTRUM& ref, const std::string& name, float step, std::string& text) {
    const int numdata = static_cast<int>(ref.X.size());
    if (numdata < 1) return false;
    // the slow table gets about twice the step-1.0 grid, the fast one about twice the step-2.0 grid
    int n = GRID_CAPACITY(ref.X.front(), ref.X.back(), step == 2.0f ? 1.0f : 2.0f);
    if (n < 1) return false;
    thread_local INT_TABLE grid;   // keeps its capacity from record to record
    FILL_INT_DATA(ref.X.data(), ref.Y.data(), numdata, grid, n, step);
    if (n < 1) return false;
    NORMALIZE_INT_DATA(grid, n);
    text.clear();
    text += "##\r\n";
    text += name;
    text += "\r\n";
    // The points' lines are written in place, not appended value by value (most of the
    // compile's time): each takes 32 characters unless a value has a longer text.
    constexpr std::size_t LINE = 32;
    std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(n) * LINE);
    for (int j = 0; j < n; ++j) {
        const auto k = static_cast<std::size_t>(j);
        char* const p = text.data() + at;
        if (PUT_FREE_FORM_REAL_15(p, grid.X[k]) && PUT_FREE_FORM_REAL_15(p + 15, grid.Y[k])) {
            p[30] = '\r';
            p[31] = '\n';
            at += LINE;
            continue;
        }
        std::string line;
        APPEND_FREE_FORM_REAL(line, grid.X[k]);
        APPEND_FREE_FORM_REAL(line, grid.Y[k]);
        line += "\r\n";
        const std::size_t room = line.size() + static_cast<std::size_t>(n - j - 1) * LINE;
        if (text.size() - at < room) text.resize(at + room);
        std::memcpy(text.data() + at, line.data(), line.size());
        at += line.size();
    }
    text.resize(at);
    text += "==\r\n";
    return true;
}

}  // namespace

bool APPEND_LIBRARY_RECORD(const REFERENCE_SPECTRUM& ref, const std::string& name, float step,
                           std::vector<std::string>& lines) {
    std::string text;
    if (!RECORD_TEXT(ref, name, step, text)) return false;
    std::size_t pos = 0;
    std::string_view line;
    while (NEXT_LINE(text, pos, line)) lines.emplace_back(line);
    return true;
}

static bool IS_LIBRARY_OWN_FILE(std::string_view name) {
    return name.substr(0, 11) == "RamanSearch" || name.substr(0, 11) == "Consistency";
}

namespace {

// What one folder entry gives the four files: both records and the five name-info lines,
// or nothing; SKIPPED for a reference file that gave nothing (it cannot be read, holds
// no data line or no usable grid).
struct COMPILED_ENTRY {
    bool COMPILED = false, SKIPPED = false;
    std::string NAME, SLOW, FAST;
    std::string INFO[5];
};

// A file's bytes read whole into a buffer that keeps its capacity from file to file
// (under Wine, every fresh large block costs page faults). The file is opened once,
// without asking for its kind or size beforehand (each a file-system call, dear under
// Wine). False when it cannot be opened or read.
class WHOLE_FILE_BUFFER {
  public:
    bool READ(const std::string& path) {
        const std::optional<std::size_t> size = READ_WHOLE_FILE(path, data_);
        size_ = size.value_or(0);
        return size.has_value();
    }
    std::string_view BYTES() const { return std::string_view(data_.data(), size_); }

  private:
    std::vector<char> data_;
    std::size_t size_ = 0;
};

// One folder entry as read for its compilation: its file's bytes, or why there are none.
struct READ_ENTRY {
    enum { PASSED_OVER, UNREADABLE, READ } STATE = PASSED_OVER;
    WHOLE_FILE_BUFFER FILE;
};

// Reads a folder entry's file into r; is_folder tells the listing's kind of entry
// (sub-folders and the library's own files are passed over, unseen).
void READ_ENTRY_FILE(const std::string& folder, const std::string& file_name, bool is_folder, READ_ENTRY& r) {
    r.STATE = READ_ENTRY::PASSED_OVER;
    if (is_folder || IS_LIBRARY_OWN_FILE(file_name)) return;
    const std::string path = folder + STRIP_BLANKS(file_name);
    if (r.FILE.READ(path)) r.STATE = READ_ENTRY::READ;
    else if (IS_FILE(path)) r.STATE = READ_ENTRY::UNREADABLE;   // else vanished since the listing
}

// One folder entry compiled into c, whose strings keep their capacity.
void COMPILE_ENTRY(const READ_ENTRY& r, const std::string& file_name, COMPILED_ENTRY& c) {
    c.COMPILED = false;
    c.SKIPPED = r.STATE != READ_ENTRY::PASSED_OVER;
    c.NAME.clear();
    c.SLOW.clear();
    c.FAST.clear();
    for (std::string& info : c.INFO) info.clear();
    if (r.STATE != READ_ENTRY::READ) return;
    thread_local REFERENCE_SPECTRUM ref;   // keeps its capacity from entry to entry
    READ_REFERENCE_INTO(r.FILE.BYTES(), ref);
    c.NAME = STRIP_BLANKS(file_name);
    // both records or neither, so the four files stay in step
    if (!RECORD_TEXT(ref, c.NAME, 1.0f, c.SLOW) || !RECORD_TEXT(ref, c.NAME, 2.0f, c.FAST)) {
        c.SLOW.clear();
        c.FAST.clear();
        return;
    }
    c.INFO[0] = ref.ZIRVOID;
    c.INFO[1] = ref.NAMES;
    c.INFO[2] = ref.LOCALITY;
    c.INFO[3] = ref.CHEMISTRY;
    c.INFO[4] = LASER_WAVE_OF_NAME(c.NAME);
    c.COMPILED = true;
    c.SKIPPED = false;
}

// WRITER: a FILE_WRITER, or the compile's LIBRARY_OUT.
template <class WRITER>
void APPEND_ENTRY(const COMPILED_ENTRY& c, WRITER& slow, WRITER& fast, WRITER& name_info) {
    slow.WRITE(c.SLOW);
    fast.WRITE(c.FAST);
    for (const std::string& line : c.INFO) name_info.LINE(line);
}

}  // namespace

bool READ_AND_APPEND_SEARCH_FILE(const std::string& folder, const std::string& file_name, FILE_WRITER& slow,
                                 FILE_WRITER& fast, FILE_WRITER& name_info) {
    READ_ENTRY r;
    READ_ENTRY_FILE(folder, file_name, IS_FOLDER(folder + STRIP_BLANKS(file_name)), r);
    COMPILED_ENTRY c;
    COMPILE_ENTRY(r, file_name, c);
    if (c.COMPILED) APPEND_ENTRY(c, slow, fast, name_info);
    return c.COMPILED;
}

// The folder's listed entries by name: the same order on every system and every run.
// The writers' temporaries are no references.
static std::vector<FOLDER_ENTRY> BY_NAME(std::vector<FOLDER_ENTRY>& entries) {
    std::vector<FOLDER_ENTRY> kept;
    for (FOLDER_ENTRY& entry : entries) {
        if (entry.name == "." || entry.name == ".." || IS_WRITER_TEMPORARY(entry.name)) continue;
        kept.push_back(std::move(entry));
    }
    std::sort(kept.begin(), kept.end(), [](const FOLDER_ENTRY& a, const FOLDER_ENTRY& b) { return a.name < b.name; });
    return kept;
}

// ---- the stamp -----------------------------------------------------------------------------

namespace {

const char* const STAMPED_FILES[] = {SLOW_FILE_NAME, FAST_FILE_NAME, NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME};
constexpr const char* STAMP_HEADER = "Raman library stamp";
constexpr std::size_t STAMP_PART = std::size_t{64} << 10;

void FNV1A(std::uint64_t& h, const char* bytes, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        h ^= static_cast<unsigned char>(bytes[k]);
        h *= 0x100000001b3ULL;
    }
}

// Where a file of `size` bytes has its tail part for the digest (its head part is its
// first 64 KiB, or all of it).
unsigned long long TAIL_FROM(unsigned long long size) {
    return size > STAMP_PART ? std::max<unsigned long long>(size - STAMP_PART, STAMP_PART) : size;
}

// "<size> <digest>" of a file of size bytes: the FNV-1a digest of its head and tail parts.
std::string PRINT_OF(unsigned long long size, std::string_view head, std::string_view tail) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    FNV1A(h, head.data(), head.size());
    FNV1A(h, tail.data(), tail.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::to_string(size) + " " + hex;
}

// The print of the file at path as it is on the disk; empty when it cannot be read.
std::string FINGERPRINT(const std::string& path) {
    const std::optional<unsigned long long> size = FILE_SIZE(path);
    if (!size) return {};
    std::FILE* f = OPEN_FILE(path, "rb");
    if (!f) return {};
    std::string head(static_cast<std::size_t>(std::min<unsigned long long>(*size, STAMP_PART)), '\0'), tail;
    bool ok = std::fread(head.data(), 1, head.size(), f) == head.size();
    const unsigned long long from = TAIL_FROM(*size);
    if (ok && from < *size) {
        tail.resize(static_cast<std::size_t>(*size - from));
        ok = SEEK_FILE(f, from) && std::fread(tail.data(), 1, tail.size(), f) == tail.size();
    }
    std::fclose(f);
    return ok ? PRINT_OF(*size, head, tail) : std::string();
}

// The lines of the name-list file (what the search lists), counted as they are read.
long long NAME_LIST_LINES(const std::string& path) {
    std::FILE* f = OPEN_FILE(path, "rb");
    if (!f) return -1;
    std::vector<char> buf(std::size_t{1} << 16);
    long long lines = 0;
    char last = '\n';
    for (std::size_t got; (got = std::fread(buf.data(), 1, buf.size(), f)) > 0;) {
        lines += std::count(buf.data(), buf.data() + got, '\n');
        last = buf[got - 1];
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return -1;
    return last == '\n' ? lines : lines + 1;
}

// The stamp's lines for the four files' prints (in the order of STAMPED_FILES).
std::vector<std::string> STAMP_LINES(long long entries, const std::string& compile_id, const std::string (&prints)[4]) {
    std::vector<std::string> lines{STAMP_HEADER, "compile " + compile_id, "entries " + std::to_string(entries)};
    for (int k = 0; k < 4; ++k) lines.push_back(std::string(STAMPED_FILES[k]) + " " + prints[k]);
    return lines;
}

}  // namespace

std::string NEW_COMPILE_ID() {
    std::random_device random;
    const auto now = static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
    char id[40];
    std::snprintf(id, sizeof id, "%016llx-%08x", now, static_cast<unsigned>(random()));
    return id;
}

std::vector<std::string> LIBRARY_STAMP_LINES(const std::string& folder, long long entries, const std::string& compile_id) {
    std::string prints[4];
    for (int k = 0; k < 4; ++k)
        if ((prints[k] = FINGERPRINT(folder + STAMPED_FILES[k])).empty()) return {};
    return STAMP_LINES(entries, compile_id, prints);
}

LIBRARY_STATE LIBRARY_STATE_OF(const std::string& folder, std::string* compile_id, long long* entry_count) {
    if (!IS_FILE(folder + SLOW_FILE_NAME)) return LIBRARY_STATE::NOT_COMPILED;
    std::vector<std::string> stamp;
    if (!IS_FILE(folder + STAMP_FILE_NAME) || !READ_TEXT_LINES(folder + STAMP_FILE_NAME, stamp) || stamp.size() != 7 ||
        stamp[0] != STAMP_HEADER || !stamp[1].starts_with("compile ") || !stamp[2].starts_with("entries "))
        return LIBRARY_STATE::OUT_OF_STEP;
    const std::string id = stamp[1].substr(8);
    const std::optional<int> entries = PARSE_INT(std::string_view(stamp[2]).substr(8));
    if (!entries || NAME_LIST_LINES(folder + NAME_LIST_FILE_NAME) != *entries) return LIBRARY_STATE::OUT_OF_STEP;
    if (LIBRARY_STAMP_LINES(folder, *entries, id) != stamp) return LIBRARY_STATE::OUT_OF_STEP;
    if (compile_id) *compile_id = id;
    if (entry_count) *entry_count = *entries;
    return LIBRARY_STATE::IN_STEP;
}

// ---- messages ----------------------------------------------------------------------------------

std::string EXAM_TOO_FEW_ENTRIES_TEXT(long long entries) {
    return "The consistency exam compares the library's entries with each other, and the library holds only " +
           std::to_string(entries) + (entries == 1 ? " entry" : " entries") + ". The former reports are kept.";
}

std::string NO_REFERENCES_TEXT(const std::string& folder) {
    return "No reference spectra were found. Put the reference spectrum files into the folder " +
           TRIM_RIGHT(folder) + " and press Compile.";
}

std::string SKIPPED_REFERENCES_TEXT(const std::vector<std::string>& names) {
    const std::size_t n = names.size(), shown = std::min<std::size_t>(n, SKIPPED_NAMES_SHOWN);
    std::string list;
    for (std::size_t k = 0; k < shown; ++k) list += (k == 0 ? "" : ", ") + names[k];
    if (n > shown) list += " and " + std::to_string(n - shown) + " more";
    return n == 1 ? "1 file in the library folder was left out of the library, as it holds no usable spectrum "
                    "(two numbers a line, x rising): " + list + "."
                  : std::to_string(n) + " files in the library folder were left out of the library, as they hold "
                    "no usable spectrum (two numbers a line, x rising): " + list + ".";
}

std::string LIBRARY_NOT_COMPILED_TEXT(const std::string& folder_in, COMPILE_FAULT fault, const std::string& file,
                                      LIBRARY_STATE now) {
    const std::string folder = TRIM_RIGHT(folder_in);
    std::string text;
    switch (fault) {
    case COMPILE_FAULT::PLACE_TAKEN:
        text = "A folder named " + file + " stands in the Raman library folder " + folder +
               " where the library's own file of that name belongs, so the library cannot be compiled there. Move or "
               "rename that folder.";
        break;
    case COMPILE_FAULT::NOT_LISTED:
        text = "The Raman library folder " + folder +
               " could not be listed to its end (no right to read it, or a network folder that failed), so the "
               "library was not compiled.";
        break;
    case COMPILE_FAULT::HELD:
        text = "The library file " + file + " in the folder " + folder +
               " is held open by another program, so the newly compiled library could not take its place.";
        break;
    case COMPILE_FAULT::DISK_FULL:
        text = "The compiled Raman library could not be written in the folder " + folder + ": the disk is full.";
        break;
    case COMPILE_FAULT::NOT_WRITTEN:
        text = "The compiled Raman library could not be written in the folder " + folder +
               ": the system refused to write its file " + file + ".";
        break;
    }
    switch (now) {
    case LIBRARY_STATE::IN_STEP: return text + " The former library files are kept.";
    case LIBRARY_STATE::OUT_OF_STEP:
        return text + " The library files there do not belong together, so nothing is listed from them: press "
                      "Compile to compile them again.";
    case LIBRARY_STATE::NOT_COMPILED: break;
    }
    return text + " There is no compiled library there: press Compile to compile it.";
}

// ---- the library folder's lock -------------------------------------------------------------------

namespace {

// What the library work tells the user while it holds the library: a message box waits
// for the user, and another copy must not wait for that, so the messages are told in
// order once the command's work on the library is over.
struct HELD_MESSAGE {
    std::string TEXT, TITLE;
};
std::vector<HELD_MESSAGE> HELD_MESSAGES;

FILE_LOCK LIBRARY_LOCK;
bool LOCK_ALONE = false;   // the lock is held exclusively
int HOLDS = 0;             // LIBRARY_HOLDs alive in this copy (the outermost one acts)

// Takes the library folder's lock; when another copy keeps it, says so on the page and
// waits, then shows `status` again. A lock that cannot be had at all (a folder the user
// may only read, where no copy can compile either) lets the work go on without.
void TAKE_LIBRARY_LOCK(bool alone, const char* status) {
    LOCK_ALONE = false;
    if (RAMAN_LIB_FOLDER.empty()) return;   // no library paths yet: no file is made anywhere else
    const std::string path = RAMAN_LIB_FOLDER + LOCK_FILE_NAME;
    FILE_LOCK::RESULT got = LIBRARY_LOCK.TAKE(path, alone, false);
    if (got == FILE_LOCK::RESULT::BUSY) {
        RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
        page.SET_STATUS_TEXT(TXT_WAITING_FOR_ANOTHER_COPY);
        if (LIBRARY_WAIT_HOOK) LIBRARY_WAIT_HOOK();
        got = LIBRARY_LOCK.TAKE(path, alone, true);
        page.SET_STATUS_TEXT(status);
    }
    LOCK_ALONE = alone && got == FILE_LOCK::RESULT::TAKEN;
}

}  // namespace

void TELL(const std::string& text, const std::string& title) {
    if (HOLDS > 0) HELD_MESSAGES.push_back({text, title});
    else CURRENT_RAMAN_PAGE().SHOW_MESSAGE(text, title);
}

LIBRARY_HOLD::LIBRARY_HOLD(bool alone, const char* status) : status_(status) {
    if (HOLDS++ == 0) TAKE_LIBRARY_LOCK(alone, status_);
}

LIBRARY_HOLD::~LIBRARY_HOLD() {
    if (--HOLDS > 0) return;
    LIBRARY_LOCK.RELEASE();
    LOCK_ALONE = false;
    std::vector<HELD_MESSAGE> told;
    told.swap(HELD_MESSAGES);
    try {
        for (const HELD_MESSAGE& m : told) CURRENT_RAMAN_PAGE().SHOW_MESSAGE(m.TEXT, m.TITLE);
    } catch (...) {   // a destructor lets nothing out; the rest cannot be told
    }
}

void LIBRARY_HOLD::ALONE() {
    if (HOLDS == 1 && !LOCK_ALONE) TAKE_LIBRARY_LOCK(true, status_);   // lets go of the shared lock first
}

void LIBRARY_HOLD::LET_GO() {
    if (HOLDS != 1) return;
    LIBRARY_LOCK.RELEASE();
    LOCK_ALONE = false;
}

bool LIBRARY_HOLD::IS_ALONE() const { return LOCK_ALONE; }

// ---- the compile ----------------------------------------------------------------------------

namespace {

// How many bytes of records the compile writes before it puts them on the disk beside its work.
constexpr std::size_t SYNC_RECORDS_EVERY = std::size_t{128} << 20;
// A disk with less room than this is full for a write that failed: the writers hand the
// system at most a megabyte at a time.
constexpr unsigned long long FULL_DISK_ROOM = std::uint64_t{4} << 20;

const char* const LIBRARY_OWN_NAMES[] = {SLOW_FILE_NAME, FAST_FILE_NAME, NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME,
                                         STAMP_FILE_NAME, LOCK_FILE_NAME};

bool DISK_FULL(const std::string& folder) {
    const std::optional<unsigned long long> room = ROOM_ON_DISK(folder);
    return room && *room < FULL_DISK_ROOM;
}

// A library file written through its temporary, with the size and the digest parts of
// what was written taken on the way: the stamp is made from them, never from the files
// on the disk (which another compile could have put there).
class LIBRARY_OUT {
  public:
    explicit LIBRARY_OUT(const std::string& path) : path_(path), file_(path) {}
    bool OK() const { return file_.OK(); }
    const std::string& PATH() const { return path_; }
    FILE_WRITER& FILE() { return file_; }
    void WRITE(std::string_view bytes) {
        file_.WRITE(bytes);
        if (head_.size() < STAMP_PART) head_.append(bytes.substr(0, STAMP_PART - head_.size()));
        // the last 64 KiB at least: every write is kept until a quarter megabyte has gathered
        if (bytes.size() >= STAMP_PART) {
            tail_.assign(bytes.substr(bytes.size() - STAMP_PART));
        } else {
            if (tail_.size() + bytes.size() > 4 * STAMP_PART) tail_.erase(0, tail_.size() - (STAMP_PART - bytes.size()));
            tail_.append(bytes);
        }
        size_ += bytes.size();
    }
    void LINE(std::string_view text) {
        WRITE(text);
        WRITE("\r\n");
    }
    // "<size> <digest>" as the stamp holds it, for the bytes written.
    std::string PRINT() const {
        const auto tail = static_cast<std::size_t>(size_ - TAIL_FROM(size_));
        return PRINT_OF(size_, head_, std::string_view(tail_).substr(tail_.size() - tail));
    }

  private:
    std::string path_;
    FILE_WRITER file_;
    unsigned long long size_ = 0;
    std::string head_, tail_;
};

// The four library files as one compile writes them.
struct LIBRARY_FILES {
    LIBRARY_OUT NAMES{RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME}, INFO{NAME_INFO_PATH},
        FAST{RAMAN_LIB_FOLDER + FAST_FILE_NAME}, SLOW{RAMAN_LIB_FOLDER + SLOW_FILE_NAME};
    // in the order they are put in place: the slow file last of the four, since its
    // presence means "compiled"
    LIBRARY_OUT* IN_ORDER[4] = {&NAMES, &INFO, &FAST, &SLOW};
    // the first that could not be written; nullptr when all were
    const LIBRARY_OUT* NOT_WRITTEN() const {
        for (const LIBRARY_OUT* f : IN_ORDER)
            if (!f->OK()) return f;
        return nullptr;
    }
};

// Why a compile stopped.
struct COMPILE_FAILURE {
    bool FAILED = false;
    COMPILE_FAULT FAULT = COMPILE_FAULT::NOT_WRITTEN;
    std::string FILE;   // the library file's name concerned
};
COMPILE_FAILURE FAILURE(COMPILE_FAULT fault, const std::string& path = {}) {
    return {true, fault, SPLIT_PROGRAM_NAME(path).FILE};
}
// A file that could not be written: the disk is full, or the system refused it.
COMPILE_FAILURE NOT_WRITTEN(const std::string& path) {
    return FAILURE(DISK_FULL(RAMAN_LIB_FOLDER) ? COMPILE_FAULT::DISK_FULL : COMPILE_FAULT::NOT_WRITTEN, path);
}

// A library file's place taken by a folder: its name; empty when there is none.
std::string LIBRARY_PLACE_TAKEN() {
    for (const char* name : LIBRARY_OWN_NAMES)
        if (IS_FOLDER(RAMAN_LIB_FOLDER + name)) return name;
    return {};
}

// Lists the library folder (names no program name can give go to unusable); false when
// it could not be listed to its end.
bool LIST_LIBRARY_FOLDER(std::vector<FOLDER_ENTRY>& listed, std::vector<std::string>& unusable) {
    if (LIST_LIBRARY_FOLDER_HOOK) return LIST_LIBRARY_FOLDER_HOOK(RAMAN_LIB_FOLDER, listed, &unusable);
    return LIST_FOLDER(RAMAN_LIB_FOLDER, listed, &unusable);
}

// A temporary of one of the library's own files (as its writer or a compile putting the
// files in place names it).
bool IS_LIBRARY_TEMPORARY(std::string_view name) {
    if (!IS_WRITER_TEMPORARY(name)) return false;
    const std::string_view file = name.substr(0, name.size() - std::string_view(".~vx01234567").size());
    for (const char* own : LIBRARY_OWN_NAMES)
        if (file == own) return true;
    return false;
}

// The temporaries in the listing: those of the library's own files are a compile's that
// ended without putting them in place (its copy was killed): with the lock held alone no
// other compile can own them, and they go whatever their age (never a link of such a
// name, nor what it leads to). Another writer's (a
// reference file being rebuilt) goes only once it is stale, as every writer's sweep
// does. One listing serves both (each is dear under Wine).
void SWEEP_TEMPORARIES(const std::vector<FOLDER_ENTRY>& listed, bool alone) {
    if (alone)
        for (const FOLDER_ENTRY& entry : listed)
            if (!entry.folder && !entry.link && IS_LIBRARY_TEMPORARY(entry.name))
                REMOVE_OLD_FILE(RAMAN_LIB_FOLDER + entry.name, std::chrono::seconds(0));
    REMOVE_STALE_TEMPORARIES(RAMAN_LIB_FOLDER, listed);
}

// What the library's files were written from.
struct WRITTEN {
    int ENTRIES = 0;                    // compiled entries
    std::vector<std::string> SKIPPED;   // files with no usable spectrum, and names no program name can give
};

// Reads, compiles and writes the listed references into the four files, a batch of
// entries at a time on all cores, so that memory does not grow with the library.
WRITTEN WRITE_LIBRARY_FILES(std::vector<FOLDER_ENTRY>& listed, std::vector<std::string>& unusable, LIBRARY_FILES& out) {
    std::vector<FOLDER_ENTRY> entries;
    for (FOLDER_ENTRY& entry : BY_NAME(listed))
        if (entry.name.substr(0, 11) != "RamanSearch") entries.push_back(std::move(entry));
    // Three batches of entries are under way at once: two threads read the files of one,
    // all cores compile the one read before, and the one compiled before that is written
    // in entry order, so the files are the same as entry by entry. Under Wine every file
    // opened and closed waits for the one server process: two readers overlap those waits,
    // while readers on every core (and the compilers' work beside them) crowd the server
    // out and read several times slower. A batch holds twelve entries a core: each step
    // hands work to the workers and waits for them, a round of wake-ups that costs under
    // Wine, and half as many steps saved a tenth of the compile there, for about 15 MB
    // more held at once. The batches' buffers keep their capacity.
    const std::size_t batch = 12 * CORE_COUNT();
    const std::size_t batches = (entries.size() + batch - 1) / batch;
    std::vector<READ_ENTRY> read[2];
    std::vector<COMPILED_ENTRY> made[2];
    auto read_batch = [&](std::size_t b) {
        std::vector<READ_ENTRY>& into = read[b % 2];
        into.resize(std::min(batch, entries.size() - b * batch));
        const std::size_t half = (into.size() + 1) / 2;
        RUN_ON_ALL_CORES(2, [&](std::size_t t) {
            for (std::size_t k = t * half; k < std::min(into.size(), (t + 1) * half); ++k)
                READ_ENTRY_FILE(RAMAN_LIB_FOLDER, entries[b * batch + k].name, entries[b * batch + k].folder, into[k]);
        });
    };
    auto compile_batch = [&](std::size_t b) {
        const std::vector<READ_ENTRY>& in = read[b % 2];
        std::vector<COMPILED_ENTRY>& into = made[b % 2];
        into.resize(in.size());
        RUN_ON_ALL_CORES(into.size(), [&](std::size_t k) { COMPILE_ENTRY(in[k], entries[b * batch + k].name, into[k]); });
    };
    WRITTEN written;
    written.SKIPPED = unusable;   // told with the files that hold no spectrum
    std::size_t unsynced = 0;   // bytes of the records written since they last went to the disk
    auto write_batch = [&](std::size_t b) {
        const std::vector<COMPILED_ENTRY>& done = made[b % 2];
        for (std::size_t k = 0; k < done.size(); ++k) {
            // an entry gets its name-list line only with its records, so the list, the
            // records and the details of one entry always share one position
            if (done[k].COMPILED) {
                APPEND_ENTRY(done[k], out.SLOW, out.FAST, out.INFO);
                out.NAMES.LINE(STRIP_BLANKS(entries[b * batch + k].name));
                unsynced += done[k].SLOW.size() + done[k].FAST.size();
                ++written.ENTRIES;
            } else if (done[k].SKIPPED) {
                written.SKIPPED.push_back(STRIP_BLANKS(entries[b * batch + k].name));
            }
        }
    };
    // The records go to the disk while the compile goes on, beside its other work, so that
    // putting the files in place at the end waits for a last part only (a large library
    // writes gigabytes). One such job at a time; it is done before the files are put in place.
    std::atomic<bool> syncing{false};
    std::unique_ptr<BACKGROUND_JOB> syncer;
    auto sync_records = [&] {
        if (unsynced < SYNC_RECORDS_EVERY || syncing) return;
        if (syncer) syncer->WAIT();
        syncing = true;
        unsynced = 0;
        syncer = std::make_unique<BACKGROUND_JOB>([&out, &syncing] {
            out.SLOW.FILE().SYNC_SO_FAR();
            out.FAST.FILE().SYNC_SO_FAR();
            syncing = false;
        });
    };
    // step s reads batch s, compiles batch s - 1 and writes batch s - 2
    for (std::size_t s = 0; s < batches + 2; ++s) {
        std::unique_ptr<BACKGROUND_JOB> reader, compiler;   // waited for on every path out
        if (s < batches) reader = std::make_unique<BACKGROUND_JOB>([&read_batch, s] { read_batch(s); });
        if (s >= 1 && s <= batches) compiler = std::make_unique<BACKGROUND_JOB>([&compile_batch, s] { compile_batch(s - 1); });
        if (s >= 2) {
            write_batch(s - 2);
            sync_records();
        }
        if (reader) reader->WAIT();
        if (compiler) compiler->WAIT();
    }
    if (syncer) syncer->WAIT();
    return written;
}

// A free name for a temporary beside path: the writers' form, so that a sweep knows it.
std::string FREE_TEMPORARY_NAME(const std::string& path) {
    for (;;) {
        std::string name = TEMPORARY_NAME_BESIDE(path);
        if (!PATH_EXISTS(name)) return name;
    }
}

// Puts the four written files and then their stamp in place of the former ones, so that
// the folder holds one whole library after it, the former or the new: the former files
// are moved aside first (a file held open by another program cannot be, and nothing is
// put in place then) and are put back when any new one cannot be put in its place; they
// go only once all five are in place. The stamp is made from what this compile wrote.
COMPILE_FAILURE PUT_LIBRARY_IN_PLACE(LIBRARY_FILES& out, int entries, const std::string& id) {
    if (const LIBRARY_OUT* failed = out.NOT_WRITTEN()) return NOT_WRITTEN(failed->PATH());
    std::string prints[4];
    const LIBRARY_OUT* const stamped[4] = {&out.SLOW, &out.FAST, &out.NAMES, &out.INFO};   // as STAMPED_FILES
    for (int k = 0; k < 4; ++k) prints[k] = stamped[k]->PRINT();
    const std::string stamp_path = RAMAN_LIB_FOLDER + STAMP_FILE_NAME;
    FILE_WRITER stamp(stamp_path);
    for (const std::string& line : STAMP_LINES(entries, id, prints)) {
        stamp.WRITE(line);
        stamp.WRITE("\r\n");
    }
    if (!stamp.OK()) return NOT_WRITTEN(stamp_path);
    FILE_WRITER* const files[5] = {&out.NAMES.FILE(), &out.INFO.FILE(), &out.FAST.FILE(), &out.SLOW.FILE(), &stamp};
    const std::string paths[5] = {out.NAMES.PATH(), out.INFO.PATH(), out.FAST.PATH(), out.SLOW.PATH(), stamp_path};
    // The former files moved aside go once all five new ones are in place, and are put back
    // in theirs on every other way out, a failure thrown by the work too (a file not put
    // back leaves the library out of step: it is compiled again, never listed).
    struct ASIDE {
        const std::string (&PATHS)[5];
        std::vector<std::pair<std::string, std::string>> MOVED;   // former file, where it went
        int PLACED = 0;                                            // new files in place
        bool DONE = false;
        ~ASIDE() {
            try {
                if (DONE) {
                    for (const auto& moved : MOVED) REMOVE_PATH(moved.second);   // one still held goes at the next compile
                    return;
                }
                for (int k = 0; k < PLACED; ++k) REMOVE_PATH(PATHS[k]);
                for (const auto& [path, moved] : MOVED) RENAME_OVER(moved, path, true);
            } catch (...) {   // a destructor lets nothing out
            }
        }
    } aside{paths, {}, 0, false};
    aside.MOVED.reserve(5);
    for (const std::string& path : paths) {
        if (!IS_FILE(path)) continue;
        std::pair<std::string, std::string> move{path, FREE_TEMPORARY_NAME(path)};
        if (!RENAME_OVER(move.first, move.second)) return FAILURE(COMPILE_FAULT::HELD, path);
        aside.MOVED.push_back(std::move(move));
    }
    for (; aside.PLACED < 5; ++aside.PLACED) {
        const int k = aside.PLACED;
        const bool full = DISK_FULL(RAMAN_LIB_FOLDER);   // before the last flush, whose failure frees its room
        bool committed = false;
        if (FAIL_LIBRARY_COMMIT_HOOK == k + 1) files[k]->DISCARD();
        else committed = files[k]->COMMIT();
        if (!committed) {
            FAIL_LIBRARY_COMMIT_HOOK = 0;
            return FAILURE(full ? COMPILE_FAULT::DISK_FULL : COMPILE_FAULT::NOT_WRITTEN, paths[k]);
        }
    }
    FAIL_LIBRARY_COMMIT_HOOK = 0;
    aside.DONE = true;
    return {};
}

// The library files of a folder without references go: nothing is left to search, so
// the page shows its compile state and the next Compile tries again.
void REMOVE_LIBRARY_FILES() {
    REMOVE_PATH(RAMAN_LIB_FOLDER + STAMP_FILE_NAME);   // first: what stays of the rest is never listed
    for (const char* name : STAMPED_FILES) REMOVE_PATH(RAMAN_LIB_FOLDER + name);
}

// The names and details of the whole library on disk, of compile `id`: those of another
// compile (another copy of the program compiled meanwhile) are dropped and these loaded
// and listed in their place; true when that was done.
bool LOAD_ENTRIES_OF(const std::string& id) {
    if (id == LOADED_COMPILE_ID) return false;
    FORGET_LIBRARY_ENTRIES();
    LOADED_COMPILE_ID = id;
    LOAD_LIBRARY_NAMES(RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME);
    return true;
}

// The list of the library on disk as it is, whole, with its own names and details; the
// compile state when it is not whole.
void LIST_LIBRARY_ON_DISK() {
    std::string id;
    if (LIBRARY_STATE_OF(RAMAN_LIB_FOLDER, &id) != LIBRARY_STATE::IN_STEP) {
        FORGET_LIBRARY_ENTRIES();
        LOADED_COMPILE_ID.clear();
        RAMAN_LIBRARY_LIST(0);   // the page offers Compile
        return;
    }
    if (!LOAD_ENTRIES_OF(id)) LOAD_LIBRARY_NAMES(RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME);
}

// The compile proper, with the library's lock held (alone, unless no lock can be had
// there): list the folder, sweep, read, compile and write, put in place with the stamp.
// Its failure is told (its cause, and what the folder holds now) and the list shows
// the library that is there.
bool COMPILE_LIBRARY_FILES(bool alone) {
    if (!IS_FOLDER(RAMAN_LIB_FOLDER)) return false;
    RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
    const auto failed = [](const COMPILE_FAILURE& f) {
        TELL(LIBRARY_NOT_COMPILED_TEXT(RAMAN_LIB_FOLDER, f.FAULT, f.FILE, LIBRARY_STATE_OF(RAMAN_LIB_FOLDER)),
             TTL_RAMAN_LIBRARY);
        LIST_LIBRARY_ON_DISK();   // the former library, kept whole, or the compile state
        return false;
    };
    if (const std::string taken = LIBRARY_PLACE_TAKEN(); !taken.empty())
        return failed(FAILURE(COMPILE_FAULT::PLACE_TAKEN, taken));
    std::vector<FOLDER_ENTRY> listed;
    std::vector<std::string> unusable;
    if (!LIST_LIBRARY_FOLDER(listed, unusable)) return failed(FAILURE(COMPILE_FAULT::NOT_LISTED));
    SWEEP_TEMPORARIES(listed, alone);
    LIBRARY_FILES out;
    if (const LIBRARY_OUT* not_made = out.NOT_WRITTEN()) return failed(NOT_WRITTEN(not_made->PATH()));
    page.SET_SEARCH_BUTTON_TEXT("Search");
    page.ENABLE_SEARCH_BUTTON(false);
    const WRITTEN written = WRITE_LIBRARY_FILES(listed, unusable, out);
    FORGET_LIBRARY_ENTRIES();
    page.ENABLE_SEARCH_BUTTON(true);
    if (written.ENTRIES == 0) {
        for (LIBRARY_OUT* f : out.IN_ORDER) f->FILE().DISCARD();
        REMOVE_LIBRARY_FILES();
        // files that are there but unusable are named instead of "no reference spectra"
        TELL(written.SKIPPED.empty() ? NO_REFERENCES_TEXT(RAMAN_LIB_FOLDER) : SKIPPED_REFERENCES_TEXT(written.SKIPPED),
             TTL_RAMAN_LIBRARY);
        LIST_LIBRARY_ON_DISK();
        return false;
    }
    const std::string id = NEW_COMPILE_ID();
    const COMPILE_FAILURE put = PUT_LIBRARY_IN_PLACE(out, written.ENTRIES, id);
    if (put.FAILED) return failed(put);
    LOADED_COMPILE_ID = id;
    if (!written.SKIPPED.empty()) TELL(SKIPPED_REFERENCES_TEXT(written.SKIPPED), TTL_RAMAN_LIBRARY);
    LOAD_LIBRARY_NAMES(RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME);   // its entries with their own names and details
    return true;
}

}  // namespace

bool COMPILE_RAMAN_LIBRARY() {
    LIBRARY_HOLD hold(true, " ");
    return COMPILE_LIBRARY_FILES(hold.IS_ALONE());
}

// ---- CREATE_SEARCH_LIB -------------------------------------------------------------------

static bool MAKE_SURE_FOLDER(const std::string& folder) {
    return IS_FOLDER(folder) || MAKE_FOLDERS(folder);
}

static bool SET_LIBRARY_PATHS() {
    SEARCH_RECORDS_FOLDER = PROGRAM_PATH("SearchRecords\\");
    RAMAN_LIB_FOLDER = PROGRAM_PATH("SearchRecords\\RamanLib\\");
    XRAY_LIB_FOLDER = PROGRAM_PATH("SearchRecords\\XrayLib\\");
    NAME_INFO_PATH = RAMAN_LIB_FOLDER + NAME_INFO_FILE_NAME;
    for (const std::string* folder : {&SEARCH_RECORDS_FOLDER, &RAMAN_LIB_FOLDER, &XRAY_LIB_FOLDER})
        if (!MAKE_SURE_FOLDER(*folder)) return false;
    return true;
}

// A library that is missing, or whose files do not belong together, is compiled at once
// with the lock held alone (another copy that compiled it meanwhile spares that); true
// when the library is whole afterwards (its failure was told by the compilation).
static bool COMPILE_IF_NEEDED(LIBRARY_HOLD& hold, bool& compiled) {
    RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
    std::string id;
    LIBRARY_STATE state = LIBRARY_STATE_OF(RAMAN_LIB_FOLDER, &id);
    compiled = false;
    if (state != LIBRARY_STATE::IN_STEP) {
        hold.ALONE();
        state = LIBRARY_STATE_OF(RAMAN_LIB_FOLDER, &id);
    }
    if (state != LIBRARY_STATE::IN_STEP) {
        compiled = true;
        page.SET_STATUS_TEXT(TXT_COMPILING_LIBRARY);
        COMPILE_LIBRARY_FILES(hold.IS_ALONE());
        if (LIBRARY_STATE_OF(RAMAN_LIB_FOLDER, &id) != LIBRARY_STATE::IN_STEP) return false;
    }
    LOAD_ENTRIES_OF(id);
    return true;
}

static void COMPILE_IF_NEEDED_AND_SEARCH() {
    RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
    LIBRARY_HOLD hold(false, TXT_SEARCHING_AREA);   // the search reads the library files with it
    bool compiled = false;
    if (!COMPILE_IF_NEEDED(hold, compiled)) {
        page.SET_STATUS_TEXT(" ");
        return;
    }
    if (compiled) page.SET_STATUS_TEXT(TXT_SEARCHING_AREA);
    SEARCH_PRIMARY_SPECTRUM(RAMAN_LIB_FOLDER);
    if (compiled) page.SET_STATUS_TEXT(" ");   // the progress texts are over, whoever started the search
}

// Refilling the list: only from names of the library on disk as it is, whole.
static void RELIST_IN_STEP_LIBRARY() {
    LIBRARY_HOLD hold(false, " ");
    LIST_LIBRARY_ON_DISK();
}

// The exam tells its end: where its reports are, or what could not be read or written.
// It holds the library only while it reads it: other copies may compile while it scores.
static void EXAMINE_LIBRARY() {
    RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
    LIBRARY_HOLD hold(false, " ");
    bool compiled = false;
    const bool whole = COMPILE_IF_NEEDED(hold, compiled);
    page.SET_STATUS_TEXT(" ");
    if (!whole) return;   // told by the compilation
    long long entries = 0;
    LIBRARY_STATE_OF(RAMAN_LIB_FOLDER, nullptr, &entries);
    if (entries < 2) {   // nothing to compare an entry with
        TELL(EXAM_TOO_FEW_ENTRIES_TEXT(entries), TTL_CONSISTENCY_EXAM);
        return;
    }
    page.SET_STATUS_TEXT(TXT_EXAMINING_LIBRARY);
    const EXAM_OUTCOME outcome = CHECK_SELF_CONST_RAMAN_LIB(SEARCH_RECORDS_FOLDER, [&hold] { hold.LET_GO(); });
    page.SET_STATUS_TEXT(" ");
    TELL(EXAM_OUTCOME_TEXT(outcome, SEARCH_RECORDS_FOLDER), TTL_CONSISTENCY_EXAM);
}

std::string WORK_STOPPED_TEXT(int mode, const std::string& reason) {
    switch (mode) {
    case LIB_COMPILE: return "The Raman library could not be compiled: " + reason + ". The former library files are kept.";
    case LIB_CONSISTENCY: return "The consistency exam stopped: " + reason + ". The former reports are kept.";
    default: return "The Raman library search stopped: " + reason + ".";
    }
}

static std::string REASON_OF(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "there is not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unexpected error";
    }
}

bool CREATE_SEARCH_LIB(int mode) {
    // the work's files replace the former ones only at their end, so a failure half way
    // leaves them as they were; it is told once, here, and goes no further
    try {
        switch (mode) {
        case LIB_SET_PATHS: return SET_LIBRARY_PATHS();
        case LIB_COMPILE: COMPILE_RAMAN_LIBRARY(); return false;
        case LIB_SEARCH: COMPILE_IF_NEEDED_AND_SEARCH(); return false;
        case LIB_RELIST: RELIST_IN_STEP_LIBRARY(); return false;
        case LIB_CONSISTENCY: EXAMINE_LIBRARY(); return false;
        default: return false;
        }
    } catch (...) {
        const std::string reason = REASON_OF(std::current_exception());
        RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
        try {
            page.SET_STATUS_TEXT(" ");
            page.ENABLE_SEARCH_BUTTON(true);
            page.SHOW_MESSAGE(WORK_STOPPED_TEXT(mode, reason), mode == LIB_CONSISTENCY ? TTL_CONSISTENCY_EXAM : TTL_RAMAN_LIBRARY);
        } catch (...) {   // nothing more can be told
        }
        return false;
    }
}
