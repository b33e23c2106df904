#include "refine-tab/XrayRefineDialogRoutines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cell-solution/XraySymRefine.h"
#include "refine-engine/Refine.h"
#include "refine-tab/XrayRefineRoutines.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "spectra/SpecSorting.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

namespace {

constexpr std::array<int, 6> CELL_TEXT_CONTROLS = {IDC_XRR_CELL_A,     IDC_XRR_CELL_B,    IDC_XRR_CELL_C,
                                                   IDC_XRR_CELL_ALPHA, IDC_XRR_CELL_BETA, IDC_XRR_CELL_GAMMA};

void SET_TEXT(int control, const std::string& text) {
    if (REFINE_PAGE.SET_TEXT) REFINE_PAGE.SET_TEXT(control, text);
}
void ENABLE(int control, bool enabled) {
    if (REFINE_PAGE.ENABLE) REFINE_PAGE.ENABLE(control, enabled);
}
void INVALIDATE_PLOT() {
    if (REFINE_PAGE.INVALIDATE_PLOT) REFINE_PAGE.INVALIDATE_PLOT();
}
void SORT_PEAK_LIST() {
    if (XRAY_PAGE.SORT_PEAK_LIST) XRAY_PAGE.SORT_PEAK_LIST(-99);
}
void UPDATE_PEAK_LIST() {
    if (XRAY_PAGE.UPDATE_PEAK_LIST) XRAY_PAGE.UPDATE_PEAK_LIST();
}

bool PATTERN_IS_CURRENT() { return CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES; }

// The pattern store's per-pattern members that the page reads exist for pattern f.
bool PATTERN_MEMBERS_EXIST(int f) {
    const auto& d = DIFF_FILE_ARRAYS;
    const std::size_t s = SLOT(f);
    return d.MADE && f >= 1 && s < d.NAME.size() && s < d.SYM_NAME.size() && s < d.ACTIVE.size();
}

bool IS_SHOWN(int f) { return PATTERN_MEMBERS_EXIST(f) && DIFF_FILE_ARRAYS.ACTIVE[SLOT(f)][1] != 0; }

bool ANY_SHOWN(int from, int to) {
    for (int f = from; f <= to; ++f)
        if (IS_SHOWN(f)) return true;
    return false;
}

// Title and crystal system of pattern f into the page; the selector's list choice stays.
void SHOW_PATTERN(int f) {
    if (!PATTERN_MEMBERS_EXIST(f)) return;
    SET_TEXT(IDC_XRR_TITLE, TRIM(DIFF_FILE_ARRAYS.NAME[SLOT(f)]));
    SET_TEXT(IDC_XRR_CRYSTAL_SYSTEM, TRIM(DIFF_FILE_ARRAYS.SYM_NAME[SLOT(f)]));
}

// The peak store's hkl and hold arrays exist for the current pattern's column.
bool HKL_ARRAYS_EXIST() {
    const auto& s = X_RAY_PEAK_STORE;
    return s.MADE && PATTERN_IS_CURRENT() && SLOT(CURRENT_DIFF) < s.HKL.size() &&
           SLOT(CURRENT_DIFF) < s.HOLD_HKL.size();
}

// hkl again for every peak of the current pattern that the user has not fixed, then the
// store re-sorted for the list.
void REFRESH_HKL() {
    const auto& s = X_RAY_PEAK_STORE;
    const std::size_t c = SLOT(CURRENT_DIFF);
    for (int i = 1; i <= s.NUM_PEAKS; ++i)
        if (SLOT(i) < s.HOLD_HKL[c].size() && !IS_HELD(s.HOLD_HKL[c][SLOT(i)])) ASSIGN_HKL_TO_PEAK(i, CURRENT_DIFF);
    SORT_PEAK_LIST();
}

// ">" of the patterns by the shown patterns after the current one.
void SET_NEXT_PATTERN_BUTTON() {
    ENABLE(IDC_XRR_NEXT_PATTERN, CURRENT_DIFF != NUM_DIFF_FILES && ANY_SHOWN(CURRENT_DIFF + 1, NUM_DIFF_FILES));
}
void SET_PREV_PATTERN_BUTTON() {
    ENABLE(IDC_XRR_PREV_PATTERN, CURRENT_DIFF != 1 && ANY_SHOWN(1, CURRENT_DIFF - 1));
}

// Plain text of a cell value: its free-form text (a) or that text less its last digit
// (b, c and the angles); values outside the fixed form take the fixed-point layout.
std::string PLAIN_CELL_TEXT(float value, bool first) {
    std::string t = TRIM(FREE_FORM_TEXT(value));
    if (t.find_first_of("EN") != std::string::npos) return TRIM(FLOAT_TEXT(value, -1));
    if (!first && t.size() > 1) t.pop_back();
    return t;
}

}  // namespace

