// The refinement page made from its template by the program's own start-up, with an X-ray
// spectrum and imported patterns in the stores, driven with messages.
#include "refine-tab/XrayRefineDialogRoutinesWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"
#include "xray/XrayDialogBox.h"

namespace fs = std::filesystem;

namespace {

// The build's source folder is taken as an absolute path without a drive letter. The "Z:" in front
// turns it into a Windows path, as under Wine, where drive Z: maps the root of the host's file
// system.
std::string SOURCE_FILE(const char* relative) { return "Z:" + std::string(VX_SOURCE_DIR) + "/" + relative; }

// Reads back what the control really shows. The buffer starts empty, so an empty control gives an
// empty string, and a text longer than 255 characters would be cut.
std::string ITEM_TEXT(HWND page, int id) {
    char text[256] = "";
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

// A control that does not exist also gives false, because IsWindowEnabled returns FALSE for a null
// window. Only a true result proves that the control is there.
bool ENABLED(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// The number inside "[...]" or before "(" of a cell text.
float NUMBER_OF(const std::string& text) {
    // The text must not be empty, since front() is called on it. A leading bracket marks a value
    // without an error and is skipped.
    const std::size_t from = text.front() == '[' ? 1 : 0;
    // "[4.913400]" starts at 1, finds "]" at 9 and takes 8 characters, "4.913400"; "5.4321(3)"
    // starts at 0, finds "(" at 6 and takes "5.4321". A text without a number, such as "ERROR",
    // makes stof throw.
    return std::stof(text.substr(from, text.find_first_of("](") - from));
}

// Fixture that owns a real refinement page and fills the program's global stores around it. Tests
// act by sending the page the messages its controls would send, then read the result from the
// controls and from the stores. Patterns, peaks and columns are numbered from 1, and SLOT turns
// such a number into an array index.
class RefinePageWin : public AppTest {
  protected:
    RefinePageWin() : AppTest("vx_refine_") {}
    void SetUp() override {
        AppTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so it must be asked
        // for here before anything is built on the base's windows.
        if (HasFatalFailure()) return;
        // These settings are globals that outlive a test; the first Refine test, for one, switches
        // the doublet mode. Writing them all out here keeps the tests independent of their order.
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        PREFERENCES.WAVELENGTH2 = 1.544390f;
        PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
        PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
        HKL_TOL = 0.3f;
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        REFINE_IN_PATH.clear();
        MANAGE_PEAK_INFO(PEAKS_CREATE);   // what the X-Ray page makes before its pages
        // The history has to exist before any Refine, which records the old cell in it.
        ON_XRAY_RETUNE(RETUNE_SET_UP);
        page_ = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDD_XRAY_REFINE_PAGE), main_,
                                   xrayrefineproc, 0);
        ASSERT_NE(page_, nullptr);
        // The handle can be stored only after creation, and WM_INITDIALOG has already been handled
        // inside CreateDialogParamA by then. Routines that take no page argument, such as
        // DEAL_WITH_FIT_PEAK(int), have only such globals to go by.
        WINDOW_HANDLES.HXRAY_REFINE_PAGE = page_;
        PUMP();
    }
    // Runs even when SetUp stopped early, so page_ may still be null; IsWindow is false for null
    // and for a window already destroyed.
    void TearDown() override {
        if (IsWindow(page_)) DestroyWindow(page_);
        WINDOW_HANDLES.HXRAY_REFINE_PAGE = nullptr;
        ON_XRAY_RETUNE(RETUNE_FREE);
        int zero = 0;
        bool ok = false;
        // The counts go to zero before the arrays are released, so a loop from 1 to NUM_DIFF_FILES
        // can't run over released entries.
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_FREE);
        AppTest::TearDown();
    }
    // Sends the click notification straight to the page and returns when it has been handled. The
    // button itself is bypassed, so the command arrives even when the button is disabled, which
    // one test uses on purpose.
    void PRESS(int id) { SendMessageA(page_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, id))); }
    void CHOOSE_SYSTEM(int index) {
        const HWND combo = GetDlgItem(page_, IDC_XRR_CRYSTAL_SYSTEM);
        // CB_SETCURSEL changes the selection without telling the parent, so the CBN_SELCHANGE that
        // a user's choice would cause is sent by hand afterwards.
        SendMessageA(combo, CB_SETCURSEL, index, 0);
        SendMessageA(page_, WM_COMMAND, MAKEWPARAM(IDC_XRR_CRYSTAL_SYSTEM, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }
    // The quartz example spectrum as the primary spectrum and the example patterns (quartz, halite).
    void LOAD_EXAMPLES() {
        // The reader takes its path from the global WORK_FILE, so this has to be set before the
        // call.
        WORK_FILE = SOURCE_FILE("examples/quartz_xray.zirvo");
        READ_SPECDATA_FILE(3);
        ASSERT_EQ(NUM_SPECTRA, 1);
        std::vector<std::string> lines;
        ASSERT_TRUE(READ_TEXT_LINES(SOURCE_FILE("examples/patterns.out"), lines));
        std::string bytes;
        // The importer takes the whole file as one string, so each line gets its line end back.
        for (const std::string& line : lines) bytes += line + "\n";
        ASSERT_TRUE(IMPORT_DIFF_BYTES(bytes));
        ASSERT_EQ(NUM_DIFF_FILES, 2);
    }
    // Gives the 1-based pattern number, or 0 when no title matches. Callers check for 0 first,
    // because SLOT needs a number from 1. Looking by title keeps the tests free of the order in
    // the example file.
    int PATTERN_NAMED(const char* title) {
        for (int f = 1; f <= NUM_DIFF_FILES; ++f)
            if (TRIM(DIFF_FILE_ARRAYS.NAME[SLOT(f)]) == title) return f;
        return 0;
    }
    // The order is a, b, c, alpha, beta, gamma, so index 2 is c and index 5 is gamma in the checks
    // below.
    std::array<std::string, 6> CELL_TEXTS() {
        return {ITEM_TEXT(page_, IDC_XRR_CELL_A), ITEM_TEXT(page_, IDC_XRR_CELL_B), ITEM_TEXT(page_, IDC_XRR_CELL_C),
                ITEM_TEXT(page_, IDC_XRR_CELL_ALPHA), ITEM_TEXT(page_, IDC_XRR_CELL_BETA), ITEM_TEXT(page_, IDC_XRR_CELL_GAMMA)};
    }

    HWND page_ = nullptr;
};

TEST_F(RefinePageWin, CreatedWithItsControlsAndOnlyTheFileAndFitButtonsEnabled) {
    for (int id : {IDC_XRR_REFINE, IDC_XRR_RETUNE, IDC_XRR_NEXT_PATTERN, IDC_XRR_PREV_PATTERN,
                   IDC_XRR_EARLIER_RESULT, IDC_XRR_LATER_RESULT})
        EXPECT_FALSE(ENABLED(page_, id)) << id;
    for (int id : {IDC_XRR_FIT_PEAKS, IDC_XRR_OUTPUT_FILE, IDC_XRR_INPUT_FILE}) EXPECT_TRUE(ENABLED(page_, id)) << id;
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_FIT_PEAKS), "Fit Peak(s)");
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_AUTO_FIND), "Auto Find/Fit Peaks");
    EXPECT_EQ(IsDlgButtonChecked(page_, IDC_XRR_AUTO_FIND), static_cast<UINT>(BST_UNCHECKED));
    // An empty title is a single space, not an empty string.
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_TITLE), " ");
    EXPECT_EQ(CELL_TEXTS(), (std::array<std::string, 6>{}));

    const HWND combo = GetDlgItem(page_, IDC_XRR_CRYSTAL_SYSTEM);
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 9);
    // The position in the list matters as well as the names: a choice is passed on as an index
    // into this same table, for example 7 for "Tetragonal".
    for (int k = 0; k < 9; ++k) {
        char item[32] = "";
        SendMessageA(combo, CB_GETLBTEXT, k, reinterpret_cast<LPARAM>(item));
        EXPECT_STREQ(item, XRAY_REFINE_SYM_TABLE[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_CRYSTAL_SYSTEM), "Cubic");

    // Another page number is set first, so the 1 read afterwards must have been written when the
    // page was shown.
    WINDOW_HANDLES.XRAY_PAGE_NO = 3;
    ShowWindow(page_, SW_SHOW);
    EXPECT_EQ(WINDOW_HANDLES.XRAY_PAGE_NO, 1);
}

