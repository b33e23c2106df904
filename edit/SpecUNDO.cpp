#include "edit/SpecUNDO.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "shell/FilePaths.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace {

std::string WANTED_FOLDER;   // the undo folder action 1 chose; empty: no store in this run
std::string FOLDER;        // the same once it is usable (a folder that is there); empty till then
long long OWN_HANDLE = 0;  // of this run's main window, as action 1 had it
std::string WNDNAME;       // "<handle>.und"
std::string RUN_PREFIX;    // "<handle>."
std::function<bool(long long)> RUNNING_COPY;
// Record file of each spectrum registered in this run, by the spectrum's SERIAL. The
// index names files by path, and one file can be loaded twice: only the serial tells
// the two copies apart, so each keeps a history of its own.
std::map<unsigned, std::string> RECORD_OF_SPECTRUM;
// Spectra (by SERIAL) whose last edit could not be recorded: their data are ahead of
// their record until an edit is recorded again.
std::set<unsigned> AHEAD_OF_RECORD;

std::vector<std::string> LISTING;   // the running listing of GET_FILE_NAMES
std::size_t LISTING_NEXT = 0;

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
    const std::optional<std::string> bytes = READ_FILE_BYTES(record + ".num");
    if (!bytes) return c;
    const std::vector<std::string> lines = SPLIT_LINES(*bytes);
    if (lines.empty()) return c;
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
    return WRITE_TEXT_LINES(record + ".num", {FREE_FORM_INT(current) + " " + FREE_FORM_INT(last)}, false);
}

// A whole state as the record holds it: the marker, N, "x1 xN", N lines "x y", "####",
// every line ended by CR LF. Built in one piece: a large spectrum's state is written at once.
std::string STATE_TEXT(int state) {
    const std::size_t p = SLOT(PRIMARY_SPEC);
    const auto& x = SPECDATA.X[p];
    const auto& y = SPECDATA.Y[p];
    const int n = std::max(0, std::min({SPECDATA.NUMDATA[p], static_cast<int>(x.size()),
                                        static_cast<int>(y.size())}));
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * 34 + 64);
    text += MARKER(state) + "\r\n" + FREE_FORM_INT(n) + "\r\n";
    const float first = n > 0 ? x[0] : 0.0f, last = n > 0 ? x[static_cast<std::size_t>(n - 1)] : 0.0f;
    text += FREE_FORM_REAL(first) + FREE_FORM_REAL(last) + "\r\n";
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        text += FREE_FORM_REAL(x[k]);
        text += FREE_FORM_REAL(y[k]);
        text += "\r\n";
    }
    text += "####\r\n";
    return text;
}

