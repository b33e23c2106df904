#include "shell/TextFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <memory>
#include <random>
#include <sstream>

#include "shell/FilePaths.h"
#include "shell/TestHooks.h"

#include <fcntl.h>
#ifdef _WIN32
#include <emmintrin.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

std::optional<std::string> READ_FILE_BYTES(const std::string& path) {
    // Closed on every way out, a failed allocation's too: a file left open could never be
    // replaced again on Windows.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(OPEN_FILE(path, "rb"), &std::fclose);
    if (!f) return std::nullopt;
    // sized once from the file's size, then filled: large files are read without copies
    std::string bytes;
    if (const auto size = FILE_SIZE(path)) bytes.resize(static_cast<std::size_t>(*size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    char more[65536];
    for (std::size_t got; (got = std::fread(more, 1, sizeof more, f.get())) > 0;) bytes.append(more, got);   // grew meanwhile
    if (std::ferror(f.get()) != 0) return std::nullopt;
    return bytes;
}

const char* FIND_BYTE(const char* p, std::size_t n, char c) {
#if defined(_WIN32) && defined(__SSE2__)
    if (n == 0) return nullptr;
    // whole aligned 16-byte blocks: they never cross a page, so the bytes read around the
    // range are readable; only hits inside it count
    const auto start = reinterpret_cast<std::uintptr_t>(p), end = start + n;
    std::uintptr_t at = start & ~std::uintptr_t{15};
    const __m128i want = _mm_set1_epi8(c);
    unsigned hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(at)), want)));
    hits &= ~0u << (start - at);
    for (;;) {
        if (hits) {
            const std::uintptr_t hit = at + static_cast<unsigned>(__builtin_ctz(hits));
            return hit < end ? reinterpret_cast<const char*>(hit) : nullptr;
        }
        at += 16;
        if (at >= end) return nullptr;
        hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(at)), want)));
    }
#else
    return static_cast<const char*>(std::memchr(p, static_cast<unsigned char>(c), n));
#endif
}

std::vector<std::string> SPLIT_LINES(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    std::string_view line;
    while (NEXT_LINE(bytes, pos, line)) lines.emplace_back(line);
    return lines;
}

bool READ_TEXT_LINES(const std::string& path, std::vector<std::string>& lines) {
    auto bytes = READ_FILE_BYTES(path);
    if (!bytes) return false;
    lines = SPLIT_LINES(*bytes);
    return true;
}

namespace {

constexpr std::string_view TEMPORARY_MARK = ".~vx";

}  // namespace

std::string TEMPORARY_NAME_BESIDE(const std::string& path) {
    static std::mutex lock;
    static std::mt19937 draw = [] {
        std::random_device seed;
        return std::mt19937(seed() ^ static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }();
    char suffix[16];
    {
        std::lock_guard<std::mutex> hold(lock);   // writers run on several threads
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(draw()));
    }
    return path + std::string(TEMPORARY_MARK) + suffix;
}

namespace {

// Notes that folder is swept now; false when it was swept within the hour.
bool SWEEP_DUE(const std::string& folder) {
    static std::mutex lock;
    static std::map<std::string, std::chrono::steady_clock::time_point> swept;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> hold(lock);
    auto it = swept.find(folder);
    const bool due = it == swept.end() || now - it->second >= std::chrono::hours(1);
    swept[folder] = now;
    return due;
}

// Sweeps a folder at most once an hour per run: a folder of thousands of spectra is not
// listed again at every Save.
void SWEEP_FOLDER_NOW_AND_THEN(const std::string& folder) {
    if (SWEEP_DUE(folder)) REMOVE_STALE_TEMPORARIES(folder);
}

// Makes a new, empty temporary file beside path, with a name of its own
// (TEMPORARY_NAME_BESIDE) created exclusively: an existing file, a user's own
// "<path>.new" included, is never opened, overwritten or renamed away. Returns the open
// descriptor (-1 when no file could be made) and the name in tmp.
int CREATE_TEMP_BESIDE(const std::string& path, std::string& tmp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = TEMPORARY_NAME_BESIDE(path);
        const int fd = OPEN_DESCRIPTOR(tmp, O_CREAT | O_EXCL | O_WRONLY,
#ifdef _WIN32
                                       _S_IREAD | _S_IWRITE);
#else
                                       0666);
#endif
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;   // no folder, no right to write there, ...
    }
    return -1;
}

}  // namespace