TEST_F(RefinePageWin, ExampleSpectrumAutoFitRefineRetuneAndHistory) {
    // Replaces the singlet mode from SetUp before any peak is fitted.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;   // the example holds K-alpha doublets
    LOAD_EXAMPLES();
    const int quartz = PATTERN_NAMED("Quartz");
    ASSERT_GT(quartz, 0);
    // Only quartz gets both flags, so the refresh has one pattern it can show and must make it the
    // current one.
    for (int f = 1; f <= NUM_DIFF_FILES; ++f) DIFF_FILE_ARRAYS.ACTIVE[SLOT(f)] = {static_cast<char>(f == quartz), static_cast<char>(f == quartz)};
    UPDATE_XRAY_REFINE_TAB(page_);
    EXPECT_EQ(CURRENT_DIFF, quartz);
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_TITLE), "Quartz");
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_CRYSTAL_SYSTEM), "Hexagonal");
    EXPECT_EQ(CELL_TEXTS(), (std::array<std::string, 6>{"[4.913400]", "[4.91340]", "[5.40520]", "[90]", "[90]", "[120]"}));
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_REFINE));   // no peaks yet

    CheckDlgButton(page_, IDC_XRR_AUTO_FIND, BST_CHECKED);
    PRESS(IDC_XRR_FIT_PEAKS);
    EXPECT_EQ(IsDlgButtonChecked(page_, IDC_XRR_AUTO_FIND), static_cast<UINT>(BST_UNCHECKED));   // one press only
    ASSERT_GE(X_RAY_PEAK_STORE.NUM_PEAKS, 6);
    // The automatic search has filled the peak store; the refresh gives the new peaks their hkl
    // from the pattern and sets the Refine button again.
    UPDATE_XRAY_REFINE_TAB(page_);
    // 2 means enough indexed peaks for least squares, 1 means just enough to solve the cell
    // directly, and 0 means Refine has nothing to do.
    ASSERT_EQ(CHECK_FOR_REFINE(quartz), 2);
    EXPECT_TRUE(ENABLED(page_, IDC_XRR_REFINE));

    PRESS(IDC_XRR_REFINE);
    const auto refined = CELL_TEXTS();
    // A refined edge reads value(error), such as 4.9134(2). A bracketed text does not match, so
    // this also proves that the error is not zero.
    const std::regex value_error(R"(\d+\.\d+\(\d+\))");
    for (int k : {0, 1, 2}) EXPECT_TRUE(std::regex_match(refined[k], value_error)) << refined[k];
    EXPECT_NEAR(NUMBER_OF(refined[0]), 4.9134f, 0.001f);   // the cell the example was made from
    EXPECT_NEAR(NUMBER_OF(refined[2]), 5.4052f, 0.001f);
    // The angles of a hexagonal cell are fixed by the system, not fitted, so they keep a zero
    // error and the brackets.
    EXPECT_EQ(refined[3], "[90]");
    EXPECT_EQ(refined[5], "[120]");
    EXPECT_TRUE(ENABLED(page_, IDC_XRR_RETUNE));
    // The file is named after the pattern number, so each pattern has its own input file.
    EXPECT_EQ(REFINE_IN_PATH, folder_ + std::to_string(quartz) + "_refine.DAT");
    EXPECT_TRUE(fs::exists(REFINE_IN_PATH));
    EXPECT_TRUE(fs::exists(REFINE_OUT_PATH));

    PRESS(IDC_XRR_RETUNE);
    // Refine recorded the cell from before it, so there is one entry to go back to. The refined
    // cell itself is not an entry, which is why stepping forward again below does not bring it
    // back.
    EXPECT_TRUE(ENABLED(page_, IDC_XRR_EARLIER_RESULT));
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_LATER_RESULT));
    PRESS(IDC_XRR_EARLIER_RESULT);   // the cell from before the refinement
    EXPECT_EQ(CELL_TEXTS()[0], "[4.913400]");
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_EARLIER_RESULT));
    EXPECT_TRUE(ENABLED(page_, IDC_XRR_LATER_RESULT));
    PRESS(IDC_XRR_LATER_RESULT);     // nothing newer was recorded
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_LATER_RESULT));
    EXPECT_EQ(CELL_TEXTS()[0], "[4.913400]");
}