// ---- Set-up, refresh and stepping ------------------------------------------------------

void INITIALIZE_XRAY_REFINE() {
    SET_TEXT(IDC_XRR_TITLE, " ");
    for (int control : {IDC_XRR_NEXT_PATTERN, IDC_XRR_PREV_PATTERN, IDC_XRR_REFINE, IDC_XRR_EARLIER_RESULT,
                        IDC_XRR_LATER_RESULT, IDC_XRR_RETUNE})
        ENABLE(control, false);
    LIST_CELL_EDGES();
}

void UPDATE_XRAY_REFINE_TAB() {
    if (NUM_DIFF_FILES < 1) {
        INITIALIZE_XRAY_REFINE();
        return;
    }
    ENABLE(IDC_XRR_PREV_PATTERN, false);
    if (PATTERN_IS_CURRENT() && IS_SHOWN(CURRENT_DIFF)) {
        SHOW_PATTERN(CURRENT_DIFF);
        ENABLE(IDC_XRR_PREV_PATTERN, ANY_SHOWN(1, CURRENT_DIFF - 1));
        ENABLE(IDC_XRR_NEXT_PATTERN, ANY_SHOWN(CURRENT_DIFF + 1, NUM_DIFF_FILES));
    } else {
        int first = 0;
        for (int f = 1; f <= NUM_DIFF_FILES && first == 0; ++f)
            if (IS_SHOWN(f)) first = f;
        if (first == 0) {
            INITIALIZE_XRAY_REFINE();
            return;
        }
        SHOW_PATTERN(first);
        CURRENT_DIFF = first;
        INVALIDATE_PLOT();
        SET_NEXT_PATTERN_BUTTON();
    }
    LIST_CELL_EDGES();
    if (!HKL_ARRAYS_EXIST()) return;
    REFRESH_HKL();
    UPDATE_PEAK_LIST();
    PREPARE_REFINE_BUTTON();
}

bool GET_NEW_SYM(int index) {
    auto& s = X_RAY_PEAK_STORE;
    if (!s.MADE || s.SYM_NAME.empty()) return false;
    const bool with_pattern = PATTERN_IS_CURRENT();
    if (with_pattern && !PATTERN_MEMBERS_EXIST(CURRENT_DIFF)) return false;
    const int column = with_pattern ? CURRENT_DIFF : s.NUM_PEAK_FILES;
    if (index < 0 || index >= static_cast<int>(XRAY_REFINE_SYM_TABLE.size())) return false;
    if (column < 1 || SLOT(column) >= s.SYM_NAME.size()) return false;
    const std::string name = PAD_FIELD(XRAY_REFINE_SYM_TABLE[static_cast<std::size_t>(index)], SYM_NAME_WIDTH);
    s.SYM_NAME[SLOT(column)] = name;
    if (with_pattern) DIFF_FILE_ARRAYS.SYM_NAME[SLOT(column)] = name;
    return true;
}