// The file names this program gives its records: "<handle>.und", "<handle>.<n>.und",
// "<handle>.<n>.und.num", each also with a temporary writer's ".~" and eight hex digits.
// handle receives the number the name begins with.
bool IS_RECORD_NAME(std::string_view name, long long& handle) {
    const std::size_t tilde = name.rfind(".~");
    if (tilde != std::string_view::npos) {
        const std::string_view hex = name.substr(tilde + 2);
        if (hex.size() != 8 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            return false;
        name = name.substr(0, tilde);
    }
    auto digits = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view number = name.substr(0, dot), rest = name.substr(dot);
    const bool negative = !number.empty() && number[0] == '-';
    if (!digits(negative ? number.substr(1) : number) || number.size() > 11) return false;
    if (rest.ends_with(".num")) rest.remove_suffix(4);
    else if (rest == ".und") rest = {};   // an index; a ".num" belongs to a record only
    if (!rest.empty()) {
        if (!rest.ends_with(".und")) return false;
        rest.remove_suffix(4);
        if (rest.size() < 2 || rest[0] != '.' || !digits(rest.substr(1))) return false;
    } else if (!name.ends_with(".und")) {
        return false;
    }
    handle = std::stoll(std::string(number));
    return true;
}

// Removes the record files a run of this program left in the folder: every file of its
// own names whose copy no longer runs. Other files in the folder are never touched.
void SWEEP_LEFT_RECORDS() {
    std::string name;
    int ok = 0;
    std::vector<std::string> left;
    for (GET_FILE_NAMES(1, FOLDER, name, ok); ok; GET_FILE_NAMES(2, FOLDER, name, ok)) {
        const std::string entry = TRIM_RIGHT(name);
        long long handle = 0;
        if (!IS_RECORD_NAME(entry, handle)) continue;
        if (RUNNING_COPY && RUNNING_COPY(handle)) continue;
        left.push_back(entry);
    }
    for (const std::string& f : left)
        if (IS_FILE(FOLDER + f)) REMOVE_PATH(FOLDER + f);
}

int RECORDS_KEPT = 0;   // open UndoRecordsKept scopes

// The record and counter files of spectra that are no longer loaded (deleted, or replaced
// by an Open): nothing can bring them back, so they go now. Their index lines stay, which
// keeps the numbering of later records.
// Removes a record's files and forgets it; the next entry comes back.
std::map<unsigned, std::string>::iterator DROP_RECORD(std::map<unsigned, std::string>::iterator it) {
    REMOVE_PATH(FOLDER + it->second);
    REMOVE_PATH(FOLDER + it->second + ".num");
    AHEAD_OF_RECORD.erase(it->first);
    return RECORD_OF_SPECTRUM.erase(it);
}

void FORGET_UNLOADED() {
    if (RECORDS_KEPT > 0) return;   // the spectra may come back (UndoRecordsKept)
    for (auto it = RECORD_OF_SPECTRUM.begin(); it != RECORD_OF_SPECTRUM.end();) {
        bool loaded = false;
        for (int k = 1; k <= NUM_SPECTRA && SLOT(k) < SPECDATA.SERIAL.size() && !loaded; ++k)
            loaded = SPECDATA.SERIAL[SLOT(k)] == it->first;
        if (loaded) {
            ++it;
            continue;
        }
        it = DROP_RECORD(it);
    }
}

// Position in bytes just past the first line that reads marker (trailing blanks ignored);
// npos when there is none.
std::size_t AFTER_MARKER(std::string_view bytes, const std::string& marker) {
    std::size_t pos = 0;
    std::string_view line;
    while (NEXT_LINE(bytes, pos, line))   // only a line that begins like a marker is looked at closely
        if (line.starts_with("##") && TRIM_RIGHT(line) == marker) return std::min(pos, bytes.size());
    return std::string_view::npos;
}

// Makes the store usable when its folder is there or can be made now (it may have been a
// file, or on a disk that was full, at start): records left by killed runs go, and this
// run's index is begun. False while it cannot be used.
bool OPEN_FOLDER() {
    if (!FOLDER.empty()) return true;
    if (WANTED_FOLDER.empty()) return false;
    if (!IS_FOLDER(WANTED_FOLDER) && !(MAKE_FOLDER(WANTED_FOLDER) && IS_FOLDER(WANTED_FOLDER))) return false;
    FOLDER = WANTED_FOLDER;
    // Record files whose copy no longer runs were left by a run that was killed before its
    // clean-up; those under this handle too (handles are unique among running windows, so
    // they cannot be this run's): drop them all, so no disk stays taken and Undo never
    // brings back data of another run.
    const auto running = RUNNING_COPY;
    const long long own = OWN_HANDLE;
    RUNNING_COPY = [running, own](long long h) { return h != own && running && running(h); };
    SWEEP_LEFT_RECORDS();
    RUNNING_COPY = running;
    WRITE_TEXT_LINES(FOLDER + WNDNAME, {}, false);
    return true;
}

void PREPARE(long long handle) {
    // a deleted spectrum's records go at once (a replaced collection's when its open is done)
    ON_SPECTRA_REMOVED = [] {
        if (!FOLDER.empty()) FORGET_UNLOADED();
    };
    FOLDER.clear();
    RECORD_OF_SPECTRUM.clear();
    AHEAD_OF_RECORD.clear();
    WANTED_FOLDER = PROGRAM_PATH("UndoRecords\\");
    OWN_HANDLE = static_cast<std::int32_t>(handle);
    WNDNAME = std::to_string(OWN_HANDLE) + ".und";
    RUN_PREFIX = WNDNAME.substr(0, WNDNAME.size() - 3);
    OPEN_FOLDER();
}

// Gives the primary spectrum its record, its data as state 1, unless it has one. False when
// it has none afterwards: the store cannot be used or written (nothing of the attempt stays
// in use, so a later one starts afresh).
bool REGISTER() {
    if (!OPEN_FOLDER()) return false;
    FORGET_UNLOADED();   // spectra replaced since, unless an open still keeps their records
    if (!COLLECTION_EXISTS()) return false;
    const unsigned serial = PRIMARY_SERIAL();
    if (RECORD_OF_SPECTRUM.count(serial)) return true;   // registered already
    std::vector<std::string> lines;
    READ_TEXT_LINES(FOLDER + WNDNAME, lines);   // a missing index is created below
    const std::string record = RUN_PREFIX + std::to_string(lines.size() + 1) + ".und";
    lines.push_back(UNDO_KEY(PRIMARY_SPEC) + " " + record);
    if (!WRITE_TEXT_LINES(FOLDER + WNDNAME, lines, false)) return false;
    // the index line stays even so: it only keeps the numbering of later records
    if (!WRITE_FILE_BYTES(FOLDER + record, STATE_TEXT(1), false) || !WRITE_COUNTER(FOLDER + record, 1, 1)) {
        for (const std::string& f : {FOLDER + record, FOLDER + record + ".num"})
            if (IS_FILE(f)) REMOVE_PATH(f);
        return false;
    }
    RECORD_OF_SPECTRUM[serial] = record;
    AHEAD_OF_RECORD.erase(serial);
    return true;
}

// Brings a record back to its former length after a failed append, or after its counter
// could not follow it. When that cannot be done the record holds part of a state that its
// counter does not name: it is taken out of use, files and all, rather than let a later
// edit or undo read that part as a state.
void CUT_BACK(const std::string& record, std::uintmax_t size) {
    const auto now = FILE_SIZE(record);
    if (now && (*now == size || CUT_FILE(record, size))) return;
    for (auto it = RECORD_OF_SPECTRUM.begin(); it != RECORD_OF_SPECTRUM.end(); ++it)
        if (FOLDER + it->second == record) {
            DROP_RECORD(it);
            return;
        }
}

// Writes the primary spectrum's data as its next state; false when it could not be written.
bool WRITE_NEXT_STATE(const std::string& record) {
    const auto size = FILE_SIZE(record);
    if (!size || *size == 0) return false;
    bool readable = false;
    const COUNTER c = READ_COUNTER(record, readable);
    const int k = c.current + 1;
    const std::string marker = MARKER(k);
    // Usually the spectrum is at its last state, which ends the record: the new state is
    // appended, and a long record is not read or written again. After an undo the states
    // from k on are cut, which rewrites the states before them.
    if (!(readable && c.current >= 1 && c.current == c.last)) {
        const auto bytes = READ_FILE_BYTES(record);
        if (!bytes || bytes->empty()) return false;
        const std::size_t cut = AFTER_MARKER(*bytes, marker);
        if (cut != std::string::npos) {
            std::string kept = bytes->substr(0, cut);
            if (kept.back() != '\n') kept += "\r\n";
            const std::string state = STATE_TEXT(k);
            kept.append(state, state.find('\n') + 1);   // the marker line is there already
            if (!WRITE_FILE_BYTES(record, kept, false)) return false;
            // the record holds state k now: a counter that cannot name it leaves the
            // record unusable for this spectrum, which the caller tells
            return WRITE_COUNTER(record, k, k);
        }
        if (bytes->back() != '\n' && !APPEND_FILE_BYTES(record, "\r\n")) return false;
    }
    const auto known = FILE_SIZE(record);
    if (!known) return false;
    const std::uintmax_t before = *known;
    if (!APPEND_FILE_BYTES(record, STATE_TEXT(k))) {
        CUT_BACK(record, before);
        return false;
    }
    // a state the counter does not name would be found again by a later edit: it goes
    if (!WRITE_COUNTER(record, k, k)) {
        CUT_BACK(record, before);
        return false;
    }
    return true;
}

void TELL_NOT_RECORDED() {
    if (ON_UNDO_NOT_RECORDED) ON_UNDO_NOT_RECORDED(UNDO_NOT_RECORDED_TEXT(WANTED_FOLDER));
}

// An edit of the primary spectrum's data was made: its state is recorded, or the user
// is told once that this edit cannot be undone.
void RECORD() {
    if (WANTED_FOLDER.empty() || !COLLECTION_EXISTS()) return;   // no store in this run
    const unsigned serial = PRIMARY_SERIAL();
    const auto it = RECORD_OF_SPECTRUM.find(serial);
    if (it == RECORD_OF_SPECTRUM.end()) {
        // Its record could not be made (the folder unusable, the disk full) or went out of
        // use: this edit has no state to go back to. The spectrum as it is now begins a
        // record when that can be written, so that the next edit can be undone.
        REGISTER();
        TELL_NOT_RECORDED();
        return;
    }
    const std::string record = FOLDER + it->second;
    if (IS_FILE(record) && WRITE_NEXT_STATE(record)) {
        AHEAD_OF_RECORD.erase(serial);
        return;
    }
    AHEAD_OF_RECORD.insert(serial);
    TELL_NOT_RECORDED();
}

// Reads the state whose point count follows at pos into the primary spectrum; false (and
// nothing changed) when the state is short or does not read.
bool LOAD_STATE(std::string_view bytes, std::size_t pos) {
    std::string_view line;
    if (!NEXT_LINE(bytes, pos, line)) return false;
    const auto count = PARSE_INT(TRIM(line));
    if (!count || *count < 0) return false;
    if (!NEXT_LINE(bytes, pos, line)) return false;   // the x range, not used
    const std::size_t n = static_cast<std::size_t>(*count);
    std::vector<float> xs, ys;
    xs.reserve(std::min<std::size_t>(n, bytes.size() / 2));
    ys.reserve(xs.capacity());
    for (std::size_t i = 0; i < n; ++i) {
        float v[2];
        if (!NEXT_LINE(bytes, pos, line) || READ_FREE_FORM_REALS(line, v, 2) != 2) return false;
        xs.push_back(v[0]);
        ys.push_back(v[1]);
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
    if (AHEAD_OF_RECORD.count(PRIMARY_SERIAL())) return false;   // would skip the edit not recorded
    const std::string record = FIND_RECORD();
    if (record.empty() || !IS_FILE(record)) return false;
    bool readable = false;
    const COUNTER c = READ_COUNTER(record, readable);
    const auto bytes = READ_FILE_BYTES(record);
    if (!bytes) return false;
    const int target = std::max(back ? c.current - 1 : c.current + 1, 1);
    std::size_t at = AFTER_MARKER(*bytes, MARKER(target));
    int now = target;
    if (at == std::string::npos) {
        // Without the target state the store falls back to state 1, when the file begins with it.
        std::size_t pos = 0;
        std::string_view first;
        if (!NEXT_LINE(*bytes, pos, first) || TRIM(first) != MARKER(1)) return false;
        at = pos;
        now = 1;
    }
    if (!LOAD_STATE(*bytes, at)) return false;
    if (back) WRITE_COUNTER(record, now, std::max(c.last, now));
    else WRITE_COUNTER(record, now, c.last);
    return true;
}

void ASK(int& undo_answer, int& redo_answer) {
    undo_answer = 0;
    redo_answer = 0;
    const std::string record = FIND_RECORD();
    if (record.empty() || AHEAD_OF_RECORD.count(PRIMARY_SERIAL())) return;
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
        REMOVE_PATH(FOLDER + record);
        REMOVE_PATH(FOLDER + record + ".num");
    }
    REMOVE_PATH(FOLDER + WNDNAME);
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
    for (const std::string& f : doomed)
        if (IS_FILE(FOLDER + f)) REMOVE_PATH(FOLDER + f);
}

}  // namespace