TEST_F(RefinePageWin, SyntheticCubicPeaksGiveTheKnownCellDirectlyAndByLeastSquares) {
    LOAD_EXAMPLES();
    const int halite = PATTERN_NAMED("Halite");
    ASSERT_GT(halite, 0);
    DIFF_FILE_ARRAYS.ACTIVE[SLOT(halite)] = {1, 1};
    CURRENT_DIFF = halite;
    UPDATE_XRAY_REFINE_TAB(page_);
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_CRYSTAL_SYSTEM), "Cubic");
    // measured peaks of a = 5.6300 (the pattern file says 5.6402)
    const double a = 5.63;
    // Bragg's law for a cubic cell: d = a / sqrt(h² + k² + l²), then 2-theta = 2 asin(wavelength /
    // 2d). For (200) and a = 5.63, d is 2.815 and 2-theta about 31.76 degrees; the cell in the
    // pattern file would put it near 31.70.
    auto two_theta = [a](int h, int k, int l) {
        const double d = a / std::sqrt(static_cast<double>(h * h + k * k + l * l));
        return static_cast<float>(2.0 * std::asin(1.540562 / (2.0 * d)) * 180.0 / 3.14159265358979323846);
    };
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, two_theta(2, 0, 0), 5.0f});
    UPDATE_XRAY_REFINE_TAB(page_);
    ASSERT_TRUE(ENABLED(page_, IDC_XRR_REFINE));   // one indexed peak: a cubic cell directly
    PRESS(IDC_XRR_REFINE);
    auto texts = CELL_TEXTS();
    EXPECT_NEAR(NUMBER_OF(texts[0]), 5.63f, 2e-4f);
    // Brackets mark a zero error: one peak fixes the one free edge exactly and leaves nothing to
    // estimate an error from.
    EXPECT_EQ(texts[0].front(), '[');
    EXPECT_EQ(texts[1].front(), '[');
    EXPECT_EQ(texts[3], "[90]");
    EXPECT_EQ(texts[5], "[90]");

    // Small offsets in degrees keep the peaks from fitting one cell perfectly, so least squares
    // has a scatter from which to give the edge a nonzero error.
    const float noise[] = {0.003f, -0.004f, 0.002f};
    const int hkl[][3] = {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}};
    for (int k = 0; k < 3; ++k)
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0,
                         {100.0f, 0.1f, two_theta(hkl[k][0], hkl[k][1], hkl[k][2]) + noise[k], 5.0f});
    PRESS(IDC_XRR_RETUNE);   // reflections of the solved cell, hkl of the new peaks from them
    ASSERT_EQ(CHECK_FOR_REFINE(halite), 2);
    PRESS(IDC_XRR_REFINE);
    texts = CELL_TEXTS();
    EXPECT_TRUE(std::regex_match(texts[0], std::regex(R"(5\.63\d*\(\d+\))"))) << texts[0];
    EXPECT_EQ(texts[1], texts[0]);   // tied edges carry the same value and error
    EXPECT_EQ(texts[4], "[90]");
    EXPECT_TRUE(fs::exists(folder_ + std::to_string(halite) + "_refine.DAT"));
}

