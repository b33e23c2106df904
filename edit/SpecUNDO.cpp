#include "edit/SpecUNDO.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace fs = std::filesystem;

namespace {

std::string FOLDER;        // undo folder with its trailing separator; empty: store unusable
std::string WNDNAME;       // "<handle>.und"
std::string RUN_PREFIX;    // "<handle>."
std::function<bool(long long)> RUNNING_COPY;
// Record file of each spectrum registered in this run, by the spectrum's SERIAL. The
// index names files by path, and one file can be loaded twice: only the serial tells
// the two copies apart, so each keeps a history of its own.
std::map<unsigned, std::string> RECORD_OF_SPECTRUM;

std::vector<std::string> LISTING;   // the running listing of GET_FILE_NAMES
std::size_t LISTING_NEXT = 0;

bool EXISTS(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

void REMOVE_FILE(const std::string& path) {
    std::error_code ec;
    fs::remove(fs::path(path), ec);
}

bool COLLECTION_EXISTS() {
    return NUM_SPECTRA >= 1 && PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA &&
           SPECDATA.PATH.size() >= static_cast<std::size_t>(PRIMARY_SPEC) &&
           SPECDATA.X.size() >= static_cast<std::size_t>(PRIMARY_SPEC) &&
           SPECDATA.Y.size() >= static_cast<std::size_t>(PRIMARY_SPEC) &&
           SPECDATA.NUMDATA.size() >= static_cast<std::size_t>(PRIMARY_SPEC);
}

unsigned PRIMARY_SERIAL() {
    const std::size_t p = SLOT(PRIMARY_SPEC);
    return p < SPECDATA.SERIAL.size() ? SPECDATA.SERIAL[p] : 0u;
}

std::string MARKER(int state) { return "##" + std::to_string(state) + "##"; }

// The record-file name of an index line and its key. The name is the last blank-led
// occurrence of the run prefix, so a path that itself holds the prefix still finds it.
bool SPLIT_INDEX_LINE(const std::string& line, std::string& key, std::string& record) {
    const std::string trimmed = TRIM_RIGHT(line);
    std::size_t at = trimmed.rfind(" " + RUN_PREFIX);
    if (at == std::string::npos) {
        if (trimmed.rfind(RUN_PREFIX, 0) != 0) return false;   // a bare record name, no key
        key.clear();
        record = trimmed;
        return true;
    }
    key = TRIM(std::string_view(trimmed).substr(0, at));
    record = trimmed.substr(at + 1);
    return true;
}

// Record file of the primary spectrum (full path), empty when it is not registered.
std::string FIND_RECORD() {
    if (FOLDER.empty() || !COLLECTION_EXISTS()) return {};
    const auto it = RECORD_OF_SPECTRUM.find(PRIMARY_SERIAL());
    return it == RECORD_OF_SPECTRUM.end() ? std::string() : FOLDER + it->second;
}

struct COUNTER { int current = 0, last = 0; };

COUNTER READ_COUNTER(const std::string& record, bool& readable) {
    COUNTER c;
    readable = false;
    std::vector<std::string> lines;
    if (!READ_TEXT_LINES(record + ".num", lines) || lines.empty()) return c;
    const auto parts = SPLIT_FREE_FORM(lines[0]);
    if (parts.size() < 2) return c;
    const auto a = PARSE_INT(parts[0]), b = PARSE_INT(parts[1]);
    if (!a || !b) return c;
    c.current = *a;
    c.last = *b;
    readable = true;
    return c;
}

bool WRITE_COUNTER(const std::string& record, int current, int last) {
    return WRITE_TEXT_LINES(record + ".num", {FREE_FORM_INT(current) + " " + FREE_FORM_INT(last)});
}

// Lines 2 to N+4 of a state: the primary spectrum's points as they are now.
std::vector<std::string> STATE_BODY() {
    const std::size_t p = SLOT(PRIMARY_SPEC);
    const auto& x = SPECDATA.X[p];
    const auto& y = SPECDATA.Y[p];
    const int n = std::max(0, std::min({SPECDATA.NUMDATA[p], static_cast<int>(x.size()),
                                        static_cast<int>(y.size())}));
    std::vector<std::string> body;
    body.reserve(static_cast<std::size_t>(n) + 3);
    body.push_back(FREE_FORM_INT(n));
    const float first = n > 0 ? x[0] : 0.0f, last = n > 0 ? x[static_cast<std::size_t>(n - 1)] : 0.0f;
    body.push_back(FREE_FORM_REAL(first) + FREE_FORM_REAL(last));
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        body.push_back(FREE_FORM_REAL(x[k]) + FREE_FORM_REAL(y[k]));
    }
    body.push_back("####");
    return body;
}

void PREPARE(long long handle) {
    FOLDER.clear();
    RECORD_OF_SPECTRUM.clear();
    const std::string folder = PROGRAM_PATH("UndoRecords\\");
    std::error_code ec;
    if (!fs::is_directory(fs::path(folder), ec)) return;
    FOLDER = folder;
    WNDNAME = std::to_string(static_cast<std::int32_t>(handle)) + ".und";
    RUN_PREFIX = WNDNAME.substr(0, WNDNAME.size() - 3);
    // Files under this handle can only be left by a run that ended without its clean-up
    // (handles are unique among running windows): drop them, so Undo never brings back
    // data of another run.
    std::string name;
    int ok = 0;
    std::vector<std::string> stale;
    for (GET_FILE_NAMES(1, FOLDER, name, ok); ok; GET_FILE_NAMES(2, FOLDER, name, ok))
        if (TRIM_RIGHT(name).rfind(RUN_PREFIX, 0) == 0) stale.push_back(TRIM_RIGHT(name));
    for (const std::string& f : stale) REMOVE_FILE(FOLDER + f);
    WRITE_TEXT_LINES(FOLDER + WNDNAME, {});
}

void REGISTER() {
    if (FOLDER.empty() || !COLLECTION_EXISTS()) return;
    const unsigned serial = PRIMARY_SERIAL();
    if (RECORD_OF_SPECTRUM.count(serial)) return;   // registered already
    std::vector<std::string> lines;
    READ_TEXT_LINES(FOLDER + WNDNAME, lines);   // a missing index is created below
    const std::string record = RUN_PREFIX + std::to_string(lines.size() + 1) + ".und";
    lines.push_back(UNDO_KEY(PRIMARY_SPEC) + " " + record);
    if (!WRITE_TEXT_LINES(FOLDER + WNDNAME, lines)) return;
    RECORD_OF_SPECTRUM[serial] = record;
    std::vector<std::string> state = STATE_BODY();
    state.insert(state.begin(), MARKER(1));
    if (!WRITE_TEXT_LINES(FOLDER + record, state)) return;
    WRITE_COUNTER(FOLDER + record, 1, 1);
}

void RECORD() {
    const std::string record = FIND_RECORD();
    if (record.empty() || !EXISTS(record)) return;
    bool readable = false;
    const COUNTER c = READ_COUNTER(record, readable);
    std::vector<std::string> lines;
    if (!READ_TEXT_LINES(record, lines)) return;
    const int k = c.current + 1;
    const std::string marker = MARKER(k);
    std::vector<std::string> body = STATE_BODY();
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return TRIM_RIGHT(l) == marker; });
    if (at != lines.end()) {
        lines.erase(at + 1, lines.end());   // state k and every later one go
    } else {
        if (lines.empty()) return;          // an empty record file stays empty
        lines.push_back(marker);
    }
    lines.insert(lines.end(), body.begin(), body.end());
    if (!WRITE_TEXT_LINES(record, lines)) return;
    WRITE_COUNTER(record, k, k);
}

