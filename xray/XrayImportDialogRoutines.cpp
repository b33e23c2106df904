/*
 * Keeps the state behind the list of imported patterns and builds the command for a database
 * search by peaks. The list handlers change the selected and shown flags in DIFF_FILE_ARRAYS, and
 * GET_CURRENT_DIF settles CURRENT_DIFF from the shown flags. Pattern numbers count from 1 and are
 * checked against the store before a flag is touched. The search functions at the end use none of
 * this state; they only return text and start nothing.
 */
#include "xray/XrayImportDialogRoutines.h"

#include <algorithm>

#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "xray/XrayDataAndFileManager.h"

namespace {

constexpr int SELECTED = 0, SHOWN = 1;          // the two ACTIVE flags of a pattern
constexpr int NEIGHBOUR_BRUSH = 2;              // colour of the pattern the arrow reaches

// The patterns whose flags the list may touch: counted and held by the store.
int PATTERNS() {
    const auto& d = DIFF_FILE_ARRAYS;
    if (!d.MADE || NUM_DIFF_FILES <= 0) return 0;
    return std::min(NUM_DIFF_FILES, static_cast<int>(d.ACTIVE.size()));
}

bool IS_PATTERN(int i) { return i >= 1 && i <= PATTERNS(); }

}  // namespace

int GET_CURRENT_DIF() {
    const int n = PATTERNS();
    if (CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES) {
        // A current pattern that is no longer shown gives 0 at once; only a number out of range
        // leads to the search for the first shown pattern below.
        if (!IS_PATTERN(CURRENT_DIFF) || !DIFF_FILE_ARRAYS.ACTIVE[SLOT(CURRENT_DIFF)][SHOWN]) CURRENT_DIFF = 0;
        return CURRENT_DIFF;
    }
    CURRENT_DIFF = 0;
    for (int i = 1; i <= n; ++i)
        if (DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)][SHOWN]) {
            CURRENT_DIFF = i;
            break;
        }
    return CURRENT_DIFF;
}

std::string IMPORT_STATE_TEXT(int i) {
    if (!IS_PATTERN(i)) return {};
    const auto& flags = DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)];
    // Tested first because a pattern can be both shown and selected, and shown takes precedence.
    if (flags[SHOWN]) return "Active";
    if (flags[SELECTED]) return "Visible";
    return "Not Active";
}

std::string IMPORT_TITLE_TEXT(int i) {
    if (!IS_PATTERN(i) || SLOT(i) >= DIFF_FILE_ARRAYS.NAME.size()) return {};
    return TRIM(DIFF_FILE_ARRAYS.NAME[SLOT(i)]);
}

void CLEAR_IMPORT_SELECTION() {
    for (int i = 1; i <= PATTERNS(); ++i) DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)][SELECTED] = 0;
}

void CLICK_IMPORT_ROW(int i) {
    if (!IS_PATTERN(i)) return;
    CLEAR_IMPORT_SELECTION();
    DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)][SELECTED] = 1;
}

void DOUBLE_CLICK_IMPORT_ROW(int i) {
    if (!IS_PATTERN(i)) return;
    // A double click leaves no row selected; it only flips whether the pattern is shown.
    CLEAR_IMPORT_SELECTION();
    char& shown = DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)][SHOWN];
    shown = shown ? 0 : 1;
}

void MOVE_IMPORT_SELECTION(const std::vector<char>& list_selected, bool up) {
    const int n = PATTERNS();
    auto& d = DIFF_FILE_ARRAYS;
    if (n <= 0 || d.BRUSH.size() < static_cast<std::size_t>(n)) return;
    int colour = 1;
    for (int i = 1; i <= n; ++i) {
        // Reads the list's own selection, not the flags changed below, so a moved selection is not
        // moved again on the next pass. With several rows selected, the last one decides.
        if (SLOT(i) < list_selected.size() && list_selected[SLOT(i)]) {
            CLEAR_IMPORT_SELECTION();
            // At either end of the list the selection stays on the first or last row.
            const int j = up ? std::max(i - 1, 1) : std::min(i + 1, n);
            d.ACTIVE[SLOT(j)][SELECTED] = 1;
            d.BRUSH[SLOT(j)] = NEIGHBOUR_BRUSH;
        }
        if (d.ACTIVE[SLOT(i)][SHOWN]) {
            // Shown patterns are coloured in list order: three of them get 1, 3 and 4.
            if (colour == NEIGHBOUR_BRUSH) colour = NEIGHBOUR_BRUSH + 1;   // 2 is the neighbour's
            d.BRUSH[SLOT(i)] = colour++;
        }
    }
}

int DELETE_SELECTED_PATTERNS(const std::vector<char>& list_selected, std::vector<int>& positions) {
    positions.clear();
    const int rows = std::min(PATTERNS(), static_cast<int>(list_selected.size()));
    int deleted = 0, last = 0;
    for (int i = 1; i <= rows; ++i) {
        if (!list_selected[SLOT(i)]) continue;
        // Each deletion moves the later rows up by one. With rows 2 and 4 of five selected, 2 goes
        // first and then 4 - 1 = 3, so positions holds 2, 3 and must be applied to the list in
        // that order.
        const int p = i - deleted;                 // where the row that started at i stands now
        const int before = PATTERNS();
        DELETE_DIFF_FILES(p);
        // The count is the only sign of success used here, so it is taken before and after the
        // call.
        if (PATTERNS() == before) continue;        // the store refused: the row stays too
        positions.push_back(p);
        last = p;
        ++deleted;
    }
    const int remaining = PATTERNS();
    if (deleted == 0 || remaining <= 0) return 0;
    // The row that moved into the last deleted place, or the new last row: in the example above
    // three remain and the result is 3.
    return std::min(last, remaining);
}

// ---- Structure-database search by peaks ----------------------------------------------------

namespace {
constexpr std::size_t PEAK_TEXT_LIMIT = 1000, COMMAND_LIMIT = 1050;
}

std::string VORNE_TOLERANCE_TEXT(const std::string& typed) {
    const auto fields = SPLIT_FREE_FORM(std::string_view(typed).substr(0, std::min<std::size_t>(typed.size(), 49)));
    // Text that is empty or does not start with a number falls back to ".2"; otherwise the first
    // field is passed on as typed, not reformatted.
    if (fields.empty() || !PARSE_REAL(fields.front())) return ".2";
    return std::string(fields.front());
}

std::string VORNE_SEARCH_COMMAND(const std::vector<float>& positions, float option, bool energy,
                                 const std::string& tolerance) {
    // Without peaks there is nothing to search for, and the caller gets an empty command.
    if (positions.empty()) return {};
    std::string peaks;
    for (float x : positions) {
        if (!peaks.empty()) peaks += ',';
        peaks += TRIM(FLOAT_TEXT(x, -1));
    }
    if (peaks.size() > PEAK_TEXT_LIMIT) peaks.resize(PEAK_TEXT_LIMIT);
    std::string command = "cmd.exe /c start iexplore " + TRIM_RIGHT(VORNE_SERVER) + "/QTL/result.php?diff=vals(" +
                          peaks + "),opt(" + TRIM(FLOAT_TEXT(option, -1)) +
                          (energy ? "),type(energy),tolerance(" : "),type(2-Theta),tolerance(") + TRIM(tolerance) + ")";
    if (command.size() > COMMAND_LIMIT) command.resize(COMMAND_LIMIT);
    return command;
}
