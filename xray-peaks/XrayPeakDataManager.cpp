#include "xray-peaks/XrayPeakDataManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "cell-solution/XraySymRefine.h"
#include "refine-tab/XrayRefineRoutines.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "xray/XrayDialogBox.h"

namespace {

constexpr int PEAK_GROWTH = 100;
constexpr float HC_KEV_ANGSTROM = 12.39842f;
constexpr float MIN_DENOMINATOR = 1.0e-6f;

X_RAY_PEAK_STORE_RECORD& STORE() { return X_RAY_PEAK_STORE; }
std::size_t ROWS() { return static_cast<std::size_t>(STORE().MAX_PEAKS); }
std::size_t COLUMNS() { return static_cast<std::size_t>(STORE().NUM_PEAK_FILES); }

// An exclusion row holding only the no-pattern entry, in the given slot.
std::vector<int> FRESH_EXCLUSIONS(std::size_t slot) {
    std::vector<int> row(COLUMNS(), 0);
    if (slot < row.size()) row[slot] = STORE().NUM_PEAK_FILES;
    return row;
}

// Column c as a newly added pattern's column: empty hkl, holds and errors, zero shift 0,
// the cell (both sets) and crystal system of pattern c of the diffraction file store.
void SEED_PATTERN_COLUMN(std::size_t c) {
    auto& s = STORE();
    std::fill(s.TTH_ERR[c].begin(), s.TTH_ERR[c].end(), NO_TTH_ERR);
    std::fill(s.HKL[c].begin(), s.HKL[c].end(), std::array<int, 3>{0, 0, 0});
    std::fill(s.HOLD_HKL[c].begin(), s.HOLD_HKL[c].end(), 0);
    s.MACH_ERR[c] = 0.0f;
    const auto& d = DIFF_FILE_ARRAYS;
    if (d.MADE && c < d.CELL_PARAMS.size()) {
        s.CELL_PARMS[c] = d.CELL_PARAMS[c];
        s.SYM_NAME[c] = d.SYM_NAME[c];
    } else {
        s.CELL_PARMS[c] = {};
        s.SYM_NAME[c].clear();
    }
}

void MAKE_STORE() {
    auto& s = STORE();
    s = X_RAY_PEAK_STORE_RECORD{};
    s.NUM_PEAK_FILES = std::max(NUM_DIFF_FILES + 1, 1);
    s.MAX_PEAKS = START_MAX_PEAKS;
    const std::size_t rows = ROWS(), cols = COLUMNS();
    s.PEAK_LOCS.assign(rows, 0.0f);
    s.PEAK_INTS.assign(rows, 0.0f);
    s.PEAK_WID.assign(rows, 0.0f);
    s.PEAK_BG.assign(rows, 0.0f);
    s.D_SPACE.assign(rows, 0.0f);
    s.TTH_ERR.assign(cols, std::vector<float>(rows, NO_TTH_ERR));
    s.HKL.assign(cols, std::vector<std::array<int, 3>>(rows, std::array<int, 3>{0, 0, 0}));
    s.HOLD_HKL.assign(cols, std::vector<int>(rows, 0));
    s.UNASS_DIFF.assign(rows, FRESH_EXCLUSIONS(cols - 1));
    s.CELL_PARMS.assign(cols, std::array<CELL_SIX, 2>{});
    s.MACH_ERR.assign(cols, 0.0f);
    s.SYM_NAME.assign(cols, std::string());
    // a store made while patterns are loaded starts each pattern column from its pattern,
    // as adding the pattern does, so the patterns stay refinable
    for (std::size_t c = 0; c + 1 < cols; ++c) SEED_PATTERN_COLUMN(c);
    s.NUM_PEAKS = 0;
    s.MADE = true;
}

void GROW_PEAK_ROWS() {
    auto& s = STORE();
    const std::size_t old = ROWS();
    const std::size_t rows = old + PEAK_GROWTH;
    s.PEAK_LOCS.resize(rows, 0.0f);
    s.PEAK_INTS.resize(rows, 0.0f);
    s.PEAK_WID.resize(rows, 0.0f);
    s.PEAK_BG.resize(rows, 0.0f);
    s.D_SPACE.resize(rows, 0.0f);
    for (auto& c : s.TTH_ERR) c.resize(rows, NO_TTH_ERR);
    for (auto& c : s.HKL) c.resize(rows, std::array<int, 3>{0, 0, 0});
    for (auto& c : s.HOLD_HKL) c.resize(rows, 0);
    s.UNASS_DIFF.resize(rows, FRESH_EXCLUSIONS(0));   // new rows: the no-pattern entry in slot 1
    s.MAX_PEAKS = static_cast<int>(rows);
}

void ADD_PEAK(const PEAK_RECORD& rec) {
    auto& s = STORE();
    if (s.NUM_PEAKS + 1 > s.MAX_PEAKS) GROW_PEAK_ROWS();
    const int n = ++s.NUM_PEAKS;
    const std::size_t r = SLOT(n);
    s.PEAK_INTS[r] = rec[0];
    s.PEAK_WID[r] = rec[1];
    s.PEAK_LOCS[r] = rec[2];
    s.PEAK_BG[r] = rec[3];
    GET_D_SPACE(n);
    // the row may have held a deleted peak: nothing of that peak stays with the new one
    for (std::size_t c = 0; c < COLUMNS(); ++c) {
        s.TTH_ERR[c][r] = NO_TTH_ERR;
        s.HOLD_HKL[c][r] = 0;
        s.HKL[c][r] = {0, 0, 0};
    }
    s.UNASS_DIFF[r] = FRESH_EXCLUSIONS(COLUMNS() - 1);
    if (CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES) {
        INI_SORT_ASSOCIATION(n, CURRENT_DIFF);
        ASSIGN_HKL_TO_PEAK(n, CURRENT_DIFF);
    }
}

void DELETE_PEAK(int i) {
    auto& s = STORE();
    const int n = s.NUM_PEAKS;
    if (i < 1 || n <= 0) return;
    if (i < n) {
        // rows i+1..n move up; row n keeps its values
        auto up = [&](auto& v) { std::move(v.begin() + i, v.begin() + n, v.begin() + (i - 1)); };
        up(s.PEAK_LOCS);
        up(s.PEAK_INTS);
        up(s.PEAK_WID);
        up(s.PEAK_BG);
        up(s.D_SPACE);
        for (auto& c : s.TTH_ERR) up(c);
        for (auto& c : s.HKL) up(c);
        for (auto& c : s.HOLD_HKL) up(c);
        for (int r = i; r < n; ++r) s.UNASS_DIFF[SLOT(r)] = s.UNASS_DIFF[SLOT(r + 1)];
    }
    // beyond the count only the count drops: deleting 1..N in turn empties an N-peak store
    s.NUM_PEAKS = n - 1;
}

void PATTERNS_WERE_ADDED() {
    auto& s = STORE();
    const int old_count = s.NUM_PEAK_FILES;
    const int new_count = NUM_DIFF_FILES + 1;
    if (new_count <= old_count) return;
    const std::size_t old_cols = static_cast<std::size_t>(old_count), cols = static_cast<std::size_t>(new_count);
    for (auto& row : s.UNASS_DIFF) {
        for (std::size_t k = 0; k < old_cols && k < row.size(); ++k)
            if (row[k] == old_count) row[k] = new_count;
        row.resize(cols, 0);
    }
    s.TTH_ERR.resize(cols, std::vector<float>(ROWS(), NO_TTH_ERR));
    s.HKL.resize(cols, std::vector<std::array<int, 3>>(ROWS(), std::array<int, 3>{0, 0, 0}));
    s.HOLD_HKL.resize(cols, std::vector<int>(ROWS(), 0));
    s.CELL_PARMS.resize(cols, std::array<CELL_SIX, 2>{});
    s.MACH_ERR.resize(cols, 0.0f);
    s.SYM_NAME.resize(cols);
    // the no-pattern column moves to the new last place
    const std::size_t from = old_cols - 1, to = cols - 1;
    std::swap(s.TTH_ERR[from], s.TTH_ERR[to]);
    std::swap(s.HKL[from], s.HKL[to]);
    std::swap(s.HOLD_HKL[from], s.HOLD_HKL[to]);
    std::swap(s.CELL_PARMS[from], s.CELL_PARMS[to]);
    std::swap(s.MACH_ERR[from], s.MACH_ERR[to]);
    std::swap(s.SYM_NAME[from], s.SYM_NAME[to]);
    s.NUM_PEAK_FILES = new_count;
    for (std::size_t c = from; c < to; ++c) SEED_PATTERN_COLUMN(c);
}

void PATTERNS_WERE_EXCHANGED(int i, int j) {
    auto& s = STORE();
    if (i < 1 || j < 1 || i > s.NUM_PEAK_FILES || j > s.NUM_PEAK_FILES || i == j) return;
    const std::size_t a = SLOT(i), b = SLOT(j);
    std::swap(s.HKL[a], s.HKL[b]);
    std::swap(s.HOLD_HKL[a], s.HOLD_HKL[b]);
    std::swap(s.TTH_ERR[a], s.TTH_ERR[b]);
    std::swap(s.MACH_ERR[a], s.MACH_ERR[b]);
    std::swap(s.CELL_PARMS[a], s.CELL_PARMS[b]);
    std::swap(s.SYM_NAME[a], s.SYM_NAME[b]);
    for (auto& row : s.UNASS_DIFF)
        for (int& v : row) {
            if (v == i)
                v = j;
            else if (v == j)
                v = i;
        }
}

void PATTERN_WAS_REMOVED(int i) {
    auto& s = STORE();
    const int old_count = s.NUM_PEAK_FILES;
    if (i < 1 || i >= old_count) return;
    ERASE_SLOT(i, s.TTH_ERR, s.HKL, s.HOLD_HKL, s.CELL_PARMS, s.MACH_ERR, s.SYM_NAME);
    for (auto& row : s.UNASS_DIFF) {
        for (int& v : row)
            if (v == i) v = 0;
        // one slot goes: the first free one (a row that keeps the rules has one)
        auto free_slot = std::find(row.begin(), row.end(), 0);
        row.erase(free_slot != row.end() ? free_slot : row.end() - 1);
        for (int& v : row)
            if (v > i) --v;
    }
    s.NUM_PEAK_FILES = old_count - 1;
}

bool PATTERN_ARRAYS_EXIST() {
    const auto& d = DIFF_FILE_ARRAYS;
    return d.MADE && NUM_DIFF_FILES <= static_cast<int>(d.NUMDATA.size());
}

}  // namespace