std::string UNDO_NOT_RECORDED_TEXT(const std::string& folder) {
    return TEXT_NAMING_FILE("This edit cannot be undone: its undo state could not be written in", TRIM_RIGHT(folder));
}

UndoRecordRollback::UndoRecordRollback(int slot) : exceptions_(std::uncaught_exceptions()) {
    if (WANTED_FOLDER.empty() || slot < 1 || slot > NUM_SPECTRA || SLOT(slot) >= SPECDATA.SERIAL.size()) return;
    const unsigned serial = SPECDATA.SERIAL[SLOT(slot)];
    serial_ = serial;
    const auto it = RECORD_OF_SPECTRUM.find(serial);
    if (it == RECORD_OF_SPECTRUM.end()) {
        unregistered_ = true;
        return;
    }
    const std::string record = FOLDER + it->second;
    const auto size = FILE_SIZE(record);
    if (!size) return;
    bool readable = false;
    const COUNTER c = READ_COUNTER(record, readable);
    // An edit after an undo step cuts the later states and rewrites the record: its bytes
    // are kept. Otherwise an edit only appends, and the length is enough.
    if (!(readable && c.current >= 1 && c.current == c.last)) {
        bytes_ = READ_FILE_BYTES(record);
        if (!bytes_) return;
    }
    counter_ = READ_FILE_BYTES(record + ".num");
    size_ = *size;
    ahead_ = AHEAD_OF_RECORD.count(serial) != 0;
    record_ = record;
}