// Reads the state whose marker is at lines[at] into the primary spectrum; false (and
// nothing changed) when the state is short or does not read.
bool LOAD_STATE(const std::vector<std::string>& lines, std::size_t at) {
    if (at + 2 >= lines.size()) return false;
    const auto count = PARSE_INT(TRIM(lines[at + 1]));
    if (!count || *count < 0) return false;
    const std::size_t n = static_cast<std::size_t>(*count);
    if (lines.size() - (at + 3) < n) return false;
    std::vector<float> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        float v[2];
        if (READ_FREE_FORM_REALS(lines[at + 3 + i], v, 2) != 2) return false;
        xs[i] = v[0];
        ys[i] = v[1];
    }
    const std::size_t p = SLOT(PRIMARY_SPEC);
    auto& x = SPECDATA.X[p];
    auto& y = SPECDATA.Y[p];
    if (x.size() < n) x.resize(n, 0.0f);
    if (y.size() < n) y.resize(n, 0.0f);
    std::copy(xs.begin(), xs.end(), x.begin());   // points beyond n keep what they held
    std::copy(ys.begin(), ys.end(), y.begin());
    SPECDATA.NUMDATA[p] = static_cast<int>(n);
    return true;
}

bool MOVE(bool back) {
    const std::string record = FIND_RECORD();
    if (record.empty() || !EXISTS(record)) return false;
    bool readable = false;
    const COUNTER c = READ_COUNTER(record, readable);
    std::vector<std::string> lines;
    if (!READ_TEXT_LINES(record, lines)) return false;
    const int target = std::max(back ? c.current - 1 : c.current + 1, 1);
    const std::string marker = MARKER(target);
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return TRIM_RIGHT(l) == marker; });
    int now = target;
    if (at == lines.end()) {
        // Without the target state the store falls back to state 1, when the file begins with it.
        if (lines.empty() || TRIM(lines[0]) != MARKER(1)) return false;
        at = lines.begin();
        now = 1;
    }
    if (!LOAD_STATE(lines, static_cast<std::size_t>(at - lines.begin()))) return false;
    if (back) WRITE_COUNTER(record, now, std::max(c.last, now));
    else WRITE_COUNTER(record, now, c.last);
    return true;
}