void FLIP_THROUGH_ACTIVE_DIFF_FILES(int direction) {
    if (!PATTERN_IS_CURRENT()) {
        INITIALIZE_XRAY_REFINE();
        return;
    }
    if (direction == 1) {
        if (CURRENT_DIFF == 1) return;
        for (int k = CURRENT_DIFF - 1; k >= 1; --k) {
            if (!IS_SHOWN(k)) continue;
            SHOW_PATTERN(k);
            CURRENT_DIFF = k;
            ENABLE(IDC_XRR_NEXT_PATTERN, true);
            INVALIDATE_PLOT();
            break;
        }
        SET_PREV_PATTERN_BUTTON();
    } else if (direction == 2) {
        if (CURRENT_DIFF == NUM_DIFF_FILES) return;
        for (int k = CURRENT_DIFF + 1; k <= NUM_DIFF_FILES; ++k) {
            if (!IS_SHOWN(k)) continue;
            SHOW_PATTERN(k);
            CURRENT_DIFF = k;
            ENABLE(IDC_XRR_PREV_PATTERN, true);
            INVALIDATE_PLOT();
            break;
        }
        SET_NEXT_PATTERN_BUTTON();
    } else {
        return;
    }
    if (!HKL_ARRAYS_EXIST()) return;
    REFRESH_HKL();
    PREPARE_REFINE_BUTTON();
    UPDATE_PEAK_LIST();
    LIST_CELL_EDGES();
}

// ---- Cell texts ----------------------------------------------------------------------------

std::array<std::string, 6> CELL_EDGE_TEXTS(const std::array<CELL_SIX, 2>& cell) {
    std::array<std::string, 6> texts{};
    for (float v : cell[0])
        if (v == 0.0f || std::isnan(v)) return texts;   // never a partial cell
    for (std::size_t k = 0; k < 6; ++k) {
        const float value = cell[0][k], error = cell[1][k];
        if (error != 0.0f) {   // a NaN error lands here too
            texts[k] = TRIM_RIGHT(CREATE_ROUND_ERROR(value, error));
            continue;
        }
        std::string plain = PLAIN_CELL_TEXT(value, k == 0);
        if (k >= 3 && plain.find('.') != std::string::npos) {
            while (plain.back() == '0') plain.pop_back();
            if (plain.back() == '.') plain.pop_back();
        }
        texts[k] = "[" + plain + "]";
    }
    return texts;
}

void LIST_CELL_EDGES() {
    for (int control : CELL_TEXT_CONTROLS) SET_TEXT(control, "");
    const auto& s = X_RAY_PEAK_STORE;
    if (!s.MADE) return;
    const int column = PHASE_COLUMN();
    if (column < 1 || SLOT(column) >= s.CELL_PARMS.size()) return;
    const std::array<std::string, 6> texts = CELL_EDGE_TEXTS(s.CELL_PARMS[SLOT(column)]);
    if (texts[0].empty()) return;
    for (std::size_t k = 0; k < 6; ++k) SET_TEXT(CELL_TEXT_CONTROLS[k], texts[k]);
}

// ---- Refine ----------------------------------------------------------------------------------

namespace {

bool PEAK_BELONGS(int peak, int column) {
    const auto& ex = X_RAY_PEAK_STORE.UNASS_DIFF[SLOT(peak)];
    return std::find(ex.begin(), ex.end(), column) == ex.end();
}

// The input writer's view of the stores for one pattern column.
REFINE_INPUT_SOURCE REFINE_SOURCE(int column) {
    const auto& s = X_RAY_PEAK_STORE;
    REFINE_INPUT_SOURCE source;
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC >= 1 && p < SPECDATA.NAME.size()) source.TITLE = SPECDATA.NAME[p];
    if (PRIMARY_SPEC >= 1 && p < SPECDATA.DTYPE.size()) source.DTYPE = SPECDATA.DTYPE[p];
    source.SYM_NAME = s.SYM_NAME[SLOT(column)];
    source.WAVELENGTH1 = PREFERENCES.WAVELENGTH1;
    source.WAVELENGTH2 = PREFERENCES.WAVELENGTH2;
    source.NUM_PEAK_FILES = s.NUM_PEAK_FILES;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        REFINE_PEAK peak;
        peak.PEAK_LOC = s.PEAK_LOCS[SLOT(i)];
        peak.D_SPACE = s.D_SPACE[SLOT(i)];
        peak.HKL = s.HKL[SLOT(column)][SLOT(i)];
        peak.UNASS_DIFF = s.UNASS_DIFF[SLOT(i)];
        source.PEAKS.push_back(std::move(peak));
    }
    return source;
}

