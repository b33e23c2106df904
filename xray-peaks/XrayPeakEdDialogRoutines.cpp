/*
 * Turns peak positions into d spacings, takes accepted fits into the shared X_RAY_PEAK_STORE, and
 * translates between stored peaks and the texts and ticks of an editor page, without any window
 * calls. Peaks and columns are numbered from 1 and go through SLOT before they index an array. An
 * edit runs as a chain: a peak is shown through its view, held by index and values, found again
 * with HELD_PEAK and then changed by APPLY_PEAK_EDITS.
 */
#include "xray-peaks/XrayPeakEdDialogRoutines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float HC_KEV_ANGSTROM = 12.39842f;
constexpr float MIN_DENOMINATOR = 1.0e-6f;
constexpr float SAME_PEAK_DISTANCE = 0.1f;      // x units: a fit this close replaces a peak
constexpr int STORED_DECIMALS = 4;
constexpr std::size_t HKL_TEXT_LIMIT = 49;       // characters of an h, k or l field read
const std::string BLANK = " ";

// h, k or l as typed: the first free-form value, a whole number.
std::optional<int> READ_INDEX(const std::string& text) {
    const std::string head = text.substr(0, std::min(text.size(), HKL_TEXT_LIMIT));
    const auto fields = SPLIT_FREE_FORM(head);
    if (fields.empty()) return std::nullopt;
    return PARSE_INT(fields.front());
}

// HKL and HOLD_HKL are indexed by column, then peak, while UNASS_DIFF has one row per peak. Only
// emptiness is tested here; the ranges are left to the callers.
bool STORE_READY() {
    const auto& s = X_RAY_PEAK_STORE;
    return s.MADE && !s.UNASS_DIFF.empty() && !s.HKL.empty() && !s.HOLD_HKL.empty();
}

// A 0 marks a free slot, so the row keeps its length: taking 2 out of {2, 5, 0} gives {0, 5, 0},
// and adding 3 then gives {3, 5, 0}.
void REMOVE_FROM_EXCLUSIONS(std::vector<int>& row, int column) {
    for (int& v : row)
        if (v == column) v = 0;
}

// Does not look for duplicates, so callers remove the column first. A row without a 0 stays as it
// is.
void ADD_TO_EXCLUSIONS(std::vector<int>& row, int column) {
    auto free_slot = std::find(row.begin(), row.end(), 0);
    if (free_slot != row.end()) *free_slot = column;
}

}  // namespace

// For angle data x is in degrees: wavelength 1.54 and x = 30 give q = 2 sin(15) = 0.5176 and d =
// 2.975. For energy data the angle is fixed and x is the energy: angle 10 and x = 20 give q =
// 3.486 and d = 3.556.
bool GET_DSPACE(float x, float& d) {
    if (SPECDATA.DTYPE.empty()) return false;
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC < 1 || p >= SPECDATA.DTYPE.size()) return false;
    float q = 0.0f, numerator = 0.0f;
    if (SPECDATA.DTYPE[p] == DTYPE_XRAY_ENERGY) {
        if (p >= SPECDATA.WAVE_INFO.size()) return false;
        const float angle = SPECDATA.WAVE_INFO[p];
        if (angle < 0.0f) return false;
        q = 2.0f * std::sin(DEG_TO_RAD * angle * 0.5f) * x;
        numerator = HC_KEV_ANGSTROM;
    } else {
        numerator = PREFERENCES.WAVELENGTH1;
        // Written as a negation so that a wavelength that is not a number is refused too.
        if (!(numerator > 0.0f)) return false;
        q = 2.0f * std::sin(DEG_TO_RAD * x * 0.5f);
    }
    if (!(q > MIN_DENOMINATOR)) q = MIN_DENOMINATOR;   // NaN lands here too
    d = numerator / q;
    return true;
}

