#include "xray/XrayImportDialogRoutines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDataAndFileManager.h"

namespace {

// n patterns named "P1".."Pn" (with blanks around, as titles may come), none selected or
// shown unless listed, and a peak store with their columns.
void MAKE_PATTERNS(int n, std::vector<int> shown = {}) {
    int slots = 2;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(n, slots, DIFF_MAKE_ANEW, ok);
    NUM_DIFF_FILES = n;
    CURRENT_DIFF = 0;
    for (int i = 1; i <= n; ++i) {
        DIFF_FILE_ARRAYS.NAME[SLOT(i)] = "  P" + std::to_string(i) + "  ";
        DIFF_FILE_ARRAYS.BRUSH[SLOT(i)] = 10 + i;
    }
    for (int i : shown) DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)][1] = 1;
    MANAGE_PEAK_INFO(PEAKS_CREATE);
}

std::vector<std::string> STATES() {
    std::vector<std::string> v;
    for (int i = 1; i <= NUM_DIFF_FILES; ++i) v.push_back(IMPORT_STATE_TEXT(i));
    return v;
}
std::vector<std::string> TITLES() {
    std::vector<std::string> v;
    for (int i = 1; i <= NUM_DIFF_FILES; ++i) v.push_back(IMPORT_TITLE_TEXT(i));
    return v;
}
std::vector<int> SELECTED_FLAGS() {
    std::vector<int> v;
    for (int i = 1; i <= NUM_DIFF_FILES; ++i) v.push_back(DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)][0]);
    return v;
}
std::vector<int> BRUSHES() { return DIFF_FILE_ARRAYS.BRUSH; }

TEST(ImportList, CurrentPatternFollowsTheShownOnes) {
    const struct { int current; std::vector<int> shown; int expected; } cases[] = {
        {0, {2, 3}, 2},    // none current: the first shown
        {3, {2, 3}, 3},    // a shown current one stays
        {2, {3}, 0},       // a hidden current one is dropped, no other taken yet
        {0, {}, 0},        // nothing shown
        {7, {3}, 3},       // out of range counts as none
    };
    for (const auto& c : cases) {
        MAKE_PATTERNS(3, c.shown);
        CURRENT_DIFF = c.current;
        EXPECT_EQ(GET_CURRENT_DIF(), c.expected) << c.current;
        EXPECT_EQ(CURRENT_DIFF, c.expected);
    }
    // the dropped current pattern is replaced at the next call
    MAKE_PATTERNS(3, {3});
    CURRENT_DIFF = 2;
    EXPECT_EQ(GET_CURRENT_DIF(), 0);
    EXPECT_EQ(GET_CURRENT_DIF(), 3);
}

TEST(ImportList, ClickSelectsOneRowAndDoubleClickShows) {
    MAKE_PATTERNS(3, {1});
    EXPECT_EQ(TITLES(), (std::vector<std::string>{"P1", "P2", "P3"}));
    CLICK_IMPORT_ROW(3);
    CLICK_IMPORT_ROW(2);
    EXPECT_EQ(STATES(), (std::vector<std::string>{"Active", "Visible", "Not Active"}));
    CLICK_IMPORT_ROW(1);   // a shown row selected still reads "Active"
    EXPECT_EQ(STATES(), (std::vector<std::string>{"Active", "Not Active", "Not Active"}));
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{1, 0, 0}));
    DOUBLE_CLICK_IMPORT_ROW(2);
    EXPECT_EQ(STATES(), (std::vector<std::string>{"Active", "Active", "Not Active"}));
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{0, 0, 0}));
    DOUBLE_CLICK_IMPORT_ROW(1);
    EXPECT_EQ(STATES(), (std::vector<std::string>{"Not Active", "Active", "Not Active"}));
    // rows outside the patterns change nothing
    CLICK_IMPORT_ROW(0);
    CLICK_IMPORT_ROW(4);
    DOUBLE_CLICK_IMPORT_ROW(4);
    EXPECT_EQ(STATES(), (std::vector<std::string>{"Not Active", "Active", "Not Active"}));
    EXPECT_EQ(IMPORT_STATE_TEXT(4), "");
}