void ASK(int& undo_answer, int& redo_answer) {
    undo_answer = 0;
    redo_answer = 0;
    const std::string record = FIND_RECORD();
    if (record.empty()) return;
    bool readable = false;
    const COUNTER c = READ_COUNTER(record, readable);
    if (!readable) return;
    undo_answer = c.current >= 2 ? 1 : 0;
    redo_answer = c.current < c.last ? 1 : 0;
}

void DELETE_RECORDS() {
    if (FOLDER.empty()) return;
    std::vector<std::string> lines;
    if (!READ_TEXT_LINES(FOLDER + WNDNAME, lines)) return;
    for (const std::string& line : lines) {
        std::string key, record;
        if (!SPLIT_INDEX_LINE(line, key, record)) continue;
        REMOVE_FILE(FOLDER + record);
        REMOVE_FILE(FOLDER + record + ".num");
    }
    REMOVE_FILE(FOLDER + WNDNAME);
    // Sweep the numbered files of earlier runs, sparing copies that still run.
    std::string name;
    int ok = 0;
    std::vector<std::string> doomed;
    for (GET_FILE_NAMES(1, FOLDER, name, ok); ok; GET_FILE_NAMES(2, FOLDER, name, ok)) {
        const std::string entry = TRIM_RIGHT(name);
        const std::size_t dot = entry.find('.');
        if (dot == std::string::npos || dot == 0) break;
        const auto number = PARSE_INT(std::string_view(entry).substr(0, dot));
        if (!number) break;
        if (RUNNING_COPY && RUNNING_COPY(*number)) continue;
        doomed.push_back(entry);
    }
    for (const std::string& f : doomed) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(FOLDER + f), ec)) REMOVE_FILE(FOLDER + f);
    }
}

}  // namespace

const std::string& UNDO_FOLDER() { return FOLDER; }
const std::string& UNDO_INDEX_NAME() { return WNDNAME; }
void SET_UNDO_RUNNING_COPY_TEST(std::function<bool(long long)> test) { RUNNING_COPY = std::move(test); }

std::string UNDO_KEY(int s) {
    if (s < 1 || SPECDATA.PATH.size() < static_cast<std::size_t>(s)) return {};
    const std::string& path = SPECDATA.PATH[SLOT(s)];
    const std::size_t nul = path.find('\0');
    if (nul != std::string::npos) return path.substr(0, nul);
    return TRIM_RIGHT(path);
}

bool UNDO_STORE_ACTION(int action, long long handle, int& undo_answer, int& redo_answer) {
    switch (action) {
    case UNDO_PREPARE: PREPARE(handle); return false;
    case UNDO_REGISTER: REGISTER(); return false;
    case UNDO_RECORD: RECORD(); return false;
    case UNDO_BACK: return MOVE(true);
    case UNDO_FORWARD: return MOVE(false);
    case UNDO_ASK: ASK(undo_answer, redo_answer); return false;
    case UNDO_DELETE_RECORDS: DELETE_RECORDS(); return false;
    default: return false;
    }
}

void GET_FILE_NAMES(int mode, const std::string& folder, std::string& filename, int& success) {
    if (mode != 1 && mode != 2) return;
    filename.assign(256, ' ');
    success = 0;
    if (mode == 1) {
        LISTING.clear();
        LISTING_NEXT = 0;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(TRIM(folder)), ec), end; !ec && it != end; it.increment(ec))
            LISTING.push_back(it->path().filename().string());
        std::sort(LISTING.begin(), LISTING.end());
    }
    if (LISTING_NEXT >= LISTING.size()) return;
    const std::string& name = LISTING[LISTING_NEXT++];
    if (name.size() <= 256) filename.replace(0, name.size(), name);   // longer names come back blank
    success = 1;
}