bool STORE_ACCEPTED_PEAK(const PEAK_RECORD& fit, int* stored) {
    auto& s = X_RAY_PEAK_STORE;
    if (stored) *stored = 0;
    if (!s.MADE) return false;
    // only the nearest: two reflections close together must stay two peaks
    int nearest = 0;
    // Starting at the limit lets one comparison serve as both range test and search for the
    // minimum. With peaks at 30.00 and 30.08, a fit at 30.05 lies 0.05 and 0.03 away, so the
    // second is taken.
    float nearest_distance = SAME_PEAK_DISTANCE;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        const float distance = std::fabs(s.PEAK_LOCS[SLOT(i)] - fit[2]);
        // Of two equally near peaks the lower index wins; a distance that is not a number matches
        // nothing.
        if (distance < nearest_distance) {
            nearest = i;
            nearest_distance = distance;
        }
    }
    if (nearest == 0) {
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, fit);
        // Read after the add, counting on the new peak being the last one.
        if (stored) *stored = s.NUM_PEAKS;
        return false;
    }
    const std::size_t r = SLOT(nearest);
    s.PEAK_INTS[r] = fit[0];
    s.PEAK_WID[r] = fit[1];
    s.PEAK_LOCS[r] = fit[2];
    s.PEAK_BG[r] = fit[3];
    // Comes after the new position is in the store. The loop below then drops the errors and holds
    // that belonged to the old position, before any hkl is assigned again.
    GET_D_SPACE(nearest);
    for (std::size_t c = 0; c < s.TTH_ERR.size(); ++c) {
        s.TTH_ERR[c][r] = NO_TTH_ERR;
        s.HOLD_HKL[c][r] = 0;
    }
    if (CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES) {
        INI_SORT_ASSOCIATION(nearest, CURRENT_DIFF);
        ASSIGN_HKL_TO_PEAK(nearest, CURRENT_DIFF);
    }
    if (stored) *stored = nearest;
    return true;
}

namespace {

// The index is a quick first guess; the values identify the peak once the list has been reordered.
struct HELD_PEAK_RECORD {
    int INDEX = 0;          // 0: nothing held
    PEAK_RECORD VALUES{};   // intensity, width, position, background when it was taken
};
HELD_PEAK_RECORD HELD;

// Does no checks, so PEAK_EXISTS must have passed for i. The order has to match PEAK_RECORD,
// because SAME_VALUES compares place by place.
PEAK_RECORD VALUES_OF(int i) {
    const auto& s = X_RAY_PEAK_STORE;
    const std::size_t r = SLOT(i);
    return {s.PEAK_INTS[r], s.PEAK_WID[r], s.PEAK_LOCS[r], s.PEAK_BG[r]};
}

// Bit for bit, so that a value that is not a number still matches itself.
bool SAME_VALUES(const PEAK_RECORD& a, const PEAK_RECORD& b) {
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::bit_cast<std::uint32_t>(a[k]) != std::bit_cast<std::uint32_t>(b[k])) return false;
    return true;
}

// The arrays are measured against NUM_PEAKS as well, so that VALUES_OF cannot read past their end.
// A negative count is raised to 0 before the cast, which would otherwise make it a huge size.
bool PEAK_EXISTS(int i) {
    const auto& s = X_RAY_PEAK_STORE;
    const auto n = static_cast<std::size_t>(std::max(s.NUM_PEAKS, 0));
    return s.MADE && i >= 1 && i <= s.NUM_PEAKS && s.PEAK_LOCS.size() >= n && s.PEAK_INTS.size() >= n &&
           s.PEAK_WID.size() >= n && s.PEAK_BG.size() >= n;
}

}  // namespace

void HOLD_PEAK_FOR_EDITING(int i) {
    // Cleared first, so a failed hold also forgets the previous peak.
    HELD = HELD_PEAK_RECORD{};
    if (!PEAK_EXISTS(i)) return;
    HELD.INDEX = i;
    HELD.VALUES = VALUES_OF(i);
}

void RELEASE_HELD_PEAK() { HELD = HELD_PEAK_RECORD{}; }

int HELD_PEAK() {
    if (HELD.INDEX == 0) return 0;
    // The remembered index goes first so that, among peaks with identical values, the held one is
    // kept while it has not moved. If peak 1 is deleted and held peak 3 becomes 2, the scan below
    // finds it there.
    if (PEAK_EXISTS(HELD.INDEX) && SAME_VALUES(VALUES_OF(HELD.INDEX), HELD.VALUES)) return HELD.INDEX;
    for (int i = 1; PEAK_EXISTS(i); ++i)
        if (SAME_VALUES(VALUES_OF(i), HELD.VALUES)) return i;
    return 0;
}

std::string PEAK_VALUE_TEXT(float value, int max_decimals) { return TRIM(FLOAT_TEXT(value, max_decimals)); }