bool IS_WRITER_TEMPORARY(std::string_view name) {
    if (name.size() <= TEMPORARY_MARK.size() + 8) return false;
    const std::string_view tail = name.substr(name.size() - TEMPORARY_MARK.size() - 8);
    if (tail.substr(0, TEMPORARY_MARK.size()) != TEMPORARY_MARK) return false;
    for (char c : tail.substr(TEMPORARY_MARK.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

int REMOVE_STALE_TEMPORARIES(const std::string& folder) {
    std::vector<FOLDER_ENTRY> entries;
    if (!LIST_FOLDER(folder.empty() ? std::string(".") : folder, entries)) return 0;
    return REMOVE_STALE_TEMPORARIES(folder, entries);
}

int REMOVE_STALE_TEMPORARIES(const std::string& folder, const std::vector<FOLDER_ENTRY>& entries) {
    SWEEP_DUE(folder);
    int removed = 0;
    for (const FOLDER_ENTRY& entry : entries) {
        if (entry.folder || entry.link || !IS_WRITER_TEMPORARY(entry.name)) continue;
        // A link of that name is no temporary of ours, and neither is what it leads to.
        if (REMOVE_OLD_FILE(folder + entry.name, std::chrono::hours(1))) ++removed;
    }
    return removed;
}

FILE_WRITER::FILE_WRITER(const std::string& path, bool to_disk) : path_(path), to_disk_(to_disk) {
    SWEEP_FOLDER_NOW_AND_THEN(SPLIT_PROGRAM_NAME(path).FOLDER);
    const int fd = CREATE_TEMP_BESIDE(path, tmp_);
    if (fd < 0) return;
#ifdef _WIN32
    file_ = _fdopen(fd, "wb");
#else
    file_ = fdopen(fd, "wb");
#endif
    if (!file_) {
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        REMOVE_PATH(tmp_);
    }
    ok_ = file_ != nullptr;
}

FILE_WRITER::~FILE_WRITER() { DISCARD(); }

void FILE_WRITER::FLUSH_BUFFER() {
    if (ok_ && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        ok_ = false;
    buffer_.clear();
}

void FILE_WRITER::WRITE(std::string_view bytes) {
    if (!ok_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= (std::size_t{1} << 20)) FLUSH_BUFFER();
}

void FILE_WRITER::DISCARD() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    ok_ = false;
    REMOVE_PATH(tmp_);
}

void FILE_WRITER::SYNC_SO_FAR() {
    if (file_ && !SYNC_TO_DISK(file_)) sync_failed_ = true;   // a later sync may not report it again
}

bool FILE_WRITER::COMMIT() {
    if (!file_) return false;
    FLUSH_BUFFER();
    if (sync_failed_) ok_ = false;
    if (FAIL_TEXT_WRITES_HOOK > 0) {   // the disk filled up while the file was written
        --FAIL_TEXT_WRITES_HOOK;
        ok_ = false;
    }
    // The stream's last buffer reaches the disk only now. Some C runtimes let fclose
    // report success when that final write fails (a full disk), so flush and look first;
    // a file that replaces a user's goes to the disk itself before the old one goes.
    if (ok_ && (std::fflush(file_) != 0 || std::ferror(file_) != 0)) ok_ = false;
    if (ok_ && to_disk_ && !FLUSH_TO_DISK(file_)) ok_ = false;
    const bool written = std::fclose(file_) == 0 && ok_;
    file_ = nullptr;
    ok_ = false;
    // the old file goes only now, whole for whole
    if (!written || !RENAME_OVER(tmp_, path_, to_disk_)) {
        REMOVE_PATH(tmp_);
        return false;
    }
    return true;
}

bool WRITE_FILE_BYTES(const std::string& path, std::string_view bytes, bool to_disk) {
    FILE_WRITER out(path, to_disk);
    out.WRITE(bytes);
    return out.COMMIT();
}

namespace {
// Cuts an open file back to size bytes; false when the system could not.
bool CUT_OPEN_FILE(int fd, long long size) {
    if (FAIL_FILE_CUTS_HOOK > 0) {
        --FAIL_FILE_CUTS_HOOK;
        return false;
    }
#ifdef _WIN32
    return _chsize_s(fd, size) == 0;
#else
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
#endif
}
}  // namespace

bool APPEND_FILE_BYTES(const std::string& path, std::string_view bytes) {
    // Straight to the descriptor, no stream buffer: every write's result is seen at once.
    const int fd = OPEN_DESCRIPTOR(path, O_WRONLY);
    if (fd < 0) return false;   // never created here: only an existing file grows
#ifdef _WIN32
    const long long old_size = _lseeki64(fd, 0, SEEK_END);
#else
    const long long old_size = ::lseek(fd, 0, SEEK_END);
#endif
    bool ok = old_size >= 0;
    if (ok && FAIL_TEXT_WRITES_HOOK > 0) {   // the disk fills up halfway
        --FAIL_TEXT_WRITES_HOOK;
        bytes = bytes.substr(0, bytes.size() / 2);
        ok = false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 20);
#ifdef _WIN32
        const int wrote = _write(fd, bytes.data() + done, static_cast<unsigned>(piece));
#else
        const auto wrote = ::write(fd, bytes.data() + done, piece);
#endif
        if (wrote <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (!ok && old_size >= 0) CUT_OPEN_FILE(fd, old_size);   // cut back to what was there: no half state stays
#ifdef _WIN32
    const bool closed = _close(fd) == 0;
#else
    const bool closed = ::close(fd) == 0;
#endif
    return ok && closed;
}

bool CUT_FILE(const std::string& path, unsigned long long size) {
    const int fd = OPEN_DESCRIPTOR(path, O_WRONLY);
    if (fd < 0) return false;
    const bool cut = CUT_OPEN_FILE(fd, static_cast<long long>(size));
#ifdef _WIN32
    return _close(fd) == 0 && cut;
#else
    return ::close(fd) == 0 && cut;
#endif
}

bool WRITE_TEXT_LINES(const std::string& path, const std::vector<std::string>& lines, bool to_disk) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return WRITE_FILE_BYTES(path, bytes, to_disk);
}

// The first letter of text that starts at or after byte at: a text's end kept from there
// holds whole letters.
static std::size_t LETTER_AFTER(std::string_view text, std::size_t at) {
    const std::size_t start = LETTER_START(text, at);
    return start == at ? at : at + 1;   // at was the second byte of a letter
}

std::string TEXT_NAMING_FILE(std::string_view text, std::string_view path, std::size_t limit) {
    const std::string head = std::string(text) + "\n";
    if (head.size() + path.size() <= limit) return head + std::string(path);
    if (head.size() + 3 >= limit) return std::string(text);
    const std::size_t room = limit - head.size() - 3;
    return head + "..." + std::string(path.substr(LETTER_AFTER(path, path.size() - room)));
}

std::string SENTENCE_NAMING_FILE(std::string_view head, std::string_view path, std::string_view tail) {
    std::string name = SPLIT_PROGRAM_NAME(TRIM(path.substr(0, path.find('\0')))).FILE;
    constexpr std::size_t BOX_TEXT = 100;
    const std::size_t fixed = head.size() + tail.size();
    const std::size_t room = fixed + 4 < BOX_TEXT ? BOX_TEXT - fixed : 4;
    if (name.size() > room) {   // keep both ends: the start and the extension tell the file
        const std::size_t keep = room - 3, front = keep - keep / 3;
        name = name.substr(0, LETTER_START(name, front)) + "..." + name.substr(LETTER_AFTER(name, name.size() - (keep - front)));
    }
    return std::string(head) + name + std::string(tail);
}

static bool IS_BLANK(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TRIM_RIGHT(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    return std::string(text.substr(0, n));
}

std::string TRIM(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && IS_BLANK(text[a])) ++a;
    while (b > a && (IS_BLANK(text[b - 1]) || text[b - 1] == '\0')) --b;
    return std::string(text.substr(a, b - a));
}

// from_chars also takes the words "nan", "inf" and "infinity"; in our files they are
// text like any other, so a value must begin (after its sign) with a digit or a point.
static bool IS_NUMBER_START(std::string_view s) {
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    return !s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '.');
}

// Normalises a number's text for from_chars: drops blanks and a leading "+",
// turns a Fortran D exponent into E.
static bool NUMBER_TEXT(std::string_view text, std::string& s) {
    s = TRIM(text);
    if (s.empty()) return false;
    if (s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+' || s[0] == ' ') return false;
    if (!IS_NUMBER_START(s)) return false;
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'E';
    return true;
}

std::optional<float> PARSE_REAL(std::string_view text) {
    {   // plain numbers, the bulk of every data file, need no normalising copy
        float v = 0.0f;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && p == text.data() + text.size() && IS_NUMBER_START(text)) return v;
    }
    std::string s;
    if (!NUMBER_TEXT(text, s)) return std::nullopt;
    float v = 0.0f;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves v unchanged. A magnitude beyond the 32-bit range is text like
        // "inf" (as infinity it would blank the whole plot); one too small becomes 0.
        double d = 0.0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), d);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
        const float f = static_cast<float>(d);
        if (std::isinf(f)) return std::nullopt;
        return f;
    }
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> PARSE_REAL64(std::string_view text) {
    std::string s;
    if (!NUMBER_TEXT(text, s)) return std::nullopt;
    double v = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int> PARSE_INT(std::string_view text) {
    std::string s = TRIM(text);
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty()) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// The next free-form field of line from position i on; false when none is left.
static bool NEXT_FREE_FORM_FIELD(std::string_view line, std::size_t& i, std::string_view& field) {
    const std::size_t n = line.size();
    while (i < n && IS_BLANK(line[i])) ++i;
    if (i >= n) return false;
    std::size_t j = i;
    while (j < n && !IS_BLANK(line[j]) && line[j] != ',') ++j;
    field = line.substr(i, j - i);
    i = j;
    while (i < n && IS_BLANK(line[i])) ++i;
    if (i < n && line[i] == ',') ++i;   // one comma separates like blanks do
    return true;
}

std::vector<std::string_view> SPLIT_FREE_FORM(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    std::string_view field;
    while (NEXT_FREE_FORM_FIELD(line, i, field)) out.push_back(field);
    return out;
}

int READ_FREE_FORM_REALS(std::string_view line, float* out, int n) {
    // Data lines are read by the million: a plain number that ends at a separator is
    // taken straight from from_chars; anything else goes through the field and PARSE_REAL.
    int k = 0;
    std::size_t i = 0;
    const char* const end = line.data() + line.size();
    while (k < n) {
        while (i < line.size() && IS_BLANK(line[i])) ++i;
        if (i >= line.size()) break;
        float v = 0.0f;
        auto [p, ec] = std::from_chars(line.data() + i, end, v);
        if (ec == std::errc() && p != line.data() + i && (p == end || IS_BLANK(*p) || *p == ',') &&
            IS_NUMBER_START(line.substr(i))) {
            i = static_cast<std::size_t>(p - line.data());
            while (i < line.size() && IS_BLANK(line[i])) ++i;
            if (i < line.size() && line[i] == ',') ++i;
        } else {
            std::string_view field;
            if (!NEXT_FREE_FORM_FIELD(line, i, field)) break;
            auto parsed = PARSE_REAL(field);
            if (!parsed) break;
            v = *parsed;
        }
        out[k++] = v;
    }
    return k;
}

std::string PAD_FIELD(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

static char LOWER(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EQUALS_NOCASE(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LOWER(a[i]) != LOWER(b[i])) return false;
    return true;
}

bool STARTS_WITH_NOCASE(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EQUALS_NOCASE(text.substr(0, prefix.size()), prefix);
}