void AFTER_REFINE() {
    UPDATE_PEAK_LIST();
    LIST_CELL_EDGES();
    ENABLE(IDC_XRR_RETUNE, true);
}

// Exactly as many indexed peaks as free parameters: the cell solved in memory, with zero
// errors and no zero shift. A solution that yields no cell changes nothing.
REFINE_OUTCOME SOLVE_DIRECTLY(int column) {
    auto& s = X_RAY_PEAK_STORE;
    const std::size_t c = SLOT(column);
    std::vector<REFLECTION_ROW> rows;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        if (!PEAK_BELONGS(i, column)) continue;
        const auto& hkl = s.HKL[c][SLOT(i)];
        rows.push_back(REFLECTION_ROW{hkl[0], hkl[1], hkl[2], s.D_SPACE[SLOT(i)], false});
    }
    CELL6 cell = s.CELL_PARMS[c][0];
    if (!REFINE_EXACT_SOL(s.SYM_NAME[c], cell, rows)) return {REFINE_STATUS::NO_DIRECT_SOLUTION, {}};
    ON_XRAY_RETUNE(RETUNE_RECORD);   // the cell before this one
    s.CELL_PARMS[c][0] = cell;
    s.CELL_PARMS[c][1] = CELL_SIX{};
    s.MACH_ERR[c] = 0.0f;
    return {REFINE_STATUS::SOLVED, {}};
}

// More indexed peaks than free parameters: the input file, the engine, and its cell,
// errors, zero shift and 2-theta differences into the stores. A run that produced no cell
// leaves the column as it was.
REFINE_OUTCOME REFINE_BY_LEAST_SQUARES(int column) {
    auto& s = X_RAY_PEAK_STORE;
    const REFINE_INPUT_SOURCE source = REFINE_SOURCE(column);
    if (!CREATE_REFINE_OUTPUT(REFINE_IN_PATH, column, source))
        return {REFINE_STATUS::INPUT_NOT_WRITTEN, REFINE_INPUT_PATH(column)};
    REFINE_RESULT result;
    REFINEMAIN(REFINE_IN_PATH, result);
    if (!result.CELL_VALID) return {REFINE_STATUS::ENGINE_FAILED, result.MESSAGE};
    ON_XRAY_RETUNE(RETUNE_RECORD);   // the cell before this one
    const std::size_t c = SLOT(column);
    s.CELL_PARMS[c][0] = result.CELL;
    s.CELL_PARMS[c][1] = result.CELL_ERR;
    const float zero_shift = static_cast<float>(REFINE_MACH_ERR);
    if (std::isfinite(zero_shift)) s.MACH_ERR[c] = zero_shift;
    // the differences follow the peaks the writer wrote, and only a loaded pattern keeps them
    if (column == CURRENT_DIFF && PATTERN_IS_CURRENT()) {
        const std::vector<int> rows = INDEXED_PEAK_ROWS(source, column);
        for (std::size_t k = 0; k < rows.size() && k < result.TTH_DIFF.size(); ++k)
            if (std::isfinite(result.TTH_DIFF[k])) s.TTH_ERR[c][static_cast<std::size_t>(rows[k])] = result.TTH_DIFF[k];
    }
    if (!result.LISTING_WRITTEN) return {REFINE_STATUS::LISTING_NOT_WRITTEN, REFINE_OUT_PATH};
    // a cell without its zero-shift correction is still a cell, but the user must know
    if (!result.OK) return {REFINE_STATUS::REFINED_WITHOUT_ZERO_SHIFT, result.MESSAGE};
    return {REFINE_STATUS::REFINED, {}};
}

}  // namespace