// More than 99 indexed peaks: the engine refuses its input. One message says why and the
// page stays as it was: the cell texts, the history and "Retune Cell".
TEST_F(RefinePageWin, RefusedRefinementSaysWhyAndLeavesThePageAsItWas) {
    LOAD_EXAMPLES();
    const int halite = PATTERN_NAMED("Halite");
    ASSERT_GT(halite, 0);
    DIFF_FILE_ARRAYS.ACTIVE[SLOT(halite)] = {1, 1};
    CURRENT_DIFF = halite;
    UPDATE_XRAY_REFINE_TAB(page_);
    // 100 measured peaks of a = 5.6402 over the pattern's four reflections, with a little scatter
    const int hkl[][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}};
    // The four reflections take turns, 25 peaks each, and k % 7 - 3 runs from -3 to 3, so the
    // scatter stays within 0.006 degrees and each peak keeps its reflection.
    for (int k = 0; k < 100; ++k) {
        const int* r = hkl[k % 4];
        const double d = 5.6402 / std::sqrt(static_cast<double>(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]));
        const float x = static_cast<float>(2.0 * std::asin(1.540562 / (2.0 * d)) * 180.0 / 3.14159265358979323846) +
                        0.002f * static_cast<float>(k % 7 - 3);
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
    }
    UPDATE_XRAY_REFINE_TAB(page_);
    int indexed = 0;
    // Counts the peaks that are assigned to halite and whose hkl is not 0 0 0. It must come to
    // 100, one more than the engine takes, or the refusal below would not be reached.
    for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i)
        indexed += IS_PEAK_ASSIGNED(i, halite) && X_RAY_PEAK_STORE.HKL[SLOT(halite)][SLOT(i)] != std::array<int, 3>{} ? 1 : 0;
    ASSERT_EQ(indexed, 100);
    ASSERT_EQ(CHECK_FOR_REFINE(halite), 2);
    ASSERT_TRUE(ENABLED(page_, IDC_XRR_REFINE));
    const auto texts = CELL_TEXTS();
    ASSERT_FALSE(texts[0].empty());
    const auto cell = X_RAY_PEAK_STORE.CELL_PARMS[SLOT(halite)];
    ASSERT_FALSE(ENABLED(page_, IDC_XRR_RETUNE));

    // From here message boxes are recorded in QUESTIONS. It is called again before the second
    // Refine, so that the count of one there covers that press alone.
    ANSWER_QUESTIONS();
    PRESS(IDC_XRR_REFINE);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, "Refine Failed - Cell Unchanged");
    EXPECT_EQ(QUESTIONS[0].text, "Too many reflections, must not exceed 99.");
    EXPECT_EQ(CELL_TEXTS(), texts);
    EXPECT_EQ(X_RAY_PEAK_STORE.CELL_PARMS[SLOT(halite)], cell);
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_RETUNE));
    EXPECT_EQ(RETUNE_ENTRY_COUNT(halite), 0);
    // the history arrows have nothing new to step through either
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_EARLIER_RESULT));

    // Three peaks on two lines, one found twice: no more distinct reflections than the
    // edge and the zero shift, so every one would be fitted exactly.
    while (X_RAY_PEAK_STORE.NUM_PEAKS > 0) MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, 1);
    // 27.366 is the (111) line, and 31.695 and 31.705 both lie on (200). Three indexed peaks are
    // enough for CHECK_FOR_REFINE, but they are only two distinct reflections against two free
    // parameters.
    for (const float x : {27.366f, 31.695f, 31.705f}) MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
    UPDATE_XRAY_REFINE_TAB(page_);
    ASSERT_EQ(CHECK_FOR_REFINE(halite), 2);
    ANSWER_QUESTIONS();
    PRESS(IDC_XRR_REFINE);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, "Refine Failed - Cell Unchanged");
    EXPECT_EQ(QUESTIONS[0].text, "2 distinct reflections cannot refine 2 free parameters (the Cubic cell and the zero shift).");
    // The peaks have been replaced since these texts were saved, but the cell was not, so the
    // comparison still holds.
    EXPECT_EQ(CELL_TEXTS(), texts);
    EXPECT_EQ(X_RAY_PEAK_STORE.CELL_PARMS[SLOT(halite)], cell);
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_RETUNE));
    EXPECT_EQ(RETUNE_ENTRY_COUNT(halite), 0);
}