PEAK_EDITOR_VIEW FITTED_PEAK_VIEW(const PEAK_RECORD& fit) {
    PEAK_EDITOR_VIEW v;
    v.INTENSITY = PEAK_VALUE_TEXT(fit[0], -1);
    // The sign of the width is dropped and the value doubled: -0.06 is shown as 0.12.
    v.WIDTH = PEAK_VALUE_TEXT(2.0f * std::fabs(fit[1]), -1);
    v.LOCATION = PEAK_VALUE_TEXT(fit[2], -1);
    v.BACKGROUND = PEAK_VALUE_TEXT(fit[3], -1);
    float d = 0.0f;
    v.DSPACING = GET_DSPACE(fit[2], d) ? PEAK_VALUE_TEXT(d, -1) : BLANK;   // no wavelength yet: blank
    v.H = v.K = v.L = BLANK;
    return v;
}

bool STORED_PEAK_VIEW(int i, PEAK_EDITOR_VIEW& view) {
    const auto& s = X_RAY_PEAK_STORE;
    if (!STORE_READY() || s.TTH_ERR.empty() || i < 1 || i > s.NUM_PEAKS) return false;
    const std::size_t r = SLOT(i);
    const int j = PHASE_COLUMN();
    if (j < 1 || SLOT(j) >= s.HKL.size() || r >= s.UNASS_DIFF.size()) return false;
    PEAK_EDITOR_VIEW v;
    v.INTENSITY = PEAK_VALUE_TEXT(s.PEAK_INTS[r], STORED_DECIMALS);
    v.WIDTH = PEAK_VALUE_TEXT(2.0f * std::fabs(s.PEAK_WID[r]), STORED_DECIMALS);
    v.LOCATION = PEAK_VALUE_TEXT(s.PEAK_LOCS[r], STORED_DECIMALS);
    v.DSPACING = PEAK_VALUE_TEXT(s.D_SPACE[r], STORED_DECIMALS);
    v.BACKGROUND = PEAK_VALUE_TEXT(s.PEAK_BG[r], STORED_DECIMALS);
    const auto& ex = s.UNASS_DIFF[r];
    // Association is stored in the negative: the peak belongs to the column unless its exclusions
    // list that column.
    v.ASSOCIATE = std::find(ex.begin(), ex.end(), j) == ex.end();
    const auto& hkl = s.HKL[SLOT(j)][r];
    if (hkl == std::array<int, 3>{0, 0, 0}) {
        v.H = v.K = v.L = BLANK;
    } else {
        v.H = std::to_string(hkl[0]);
        v.K = std::to_string(hkl[1]);
        v.L = std::to_string(hkl[2]);
    }
    v.HOLD = IS_HELD(s.HOLD_HKL[SLOT(j)][r]);
    view = v;
    return true;
}

// Changes only exclusions, hkl and hold; the four values stay, so a held peak can still be found
// afterwards.
void APPLY_PEAK_EDITS(int i, const PEAK_EDITS& edits) {
    auto& s = X_RAY_PEAK_STORE;
    if (!STORE_READY() || i < 1 || i > s.NUM_PEAKS) return;
    const std::size_t r = SLOT(i);
    const int j = PHASE_COLUMN();
    if (j < 1 || SLOT(j) >= s.HKL.size() || r >= s.UNASS_DIFF.size()) return;
    std::vector<int>& ex = s.UNASS_DIFF[r];
    // Removing before adding keeps the column from being listed twice when it was already
    // excluded.
    REMOVE_FROM_EXCLUSIONS(ex, j);
    if (!edits.ASSOCIATE) ADD_TO_EXCLUSIONS(ex, j);
    const auto h = READ_INDEX(edits.H), k = READ_INDEX(edits.K), l = READ_INDEX(edits.L);
    if (!h || !k || !l) return;   // the association stays, hkl and hold do not change
    s.HKL[SLOT(j)][r] = {*h, *k, *l};
    if (j == s.NUM_PEAK_FILES) {   // no pattern: the hkl alone decides
        // Overrules the tick applied above: 1 1 1 is associated even when unticked, 0 0 0 is
        // excluded even when ticked.
        REMOVE_FROM_EXCLUSIONS(ex, j);
        if (*h == 0 && *k == 0 && *l == 0) ADD_TO_EXCLUSIONS(ex, j);
    }
    s.HOLD_HKL[SLOT(j)][r] = edits.HOLD ? HKL_HELD : 0;
}