void MANAGE_PEAK_INFO(int action, int sub, int i, int j, const PEAK_RECORD& rec) {
    if (action == PEAKS_CREATE) {
        MAKE_STORE();
        return;
    }
    if (!STORE().MADE) return;
    switch (action) {
    case PEAKS_ADD_DELETE:
        if (sub == PEAK_ADD) ADD_PEAK(rec);
        if (sub == PEAK_DELETE) DELETE_PEAK(i);
        return;
    case PEAKS_PATTERN:
        if (sub == PATTERNS_ADDED) PATTERNS_WERE_ADDED();
        if (sub == PATTERNS_EXCHANGED) PATTERNS_WERE_EXCHANGED(i, j);
        if (sub == PATTERN_REMOVED) PATTERN_WAS_REMOVED(i);
        return;
    case PEAKS_FREE: {
        const int columns = STORE().NUM_PEAK_FILES;
        X_RAY_PEAK_STORE = X_RAY_PEAK_STORE_RECORD{};
        X_RAY_PEAK_STORE.NUM_PEAK_FILES = columns;
        return;
    }
    default:
        return;
    }
}

void GET_D_SPACE(int i) {
    auto& s = STORE();
    if (!s.MADE || i < 1 || i > s.NUM_PEAKS) return;
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC < 1 || p >= SPECDATA.DTYPE.size() || p >= SPECDATA.WAVE_INFO.size()) return;
    float& d = s.D_SPACE[SLOT(i)];
    const float x = s.PEAK_LOCS[SLOT(i)];
    if (SPECDATA.DTYPE[p] == DTYPE_XRAY_ENERGY) {
        const float angle = SPECDATA.WAVE_INFO[p];
        if (angle < 0.0f) return;
        // a detector angle of 0 is not refused: the denominator floor gives the value
        if (!D_FROM_ENERGY(x, angle, d) && angle == 0.0f) d = HC_KEV_ANGSTROM / MIN_DENOMINATOR;
        return;
    }
    const float wave = PREFERENCES.WAVELENGTH1;
    if (wave < 0.0f) return;
    if (!D_FROM_TWO_THETA(x, wave, d) && wave == 0.0f) d = 0.0f;   // no wavelength yet: d of 0
}