// Two peaks indexed (100) and (101) for a tetragonal cell, the (101) at the larger
// d-spacing: no c fits them, and the user is told.
TEST_F(RefinePageWin, FailedDirectSolutionSaysNoCellCouldBeSolved) {
    // Only the spectrum is loaded here, no patterns, so the work goes to the column that serves
    // when no pattern is current.
    WORK_FILE = SOURCE_FILE("examples/quartz_xray.zirvo");
    READ_SPECDATA_FILE(3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    auto& s = X_RAY_PEAK_STORE;
    const int column = s.NUM_PEAK_FILES;   // no pattern: the last column
    for (const double d : {3.0, 4.0}) {
        const float x = static_cast<float>(2.0 * std::asin(1.540562 / (2.0 * d)) * 180.0 / 3.14159265358979323846);
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
    }
    // For a tetragonal cell 1/d² = (h² + k²)/a² + l²/c². Here (100) at d = 3 gives 1/a² = 1/9, and
    // (101) at d = 4 gives 1/16, so 1/c² would be 1/16 - 1/9, which is negative.
    s.HKL[SLOT(column)][0] = {1, 0, 0};
    s.HKL[SLOT(column)][1] = {1, 0, 1};
    // Clears the marks that keep peaks out of a column; without this the two peaks would not count
    // for Refine.
    for (auto& ex : s.UNASS_DIFF) ex.assign(ex.size(), 0);
    s.SYM_NAME[SLOT(column)] = "Tetragonal";
    // A known cell is stored and listed before the press, so an unwanted change would show both in
    // the store and in the texts.
    s.CELL_PARMS[SLOT(column)][0] = {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 90.0f};
    LIST_CELL_EDGES(page_);
    ASSERT_EQ(CHECK_FOR_REFINE(column), 1);
    const auto texts = CELL_TEXTS();

    ANSWER_QUESTIONS();
    PRESS(IDC_XRR_REFINE);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, "Refine Failed - Cell Unchanged");
    EXPECT_EQ(QUESTIONS[0].text, "No cell could be solved from these reflections. The cell is unchanged.");
    EXPECT_EQ(CELL_TEXTS(), texts);
    EXPECT_EQ(s.CELL_PARMS[SLOT(column)][0], (CELL_SIX{4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 90.0f}));
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_RETUNE));
    EXPECT_EQ(RETUNE_ENTRY_COUNT(column), 0);
}