REFINE_OUTCOME ON_REFINE(int action) {
    if (action != 1) return {};
    const auto& s = X_RAY_PEAK_STORE;
    if (!s.MADE) return {};
    const int column = PHASE_COLUMN();
    const int verdict = CHECK_FOR_REFINE(column);
    REFINE_OUTCOME outcome;
    if (verdict == 1) outcome = SOLVE_DIRECTLY(column);
    else if (verdict == 2) outcome = REFINE_BY_LEAST_SQUARES(column);
    switch (outcome.STATUS) {
    case REFINE_STATUS::SOLVED:
    case REFINE_STATUS::REFINED:
    case REFINE_STATUS::REFINED_WITHOUT_ZERO_SHIFT:
    case REFINE_STATUS::LISTING_NOT_WRITTEN: AFTER_REFINE(); break;
    default: break;   // no new cell: the page stays as it was
    }
    return outcome;
}

namespace {

constexpr std::size_t MESSAGE_TEXT_LIMIT = 100;   // what the message box shows of a text
constexpr const char* TTL_REFINE_FAILED = "Refine Failed - Cell Unchanged";
constexpr const char* TTL_NO_ZERO_SHIFT = "Refined Without Zero-Shift Correction";
constexpr const char* TTL_LISTING_NOT_WRITTEN = "Refinement Listing Not Written";

// One blank between words, a full stop at the end, and no more than the box shows: a
// longer text is cut after a whole word and ends in "...".
std::string MESSAGE_SENTENCE(const std::string& text) {
    std::string s;
    for (const char c : TRIM(text)) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank) s += c;
        else if (!s.empty() && s.back() != ' ') s += ' ';
    }
    if (s.empty()) return s;
    if (s.back() != '.') s += '.';
    if (s.size() <= MESSAGE_TEXT_LIMIT) return s;
    const std::size_t room = MESSAGE_TEXT_LIMIT - 3;
    std::size_t cut = s.rfind(' ', room);
    if (cut == std::string::npos || cut == 0) cut = room;
    return s.substr(0, cut) + "...";
}

}  // namespace

REFINE_MESSAGE REFINE_OUTCOME_MESSAGE(const REFINE_OUTCOME& outcome) {
    switch (outcome.STATUS) {
    case REFINE_STATUS::NO_DIRECT_SOLUTION:
        return {TTL_REFINE_FAILED, "No cell could be solved from these reflections. The cell is unchanged."};
    case REFINE_STATUS::ENGINE_FAILED: {
        const std::string why = MESSAGE_SENTENCE(outcome.REASON);
        return {TTL_REFINE_FAILED, why.empty() ? std::string("The refinement gave no cell.") : why};
    }
    case REFINE_STATUS::REFINED_WITHOUT_ZERO_SHIFT: return {TTL_NO_ZERO_SHIFT, MESSAGE_SENTENCE(outcome.REASON)};
    case REFINE_STATUS::INPUT_NOT_WRITTEN:
        // the path on a line of its own, its end kept: cut at a word it would vanish whole
        return {TTL_REFINE_FAILED, TEXT_NAMING_FILE("The refinement input file could not be written:", outcome.REASON,
                                                    MESSAGE_TEXT_LIMIT)};
    case REFINE_STATUS::LISTING_NOT_WRITTEN:
        return {TTL_LISTING_NOT_WRITTEN, TEXT_NAMING_FILE("The refined cell is shown, but its listing could not be written:",
                                                          outcome.REASON, MESSAGE_TEXT_LIMIT)};
    default: return {};
    }
}

// ---- Refinement history --------------------------------------------------------------------