void INI_SORT_ASSOCIATION(int i, int j) {
    auto& s = STORE();
    const auto& d = DIFF_FILE_ARRAYS;
    if (!s.MADE || !PATTERN_ARRAYS_EXIST() || j < 1 || j > NUM_DIFF_FILES || i < 1 || i > s.NUM_PEAKS) return;
    std::vector<int>& row = s.UNASS_DIFF[SLOT(i)];
    for (int& v : row)
        if (v == j) v = 0;
    const float x = s.PEAK_LOCS[SLOT(i)];
    const std::size_t f = SLOT(j);
    const int n = std::clamp(d.NUMDATA[f], 0, d.NREFL);
    for (int k = 1; k <= n; ++k)
        if (std::fabs(d.TTHETA[f][SLOT(k)][0] - x) < HKL_TOL) return;   // assignable in j
    auto free_slot = std::find(row.begin(), row.end(), 0);
    if (free_slot != row.end()) *free_slot = j;
}

namespace {

// How near another reflection must lie to the peak, in the peak's full widths at half
// height, and how strong it must be against the reflection chosen, for the peak to count
// as their blend.
constexpr float BLEND_REACH = 0.75f;
constexpr float BLEND_SHARE = 0.25f;
// Reflections this near the chosen one (in full widths) fall at its own position: the fit
// finds them where it finds the chosen one.
constexpr float BLEND_SAME = 0.1f;

// Whether the peak at x (of width width) is an unresolved blend of reflection best of
// pattern f with another reflection of the pattern, or in the K-alpha doublet mode with
// another reflection's K-alpha-2 line at half its intensity: the fitted position is then
// that of neither, and indexing it to one of them would move the cell. A peak without a
// width is never taken for one.
bool IS_BLEND(float x, float width, std::size_t f, int best, int n) {
    const auto& d = DIFF_FILE_ARRAYS;
    const float w = PEAK_FULL_WIDTH(width);
    if (!(w > 0.0f)) return false;
    const float xb = d.TTHETA[f][SLOT(best)][0], strong = BLEND_SHARE * d.INTENS[f][SLOT(best)];
    const bool doublet = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA;
    for (int k = 1; k <= n; ++k) {
        const auto& at = d.TTHETA[f][SLOT(k)];
        // the chosen one and those at its place: their K-alpha-2 lines are its own
        if (k == best || !(std::fabs(at[0] - xb) > BLEND_SAME * w)) continue;
        const float intensity = d.INTENS[f][SLOT(k)];
        if (std::fabs(at[0] - x) < BLEND_REACH * w && intensity >= strong) return true;
        if (doublet && std::fabs(at[1] - x) < BLEND_REACH * w && 0.5f * intensity >= strong) return true;
    }
    return false;
}

}  // namespace