TEST_F(RefinePageWin, CrystalSystemChoiceAndPatternSteppingDriveRefine) {
    LOAD_EXAMPLES();
    // With both patterns shown, stepping has somewhere to go in one direction from each end.
    for (int f = 1; f <= NUM_DIFF_FILES; ++f) DIFF_FILE_ARRAYS.ACTIVE[SLOT(f)] = {1, 1};
    CURRENT_DIFF = 1;
    UPDATE_XRAY_REFINE_TAB(page_);
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_PREV_PATTERN));
    EXPECT_TRUE(ENABLED(page_, IDC_XRR_NEXT_PATTERN));
    const std::string first = ITEM_TEXT(page_, IDC_XRR_TITLE);
    PRESS(IDC_XRR_NEXT_PATTERN);
    EXPECT_EQ(CURRENT_DIFF, 2);
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_TITLE), TRIM(DIFF_FILE_ARRAYS.NAME[1]));
    EXPECT_TRUE(ENABLED(page_, IDC_XRR_PREV_PATTERN));
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_NEXT_PATTERN));
    PRESS(IDC_XRR_NEXT_PATTERN);   // no later pattern: nothing changes
    EXPECT_EQ(CURRENT_DIFF, 2);
    PRESS(IDC_XRR_PREV_PATTERN);
    EXPECT_EQ(CURRENT_DIFF, 1);
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_PREV_PATTERN));
    EXPECT_EQ(ITEM_TEXT(page_, IDC_XRR_TITLE), first);

    // two indexed peaks of the current pattern: refinable until the system asks for more
    const int f = CURRENT_DIFF;
    auto& d = DIFF_FILE_ARRAYS;
    for (int j = 0; j < 2; ++j) {
        // The peaks sit exactly on the pattern's first two reflections, so they can be indexed
        // without depending on which pattern comes first in the file.
        const float x = d.TTHETA[SLOT(f)][static_cast<std::size_t>(j)][0];
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
    }
    CHOOSE_SYSTEM(7);   // "Tetragonal": two free parameters
    // Names are stored padded with spaces to 15 characters, and the choice goes both to the peak
    // store and to the pattern's own record.
    EXPECT_EQ(X_RAY_PEAK_STORE.SYM_NAME[SLOT(f)], "Tetragonal     ");
    EXPECT_EQ(d.SYM_NAME[SLOT(f)], "Tetragonal     ");
    // Which two reflections the current pattern starts with decides whether they fix both edges,
    // so the button is compared with CHECK_FOR_REFINE and not with a fixed answer.
    const bool two_enough = CHECK_FOR_REFINE(f) > 0;
    EXPECT_EQ(ENABLED(page_, IDC_XRR_REFINE), two_enough);
    CHOOSE_SYSTEM(8);   // "Triclinic" needs six
    EXPECT_EQ(X_RAY_PEAK_STORE.SYM_NAME[SLOT(f)], "Triclinic      ");
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_REFINE));
    const auto before = X_RAY_PEAK_STORE.CELL_PARMS[SLOT(f)];
    PRESS(IDC_XRR_REFINE);   // sent although disabled: nothing to refine, nothing changes
    EXPECT_EQ(X_RAY_PEAK_STORE.CELL_PARMS[SLOT(f)], before);
    EXPECT_FALSE(ENABLED(page_, IDC_XRR_RETUNE));
}