UndoRecordsKept::UndoRecordsKept() { ++RECORDS_KEPT; }

UndoRecordsKept::~UndoRecordsKept() {
    if (--RECORDS_KEPT > 0 || FOLDER.empty()) return;
    try {
        FORGET_UNLOADED();
    } catch (...) {   // what is left is swept at exit
    }
}

UndoRecordRollback::~UndoRecordRollback() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    if (unregistered_) {   // a record begun meanwhile may hold the edit that is taken back
        try {
            if (const auto j = RECORD_OF_SPECTRUM.find(serial_); j != RECORD_OF_SPECTRUM.end()) DROP_RECORD(j);
        } catch (...) {
            RECORD_OF_SPECTRUM.erase(serial_);
        }
        return;
    }
    if (record_.empty()) return;
    try {
        const auto it = RECORD_OF_SPECTRUM.find(serial_);
        if (it == RECORD_OF_SPECTRUM.end() || FOLDER + it->second != record_) return;   // taken out of use meanwhile
        bool back = bytes_ ? WRITE_FILE_BYTES(record_, *bytes_, false) : CUT_FILE(record_, size_);
        if (back && counter_) back = WRITE_FILE_BYTES(record_ + ".num", *counter_, false);
        if (back && !counter_) REMOVE_PATH(record_ + ".num");
        if (!back) {   // a record its counter does not describe must not be read as states
            DROP_RECORD(it);
            return;
        }
        if (ahead_) AHEAD_OF_RECORD.insert(serial_);
        else AHEAD_OF_RECORD.erase(serial_);
    } catch (...) {   // no memory left even for this: the record goes out of use
        try {
            if (const auto j = RECORD_OF_SPECTRUM.find(serial_); j != RECORD_OF_SPECTRUM.end()) DROP_RECORD(j);
        } catch (...) {
            RECORD_OF_SPECTRUM.erase(serial_);
        }
    }
}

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
        std::vector<FOLDER_ENTRY> entries;
        LIST_FOLDER(TRIM(folder), entries);
        for (FOLDER_ENTRY& entry : entries) LISTING.push_back(std::move(entry.name));
        std::sort(LISTING.begin(), LISTING.end());
    }
    if (LISTING_NEXT >= LISTING.size()) return;
    const std::string& name = LISTING[LISTING_NEXT++];
    if (name.size() <= 256) filename.replace(0, name.size(), name);   // longer names come back blank
    success = 1;
}