namespace {

struct RETUNE_ENTRY {
    std::array<CELL_SIX, 2> CELL{};
    float MACH_ERR = 0.0f;
};
struct RETUNE_COLUMN {
    int NUMR = 0, RON = 0;
    std::vector<RETUNE_ENTRY> ENTRIES;   // entry k at k - 1, NUMR of them
};
struct RETUNE_HISTORY_RECORD {
    bool MADE = false;
    int NUM_RETUNE_FILES = RETUNE_START_COLUMNS;   // never lowered, not even by release
    std::vector<RETUNE_COLUMN> COLUMNS;
};
RETUNE_HISTORY_RECORD RETUNE_HISTORY;

// The column of actions 1 to 3, or nullptr when the history or the store lacks it.
RETUNE_COLUMN* HISTORY_COLUMN(int& p) {
    p = PHASE_COLUMN();
    const auto& s = X_RAY_PEAK_STORE;
    if (!RETUNE_HISTORY.MADE || p < 1 || p > RETUNE_HISTORY.NUM_RETUNE_FILES) return nullptr;
    if (!s.MADE || SLOT(p) >= s.CELL_PARMS.size() || SLOT(p) >= s.MACH_ERR.size()) return nullptr;
    return &RETUNE_HISTORY.COLUMNS[SLOT(p)];
}

void RESTORE(const RETUNE_COLUMN& h, int p) {
    const RETUNE_ENTRY& e = h.ENTRIES[SLOT(h.RON)];
    X_RAY_PEAK_STORE.CELL_PARMS[SLOT(p)] = e.CELL;
    X_RAY_PEAK_STORE.MACH_ERR[SLOT(p)] = e.MACH_ERR;
}

}  // namespace

int ON_XRAY_RETUNE(int action) {
    auto& r = RETUNE_HISTORY;
    int p = 0;
    switch (action) {
    case RETUNE_SET_UP:
        r.NUM_RETUNE_FILES = std::max(r.NUM_RETUNE_FILES, X_RAY_PEAK_STORE.NUM_PEAK_FILES);
        r.COLUMNS.assign(static_cast<std::size_t>(r.NUM_RETUNE_FILES), RETUNE_COLUMN{});
        r.MADE = true;
        return 0;
    case RETUNE_RECORD: {
        RETUNE_COLUMN* h = HISTORY_COLUMN(p);
        if (!h) return 0;
        // when full, entry 1 stays and the former entry 2 goes
        if (h->NUMR == RETUNE_MAX_ENTRIES) h->ENTRIES.erase(h->ENTRIES.begin() + 1);
        else ++h->NUMR;
        h->ENTRIES.push_back(RETUNE_ENTRY{X_RAY_PEAK_STORE.CELL_PARMS[SLOT(p)], X_RAY_PEAK_STORE.MACH_ERR[SLOT(p)]});
        h->RON = h->NUMR;
        return h->NUMR;
    }
    case RETUNE_BACK: {
        RETUNE_COLUMN* h = HISTORY_COLUMN(p);
        if (!h) return 0;
        h->RON = std::max(h->RON - 1, 1);
        if (h->NUMR >= 1) RESTORE(*h, p);
        return h->RON;
    }
    case RETUNE_FORWARD: {
        RETUNE_COLUMN* h = HISTORY_COLUMN(p);
        if (!h) return 0;
        ++h->RON;
        if (h->RON > h->NUMR) {
            h->RON = h->NUMR;
            return 0;
        }
        RESTORE(*h, p);
        return h->RON < h->NUMR ? 1 : 0;
    }
    case RETUNE_FREE:
        r.COLUMNS.clear();
        r.COLUMNS.shrink_to_fit();
        r.MADE = false;
        return 0;
    default:
        return 0;
    }
}

int RETUNE_ENTRY_COUNT(int column) {
    const auto& r = RETUNE_HISTORY;
    if (!r.MADE || column < 1 || SLOT(column) >= r.COLUMNS.size()) return 0;
    return r.COLUMNS[SLOT(column)].NUMR;
}

int RETUNE_POSITION(int column) {
    const auto& r = RETUNE_HISTORY;
    if (!r.MADE || column < 1 || SLOT(column) >= r.COLUMNS.size()) return 0;
    return r.COLUMNS[SLOT(column)].RON;
}