float PEAK_FULL_WIDTH(float width) {
    return PREFERENCES.PEAK_SHAPE == PEAK_SHAPE_GAUSS ? 1.6651092f * std::fabs(width) : std::fabs(width);
}

void ASSIGN_HKL_TO_PEAK(int i, int j) {
    auto& s = STORE();
    const auto& d = DIFF_FILE_ARRAYS;
    if (!s.MADE || !PATTERN_ARRAYS_EXIST() || j < 1 || j > NUM_DIFF_FILES || i < 1 || i > s.NUM_PEAKS) return;
    const float x = s.PEAK_LOCS[SLOT(i)];
    const std::size_t f = SLOT(j);
    const int n = std::clamp(d.NUMDATA[f], 0, d.NREFL);
    const float band = HKL_TOL / 100.0f;
    int best = 0;   // none chosen yet: the first reflection with a distance is taken
    float dist = std::numeric_limits<float>::infinity();
    for (int k = 1; k <= n; ++k) {
        const float e = std::fabs(d.TTHETA[f][SLOT(k)][0] - x);
        if (std::isnan(e) || e > dist) continue;
        if (best == 0 || d.INTENS[f][SLOT(k)] > d.INTENS[f][SLOT(best)] || dist - e > band) {
            best = k;
            dist = e;
        }
    }
    std::array<int, 3>& hkl = s.HKL[f][SLOT(i)];
    const bool found = best > 0 && dist < HKL_TOL && !IS_BLEND(x, s.PEAK_WID[SLOT(i)], f, best, n);
    hkl = found ? d.HKL[f][SLOT(best)] : std::array<int, 3>{0, 0, 0};
    if (hkl == std::array<int, 3>{0, 0, 0}) INI_SORT_ASSOCIATION(i, j);
}