TEST_F(RefinePageWin, FitPeakInViewOffersThePeakOnThePeakEditorPage) {
    LOAD_EXAMPLES();
    const HWND editor = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDD_XRAY_PEAKED_PAGE), main_,
                                           xraypeakedproc, 0);
    ASSERT_NE(editor, nullptr);
    // A stand-alone tab control takes the place of the X-Ray page's one. It needs two tabs,
    // because the fit selects index 1, the peak editor.
    const HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD, 0, 0, 200, 20, main_, nullptr,
                                     WINDOW_HANDLES.HINSTANCE_MAIN, nullptr);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    for (const char* t : {"Refinement", "Peak Editor"}) {
        item.pszText = const_cast<char*>(t);
        // Inserting at the current item count appends the tab, so "Refinement" gets index 0 and
        // "Peak Editor" index 1.
        SendMessageA(tab, TCM_INSERTITEMA, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
    }
    WINDOW_HANDLES.HXRAY_PEAKED_PAGE = editor;
    WINDOW_HANDLES.HXRAY_TAB = tab;
    ShowWindow(page_, SW_SHOW);

    MAIN_RGN_WINDOW.XMIN = 26.0f;   // the strongest quartz peak in view
    MAIN_RGN_WINDOW.XMAX = 27.3f;
    PRESS(IDC_XRR_FIT_PEAKS);
    EXPECT_TRUE(PENDING_FIT_ON());
    // Entry 2 of a peak record is its 2-theta position.
    EXPECT_NEAR(PENDING_FIT_PEAK()[2], 26.64f, 0.02f);
    EXPECT_FALSE(IsWindowVisible(page_));
    EXPECT_TRUE(IsWindowVisible(editor));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
    // The tabs stay locked while a fit waits, so the user cannot leave the editor page without
    // answering.
    EXPECT_FALSE(IsWindowEnabled(tab));
    DEAL_WITH_FIT_PEAK(4);
    EXPECT_FALSE(PENDING_FIT_ON());

    // ten points or fewer in view: nothing happens and nothing is asked
    ShowWindow(page_, SW_SHOW);
    // The same peak, but a window only 0.09 degrees wide, which holds too few points for a fit.
    MAIN_RGN_WINDOW.XMIN = 26.615f;
    MAIN_RGN_WINDOW.XMAX = 26.705f;
    PRESS(IDC_XRR_FIT_PEAKS);
    EXPECT_FALSE(PENDING_FIT_ON());
    EXPECT_TRUE(IsWindowVisible(page_));

    // The global handles are cleared before their windows go, so later routines cannot send
    // messages to destroyed windows.
    WINDOW_HANDLES.HXRAY_PEAKED_PAGE = nullptr;
    WINDOW_HANDLES.HXRAY_TAB = nullptr;
    DestroyWindow(tab);
    DestroyWindow(editor);
}

}  // namespace