TEST(ImportList, ArrowKeysFlagTheNeighbourAndRenumberColours) {
    // three shown, nothing selected: only the renumbering, 2 left for the neighbour
    MAKE_PATTERNS(3, {1, 2, 3});
    MOVE_IMPORT_SELECTION({0, 0, 0}, false);
    EXPECT_EQ(BRUSHES(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{0, 0, 0}));

    // up on the top row flags the top pattern itself; shown, it ends with 1
    MAKE_PATTERNS(3, {1});
    MOVE_IMPORT_SELECTION({1, 0, 0}, true);
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(BRUSHES()[0], 1);

    // down on the bottom row flags the bottom pattern; hidden, it keeps 2
    MAKE_PATTERNS(3, {1});
    MOVE_IMPORT_SELECTION({0, 0, 1}, false);
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(BRUSHES(), (std::vector<int>{1, 12, 2}));

    // down onto a shown pattern: its sequence number replaces the 2
    MAKE_PATTERNS(3, {1, 2});
    MOVE_IMPORT_SELECTION({1, 0, 0}, false);
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(BRUSHES(), (std::vector<int>{1, 3, 13}));

    // up onto a shown pattern above: already numbered, it keeps 2
    MAKE_PATTERNS(3, {1, 2});
    MOVE_IMPORT_SELECTION({0, 1, 0}, true);
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(BRUSHES(), (std::vector<int>{2, 3, 13}));
    EXPECT_EQ(STATES(), (std::vector<std::string>{"Active", "Active", "Not Active"}));

    // several selected rows: the neighbour of the lowest keeps the flag
    MAKE_PATTERNS(4);
    MOVE_IMPORT_SELECTION({1, 0, 1, 0}, false);
    EXPECT_EQ(SELECTED_FLAGS(), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(BRUSHES(), (std::vector<int>{11, 2, 13, 2}));
}

TEST(ImportList, DeletingSelectedRowsRemovesTheirPatterns) {
    std::vector<int> positions;
    // rows 2 and 4 of five: pattern 2, then the former fourth at position 3
    MAKE_PATTERNS(5);
    EXPECT_EQ(DELETE_SELECTED_PATTERNS({0, 1, 0, 1, 0}, positions), 3);
    EXPECT_EQ(positions, (std::vector<int>{2, 3}));
    EXPECT_EQ(TITLES(), (std::vector<std::string>{"P1", "P3", "P5"}));
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAK_FILES, 4);   // the peak store lost their columns

    // the last row: the new last row is selected
    MAKE_PATTERNS(3);
    EXPECT_EQ(DELETE_SELECTED_PATTERNS({0, 0, 1}, positions), 2);
    EXPECT_EQ(TITLES(), (std::vector<std::string>{"P1", "P2"}));

    // every row: nothing left to select, the store freed
    MAKE_PATTERNS(2);
    EXPECT_EQ(DELETE_SELECTED_PATTERNS({1, 1}, positions), 0);
    EXPECT_EQ(positions, (std::vector<int>{1, 1}));
    EXPECT_EQ(NUM_DIFF_FILES, 0);
    EXPECT_FALSE(DIFF_FILE_ARRAYS.MADE);

    // no selected row: store and rows unchanged, nothing selected
    MAKE_PATTERNS(3);
    EXPECT_EQ(DELETE_SELECTED_PATTERNS({0, 0, 0}, positions), 0);
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(NUM_DIFF_FILES, 3);
}

}  // namespace

namespace {

TEST(VorneSearch, QueryFromPeaksWavelengthAndTolerance) {
    const std::string head = "cmd.exe /c start iexplore " + VORNE_SERVER;
    EXPECT_EQ(VORNE_SEARCH_COMMAND({20.5f, 31.0f}, 1.540562f, false, ".2"),
              head + "/QTL/result.php?diff=vals(20.50000,31.00000),opt(1.540562),type(2-Theta),tolerance(.2)");
    EXPECT_EQ(VORNE_SEARCH_COMMAND({20.5f}, 6.0f, true, "0.3"),
              head + "/QTL/result.php?diff=vals(20.50000),opt(6.000000),type(energy),tolerance(0.3)");
    EXPECT_EQ(VORNE_SEARCH_COMMAND({}, 1.0f, false, ".2"), "");
    // many peaks: the positions are cut at 1000 characters and the command at 1050
    const std::string longest = VORNE_SEARCH_COMMAND(std::vector<float>(200, 20.5f), 1.540562f, false, ".2");
    EXPECT_EQ(longest.size(), 1050u);
}

TEST(VorneSearch, ToleranceIsTheTypedNumberOrTheDefault) {
    const struct { const char* typed; const char* sent; } cases[] = {
        {"", ".2"}, {"abc", ".2"}, {"  0.5", "0.5"}, {".1", ".1"},
        {"0.3 wide", "0.3"},         // only the number goes into the command line
        {"0.2&del", ".2"},           // not a number: nothing of it reaches the command interpreter
    };
    for (const auto& c : cases) EXPECT_EQ(VORNE_TOLERANCE_TEXT(c.typed), c.sent) << c.typed;
}

}  // namespace