void REASSIGN_CURRENT_HKL() {
    const auto& s = STORE();
    if (!s.MADE || CURRENT_DIFF < 1 || CURRENT_DIFF > NUM_DIFF_FILES) return;
    for (int i = 1; i <= s.NUM_PEAKS; ++i)
        if (!IS_HELD(s.HOLD_HKL[SLOT(CURRENT_DIFF)][SLOT(i)])) ASSIGN_HKL_TO_PEAK(i, CURRENT_DIFF);
    if (XRAY_PAGE.SORT_PEAK_LIST) XRAY_PAGE.SORT_PEAK_LIST(-99);
    if (XRAY_PAGE.UPDATE_PEAK_LIST) XRAY_PAGE.UPDATE_PEAK_LIST();
}

int PHASE_COLUMN() {
    return (CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES) ? CURRENT_DIFF : STORE().NUM_PEAK_FILES;
}

int CHECK_FOR_REFINE(int column) {
    const auto& s = STORE();
    if (!s.MADE || s.NUM_PEAKS <= 0 || column < 1 || column > s.NUM_PEAK_FILES) return 0;
    const std::size_t c = SLOT(column);
    std::vector<REFLECTION_ROW> rows;
    for (int p = 1; p <= s.NUM_PEAKS; ++p) {
        const auto& ex = s.UNASS_DIFF[SLOT(p)];
        if (std::find(ex.begin(), ex.end(), column) != ex.end()) continue;   // not assigned here
        const auto& hkl = s.HKL[c][SLOT(p)];
        rows.push_back(REFLECTION_ROW{hkl[0], hkl[1], hkl[2], s.D_SPACE[SLOT(p)], false});
    }
    if (rows.empty()) return 0;
    return ENOUGH_TO_REFINE(s.SYM_NAME[c], rows);
}

void PREPARE_REFINE_BUTTON() {
    const int result = CHECK_FOR_REFINE(PHASE_COLUMN());
    if (XRAY_PAGE.ENABLE_REFINE_BUTTON) XRAY_PAGE.ENABLE_REFINE_BUTTON(result == 1 || result == 2);
}

// ---- The peak list ----------------------------------------------------------------------

bool IS_PEAK_ASSIGNED(int p, int column) {
    const auto& s = STORE();
    if (!s.MADE || p < 1 || p > s.MAX_PEAKS) return false;
    const auto& row = s.UNASS_DIFF[SLOT(p)];
    const std::size_t slots = std::min(row.size(), COLUMNS());
    return std::find(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(slots), column) ==
           row.begin() + static_cast<std::ptrdiff_t>(slots);
}

std::array<std::string, 8> PEAK_LIST_ROW(int p) {
    std::array<std::string, 8> cells;
    const auto& s = STORE();
    if (!s.MADE || p < 1 || p > s.NUM_PEAKS) return cells;
    const int column = PHASE_COLUMN();
    const std::size_t r = SLOT(p), c = SLOT(column);
    const bool assigned = IS_PEAK_ASSIGNED(p, column);
    const std::string location = TRIM(FLOAT_TEXT(s.PEAK_LOCS[r], 4));
    cells[0] = assigned ? "<" + location + ">" : location;
    const auto& hkl = s.HKL[c][r];
    if (assigned && hkl != std::array<int, 3>{0, 0, 0}) {
        const char* mark = IS_HELD(s.HOLD_HKL[c][r]) ? "*" : "";
        for (int k = 0; k < 3; ++k) cells[static_cast<std::size_t>(k) + 1] = std::to_string(hkl[static_cast<std::size_t>(k)]) + mark;
    }
    const float err = s.TTH_ERR[c][r];
    if (assigned && err != NO_TTH_ERR) cells[4] = TRIM(FLOAT_TEXT(err, 4));
    cells[5] = TRIM(FLOAT_TEXT(2.0f * std::fabs(s.PEAK_WID[r]), 4));
    cells[6] = TRIM(FORMAT_FIXED(s.PEAK_INTS[r], 15, 3));
    if (s.D_SPACE[r] > 0.0f) cells[7] = TRIM(FLOAT_TEXT(s.D_SPACE[r], 4));
    return cells;
}