void ON_RETUNE_COMMAND(int control) {
    if (!PATTERN_IS_CURRENT()) return;
    const auto& s = X_RAY_PEAK_STORE;
    if (!s.MADE) return;
    const int f = CURRENT_DIFF;
    int step = 0;
    if (control == IDC_XRR_EARLIER_RESULT) step = ON_XRAY_RETUNE(RETUNE_BACK);
    else if (control == IDC_XRR_LATER_RESULT) step = ON_XRAY_RETUNE(RETUNE_FORWARD);
    else if (control != IDC_XRR_RETUNE) return;

    if (SLOT(f) < s.CELL_PARMS.size() && SLOT(f) < s.MACH_ERR.size()) {
        bool ok = false;   // a cell without positions is not reported
        CALUATE_D_AND_TT(f, s.CELL_PARMS[SLOT(f)][0], s.MACH_ERR[SLOT(f)], ok);
    }
    if (SLOT(f) < s.HOLD_HKL.size())
        for (int i = 1; i <= s.NUM_PEAKS; ++i)
            if (!IS_HELD(s.HOLD_HKL[SLOT(f)][SLOT(i)])) ASSIGN_HKL_TO_PEAK(i, f);
    SORT_PEAK_LIST();
    UPDATE_PEAK_LIST();
    if (control != IDC_XRR_RETUNE) LIST_CELL_EDGES();
    PREPARE_REFINE_BUTTON();

    if (control == IDC_XRR_RETUNE) {
        ENABLE(IDC_XRR_EARLIER_RESULT, true);
        ENABLE(IDC_XRR_LATER_RESULT, false);
    } else if (control == IDC_XRR_EARLIER_RESULT) {
        ENABLE(IDC_XRR_EARLIER_RESULT, step > 1);
        ENABLE(IDC_XRR_LATER_RESULT, true);
    } else {
        ENABLE(IDC_XRR_LATER_RESULT, step == 1);
        ENABLE(IDC_XRR_EARLIER_RESULT, true);
    }
    INVALIDATE_PLOT();
}

// ---- Another primary spectrum ----------------------------------------------------------------

void START_XRAY_WORK_AFRESH() {
    REFINE_IN_PATH.clear();
    REFINE_OUT_PATH.clear();
    PEAK_RECORD unused{};
    DEAL_WITH_FIT_PEAK(4, unused);
    if (!X_RAY_PEAK_STORE.MADE) return;
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    ON_XRAY_RETUNE(RETUNE_SET_UP);
    const auto& d = DIFF_FILE_ARRAYS;
    for (int f = 1; f <= NUM_DIFF_FILES && d.MADE && SLOT(f) < d.CELL_PARAMS.size(); ++f) {
        bool ok = false;   // a pattern without a usable cell keeps its reflections
        CALUATE_D_AND_TT(f, d.CELL_PARAMS[SLOT(f)][0], 0.0f, ok);
    }
    for (int control : {IDC_XRR_EARLIER_RESULT, IDC_XRR_LATER_RESULT, IDC_XRR_RETUNE}) ENABLE(control, false);
    UPDATE_XRAY_REFINE_TAB();
    SORT_PEAK_LIST();
    UPDATE_PEAK_LIST();
    PREPARE_REFINE_BUTTON();
    INVALIDATE_PLOT();
}

// ---- Pending single-peak fit ---------------------------------------------------------------

namespace {
PEAK_RECORD FIT_PEAK{};
bool FIT_PEAK_ON = false;
}  // namespace

bool FIT_PEAK_IN_VIEW() {
    FIT_PEAK = PEAK_RECORD{};
    bool ok = true;   // the fit may ask and warn
    int first = 1, last = 1;
    INT_BOUNDS_INFOCUS(first, last);
    GET_PEAK_INFO(FIT_PEAK, ok, first, last);
    if (ok) FIT_PEAK_ON = true;
    return ok;
}

void DEAL_WITH_FIT_PEAK(int mode, PEAK_RECORD& peak_out) {
    if (mode == 2) peak_out = FIT_PEAK;
    else if (mode == 4) FIT_PEAK_ON = false;
}

const PEAK_RECORD& PENDING_FIT_PEAK() { return FIT_PEAK; }
bool PENDING_FIT_ON() { return FIT_PEAK_ON; }