namespace {
bool SORT_ARRAYS_EXIST() {
    const auto& s = STORE();
    return s.MADE && s.NUM_PEAK_FILES >= 1 && s.HKL.size() >= COLUMNS() && s.UNASS_DIFF.size() >= ROWS();
}

// Exchanges peak rows a and b (from 1) in every per-peak array and every pattern column.
void EXCHANGE_PEAK_ROWS(int a, int b) {
    auto& s = STORE();
    const std::size_t x = SLOT(a), y = SLOT(b);
    std::swap(s.PEAK_LOCS[x], s.PEAK_LOCS[y]);
    std::swap(s.PEAK_INTS[x], s.PEAK_INTS[y]);
    std::swap(s.PEAK_WID[x], s.PEAK_WID[y]);
    std::swap(s.PEAK_BG[x], s.PEAK_BG[y]);
    std::swap(s.D_SPACE[x], s.D_SPACE[y]);
    for (auto& c : s.TTH_ERR) std::swap(c[x], c[y]);
    for (auto& c : s.HKL) std::swap(c[x], c[y]);
    for (auto& c : s.HOLD_HKL) std::swap(c[x], c[y]);
    std::swap(s.UNASS_DIFF[x], s.UNASS_DIFF[y]);
}
}  // namespace

bool XRAY_COL_COMP(int i, int j, int col) {
    const auto& s = STORE();
    if (!SORT_ARRAYS_EXIST() || i < 1 || j < 1 || i > s.MAX_PEAKS || j > s.MAX_PEAKS) return false;
    const std::size_t a = SLOT(i), b = SLOT(j), c = SLOT(PHASE_COLUMN());
    switch (col) {
    case 0: return s.PEAK_LOCS[a] < s.PEAK_LOCS[b];
    case 1:
    case 2:
    case 3: {
        const auto k = static_cast<std::size_t>(col - 1);
        return s.HKL[c][a][k] < s.HKL[c][b][k];
    }
    case 4: return s.TTH_ERR[c][a] < s.TTH_ERR[c][b];
    case 5: return s.PEAK_WID[a] < s.PEAK_WID[b];
    case 6: return s.PEAK_INTS[a] < s.PEAK_INTS[b];
    case 7: return s.D_SPACE[a] < s.D_SPACE[b];
    default: return false;
    }
}

void SORT_PEAK_LISTVIEW(int col) {
    const auto& s = STORE();
    if (!SORT_ARRAYS_EXIST() || s.NUM_PEAKS <= 1) return;
    const int column = PHASE_COLUMN();
    int key = PEAK_SORT_COLUMN;
    if (col >= 0 && col <= 7) {
        PEAK_SORT_DESCENDING[static_cast<std::size_t>(col)] = !PEAK_SORT_DESCENDING[static_cast<std::size_t>(col)];
        PEAK_SORT_COLUMN = col;
        key = col;
    }
    if (key < 0 || key > 7) key = 0;
    const bool descending = PEAK_SORT_DESCENDING[static_cast<std::size_t>(key)];
    const int n = s.NUM_PEAKS;
    // a selection sort with exchanges: the order of equal keys follows from its picks
    for (int i = 1; i < n; ++i) {
        int b = i;
        for (int j = i + 1; j <= n; ++j) {
            const bool b_in = IS_PEAK_ASSIGNED(b, column), j_in = IS_PEAK_ASSIGNED(j, column);
            if (b_in != j_in) {
                if (j_in) b = j;
                continue;
            }
            if (XRAY_COL_COMP(b, j, key)) {
                if (descending) b = j;
            } else if (!descending) {
                b = j;
            }
        }
        if (b != i) EXCHANGE_PEAK_ROWS(i, b);
    }
}
