/*
 * Exercises the refinement page's routines without a window: cell texts, pattern stepping, Refine,
 * its failure messages, the history of cells and the pending fit. The fixture fills the page
 * interfaces with small functions that record texts, button states and repaint counts, so each
 * test reads the page from maps. Work runs in a fixed order: the peak store is made, the history
 * set up, a pattern imported, peaks added, and then Refine or a history step changes the cell held
 * in the store. The stores, settings and paths are globals shared by every test here, so the
 * fixture resets them before each page test. Patterns, peaks and columns count from 1, and SLOT
 * gives the array index.
 */
#include "refine-tab/XrayRefineDialogRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "refine-engine/Refine.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

namespace fs = std::filesystem;

namespace {

// ---- Cell texts --------------------------------------------------------------------------

std::array<CELL_SIX, 2> SAME_SIX(float v) { return {CELL_SIX{v, v, v, v, v, v}, CELL_SIX{}}; }

// With a zero error the value is cut to a fixed number of characters: 8 for a, 7 for b and c, and
// 7 for angles, which then lose trailing zeros. So 104.5 gives 104.5000, 104.500 and 104.5. The
// digits are cut and not rounded: 89.99999 becomes 89.9999, where rounding would give 90.0000.
TEST(CellEdgeTexts, ZeroErrorsAreBracketedEdgesKeepDigitsAnglesDropTrailingZeros) {
    const struct { float value; const char *a, *bc, *angle; } cases[] = {
        {5.431f, "[5.431000]", "[5.43100]", "[5.431]"},   {12.5f, "[12.50000]", "[12.5000]", "[12.5]"},
        {90.0f, "[90.00000]", "[90.0000]", "[90]"},       {120.0f, "[120.0000]", "[120.000]", "[120]"},
        {104.5f, "[104.5000]", "[104.500]", "[104.5]"},   {89.99999f, "[89.99999]", "[89.9999]", "[89.9999]"},
    };
    for (const auto& c : cases) {
        // The same value in all six places with zero errors lets one row check the edge a, the
        // edges b and c, and the angles.
        const auto t = CELL_EDGE_TEXTS(SAME_SIX(c.value));
        EXPECT_EQ(t[0], c.a) << c.value;
        EXPECT_EQ(t[1], c.bc) << c.value;
        EXPECT_EQ(t[2], c.bc) << c.value;
        for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(t[k], c.angle) << c.value;
    }
    // cells solved directly: every error zero
    const auto cubic = CELL_EDGE_TEXTS({CELL_SIX{5.431f, 5.431f, 5.431f, 90, 90, 90}, CELL_SIX{}});
    EXPECT_EQ(cubic, (std::array<std::string, 6>{"[5.431000]", "[5.43100]", "[5.43100]", "[90]", "[90]", "[90]"}));
    const auto hexagonal = CELL_EDGE_TEXTS({CELL_SIX{4.9134f, 4.9134f, 5.4052f, 90, 90, 120}, CELL_SIX{}});
    EXPECT_EQ(hexagonal,
              (std::array<std::string, 6>{"[4.913400]", "[4.91340]", "[5.40520]", "[90]", "[90]", "[120]"}));
}

// The error is rounded to one significant digit and sets the decimals of the value: 5.43214 with
// 0.00031 gives 5.4321(3), and 7.1234 with 0.0096 rounds up to 0.01 and gives 7.12(1). A NaN error
// spoils only its own text, as "ERROR".
TEST(CellEdgeTexts, ErrorsGiveValueErrorAndABadValueHidesTheWholeCell) {
    const auto refined = CELL_EDGE_TEXTS(
        {CELL_SIX{5.43214f, 5.43214f, 7.1234f, 90.1234f, 90.0f, 95.3f},
         CELL_SIX{0.00031f, 0.00031f, 0.0096f, 0.05f, 0.0f, NAN}});
    EXPECT_EQ(refined, (std::array<std::string, 6>{"5.4321(3)", "5.4321(3)", "7.12(1)", "90.12(5)", "[90]", "ERROR"}));
    // One value that is zero or NaN makes the cell unusable, so all six texts are empty, even when
    // the other five values are good.
    const std::array<std::string, 6> none{};
    EXPECT_EQ(CELL_EDGE_TEXTS({CELL_SIX{5, 5, 5, 90, 90, 0}, CELL_SIX{}}), none);     // gamma alone zero
    EXPECT_EQ(CELL_EDGE_TEXTS({CELL_SIX{5, NAN, 5, 90, 90, 90}, CELL_SIX{}}), none);  // a NaN value
    EXPECT_EQ(CELL_EDGE_TEXTS({CELL_SIX{}, CELL_SIX{}}), none);                        // a fresh column
}

// ---- The page, the stores and the commands ----------------------------------------------------

// Silicon (cubic, a = 5.4300 in the file) and a hexagonal phase, both shown.
const char* const PATTERN_FILE =
    "Silicon\r\n"
    "CELL PARAMETERS:   5.4300   5.4300   5.4300   90.000   90.000   90.000\r\n"
    "X-RAY WAVELENGTH:     1.540562\r\n"
    "   2-THETA   INTENSITY   D-SPACING   H   K   L\r\n"
    "     28.44      100.00      3.1350   1   1   1\r\n"
    "     47.30       55.00      1.9198   2   2   0\r\n"
    "     56.12       30.00      1.6372   3   1   1\r\n"
    "     69.13        6.00      1.3575   4   0   0\r\n"
    "     76.38       11.00      1.2457   3   3   1\r\n"
    "     88.03       12.00      1.1084   4   2   2\r\n"
    "For reference only.\r\n";

// 2-theta (degrees) of hkl in a cubic cell at Cu K-alpha-1, worked in 64 bits.
float CUBIC_TWO_THETA(double a, int h, int k, int l) {
    // Gives the expected positions independently of the code under test. For (111) and a = 5.431,
    // d is 3.1356 and 2-theta about 28.44 degrees. The wavelength must not exceed 2d, or asin has
    // no result; the reflections used here keep to that.
    const double d = a / std::sqrt(static_cast<double>(h * h + k * k + l * l));
    return static_cast<float>(2.0 * std::asin(1.540562 / (2.0 * d)) * 180.0 / 3.14159265358979323846);
}

// Fixture for tests that need the page. It replaces what the real page would supply with recording
// functions, and gives each test its own folder, one synthetic spectrum, no patterns, a fresh peak
// store and an empty history.
class RefinePage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder name, so the files of one test cannot satisfy the
        // checks of another.
        folder_ = (fs::temp_directory_path() / ("vx_refine_page_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                      .string();
        // An interrupted earlier run may have left its files; they are removed so that a check for
        // a file only finds what this test wrote.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // File names are appended directly to PROGRAM_FOLDER, so it has to end in a separator.
        PROGRAM_FOLDER = folder_ + "/";
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        PREFERENCES.WAVELENGTH2 = 1.544390f;
        PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
        HKL_TOL = 0.5f;
        // One X-ray spectrum with a name but no points. Refine takes the name as the title of its
        // input file; a test that fits peaks has to supply X, Y and NUMDATA itself.
        SPECDATA = SPECDATA_RECORD{};
        SPECDATA.NAME = {"Synthetic silicon"};
        SPECDATA.DTYPE = {DTYPE_XRAY_ANGLE};
        SPECDATA.WAVE_INFO = {0.0f};
        NUM_SPECTRA = PRIMARY_SPEC = 1;
        int zero = 0;
        bool ok = false;
        // No patterns is the starting state, so the peak store made below has just one column, the
        // one used when no pattern is current.
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        REFINE_IN_PATH.clear();
        REFINE_OUT_PATH.clear();
        REFINE_MACH_ERR = 0.0;

        // The interfaces are emptied first, so only the functions set below are present. These
        // capture this fixture and must not outlive it, which is why TearDown empties the
        // interfaces again.
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        XRAY_PAGE.ENABLE_REFINE_BUTTON = [this](bool on) { enabled_[IDC_XRR_REFINE] = on; };
        XRAY_PAGE.UPDATE_PEAK_LIST = [this] { ++list_refills_; };
        REFINE_PAGE = REFINE_PAGE_INTERFACE{};
        REFINE_PAGE.SET_TEXT = [this](int id, const std::string& t) { texts_[id] = t; };
        REFINE_PAGE.ENABLE = [this](int id, bool on) { enabled_[id] = on; };
        REFINE_PAGE.SYM_SELECTION = [this] { return selection_; };
        REFINE_PAGE.INVALIDATE_PLOT = [this] { ++repaints_; };

        MANAGE_PEAK_INFO(PEAKS_CREATE);   // as the X-Ray page makes them
        // Recording needs this set-up; after the history is freed, a record is refused with 0.
        ON_XRAY_RETUNE(RETUNE_SET_UP);
    }
    void TearDown() override {
        ON_XRAY_RETUNE(RETUNE_FREE);
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        REFINE_PAGE = REFINE_PAGE_INTERFACE{};
        // The error_code form does not throw, so a file that is still in use cannot turn the
        // clean-up into a test failure.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Imports the pattern file (copied count times) and makes pattern 1 current.
    void IMPORT(int count = 1) {
        std::string bytes;
        for (int k = 0; k < count; ++k) bytes += PATTERN_FILE;
        ASSERT_TRUE(IMPORT_DIFF_BYTES(bytes));
        // Both flags are set: the first alone means loaded but not shown, and only shown patterns
        // take part in refreshes and stepping.
        for (int f = 1; f <= NUM_DIFF_FILES; ++f) DIFF_FILE_ARRAYS.ACTIVE[SLOT(f)] = {1, 1};
        CURRENT_DIFF = 1;
    }
    // Peaks of silicon (a = 5.431) at the measured positions, offset to mimic noise.
    void SILICON_PEAKS(const std::vector<std::array<int, 3>>& hkl, const std::vector<float>& noise) {
        // noise is read with the same index as hkl, so it needs at least as many entries. The
        // measured edge of 5.431 differs slightly from the 5.4300 in the pattern file, so a
        // refinement has something to change.
        for (std::size_t k = 0; k < hkl.size(); ++k) {
            const float x = CUBIC_TWO_THETA(5.431, hkl[k][0], hkl[k][1], hkl[k][2]) + noise[k];
            MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
        }
    }
    // Element 0 holds the six values and element 1 their errors. This is a reference into the live
    // store, so a test that compares before and after takes a copy with plain auto.
    const std::array<CELL_SIX, 2>& CELL(int column) const { return X_RAY_PEAK_STORE.CELL_PARMS[SLOT(column)]; }
    // Looking up a control that was never written adds an empty text to the map, so this cannot be
    // const, and an untouched cell reads as six empty strings.
    std::array<std::string, 6> SHOWN_CELL() {
        return {texts_[IDC_XRR_CELL_A], texts_[IDC_XRR_CELL_B], texts_[IDC_XRR_CELL_C],
                texts_[IDC_XRR_CELL_ALPHA], texts_[IDC_XRR_CELL_BETA], texts_[IDC_XRR_CELL_GAMMA]};
    }

    std::string folder_;
    std::map<int, std::string> texts_;
    // Holds the last state sent to each control. A control that was never sent one also reads as
    // false, so tests that expect false either set true beforehand or rely on an earlier enable.
    std::map<int, bool> enabled_;
    // selection_ is what the page reports as the chosen crystal system. The two counters let a
    // test prove that a command did nothing at all, not only that the result looks the same.
    int selection_ = 0, repaints_ = 0, list_refills_ = 0;
};

TEST_F(RefinePage, SetUpAndRefreshWithoutAShownPatternLeaveTheEmptyPage) {
    // The buttons start as enabled, so the false read below must have been sent by the refresh.
    for (int id : {IDC_XRR_NEXT_PATTERN, IDC_XRR_PREV_PATTERN, IDC_XRR_REFINE, IDC_XRR_EARLIER_RESULT,
                   IDC_XRR_LATER_RESULT, IDC_XRR_RETUNE})
        enabled_[id] = true;
    UPDATE_XRAY_REFINE_TAB();   // no pattern loaded
    EXPECT_EQ(texts_[IDC_XRR_TITLE], " ");
    for (int id : {IDC_XRR_NEXT_PATTERN, IDC_XRR_PREV_PATTERN, IDC_XRR_REFINE, IDC_XRR_EARLIER_RESULT,
                   IDC_XRR_LATER_RESULT, IDC_XRR_RETUNE})
        EXPECT_FALSE(enabled_[id]) << id;
    EXPECT_EQ(SHOWN_CELL(), (std::array<std::string, 6>{}));   // a fresh store shows no cell

    IMPORT();
    DIFF_FILE_ARRAYS.ACTIVE[0] = {1, 0};   // loaded, not shown
    // A leftover title shows that the refresh clears it even though a pattern is loaded.
    texts_[IDC_XRR_TITLE] = "old";
    UPDATE_XRAY_REFINE_TAB();
    EXPECT_EQ(texts_[IDC_XRR_TITLE], " ");
    EXPECT_FALSE(enabled_[IDC_XRR_REFINE]);
}

// Three copies of the pattern are used with the middle one hidden. From pattern 1, direction 2
// must go to 3, and direction 1 must come back to 1; a button is enabled only when a shown pattern
// lies on that side.
TEST_F(RefinePage, RefreshShowsTheFirstShownPatternAndSteppingSkipsHiddenOnes) {
    IMPORT(3);
    DIFF_FILE_ARRAYS.NAME[2] = "Third phase";
    DIFF_FILE_ARRAYS.ACTIVE[1] = {0, 0};   // pattern 2 hidden
    DIFF_FILE_ARRAYS.ACTIVE[0] = {0, 0};   // and the current one hidden since the last visit
    UPDATE_XRAY_REFINE_TAB();
    // The current pattern is hidden, so the refresh moves on to the only one still shown.
    EXPECT_EQ(CURRENT_DIFF, 3);
    EXPECT_EQ(texts_[IDC_XRR_TITLE], "Third phase");
    EXPECT_EQ(texts_[IDC_XRR_CRYSTAL_SYSTEM], "Cubic");
    EXPECT_EQ(repaints_, 1);
    EXPECT_FALSE(enabled_[IDC_XRR_PREV_PATTERN]);
    EXPECT_FALSE(enabled_[IDC_XRR_NEXT_PATTERN]);
    EXPECT_EQ(texts_[IDC_XRR_CELL_A], "[5.430000]");   // the cell read from the file

    DIFF_FILE_ARRAYS.ACTIVE[0] = {1, 1};
    CURRENT_DIFF = 1;
    UPDATE_XRAY_REFINE_TAB();
    EXPECT_TRUE(enabled_[IDC_XRR_NEXT_PATTERN]);
    EXPECT_FALSE(enabled_[IDC_XRR_PREV_PATTERN]);
    FLIP_THROUGH_ACTIVE_DIFF_FILES(2);
    EXPECT_EQ(CURRENT_DIFF, 3);
    EXPECT_FALSE(enabled_[IDC_XRR_NEXT_PATTERN]);
    EXPECT_TRUE(enabled_[IDC_XRR_PREV_PATTERN]);
    FLIP_THROUGH_ACTIVE_DIFF_FILES(2);   // no wrapping
    EXPECT_EQ(CURRENT_DIFF, 3);
    FLIP_THROUGH_ACTIVE_DIFF_FILES(1);
    EXPECT_EQ(CURRENT_DIFF, 1);
    EXPECT_FALSE(enabled_[IDC_XRR_PREV_PATTERN]);
    // The counts are saved because a step that finds no pattern must not even repaint or refill
    // the list.
    const int repaints = repaints_, refills = list_refills_;
    FLIP_THROUGH_ACTIVE_DIFF_FILES(1);   // at the first pattern: nothing at all
    EXPECT_EQ(CURRENT_DIFF, 1);
    EXPECT_EQ(repaints_, repaints);
    EXPECT_EQ(list_refills_, refills);

    // CURRENT_DIFF stays at 1; hiding the last other pattern has to switch off the forward button
    // at the next refresh.
    DIFF_FILE_ARRAYS.ACTIVE[2] = {0, 0};   // pattern 1 current, 2 and 3 hidden
    UPDATE_XRAY_REFINE_TAB();
    EXPECT_FALSE(enabled_[IDC_XRR_NEXT_PATTERN]);
}

TEST_F(RefinePage, HeldHklSurvivesEveryRefreshOthersAreAssignedAgain) {
    IMPORT();
    SILICON_PEAKS({{1, 1, 1}, {2, 2, 0}}, {0.0f, 0.0f});
    auto& s = X_RAY_PEAK_STORE;
    // 9 9 9 and 7 7 7 fit neither peak, so the assignment could not produce them. The first
    // survives only because it is held; the second is replaced by the reflection at the peak's
    // position. HKL is indexed by pattern first, then by peak.
    s.HKL[0][0] = {9, 9, 9};
    s.HOLD_HKL[0][0] = HKL_HELD;
    s.HKL[0][1] = {7, 7, 7};
    UPDATE_XRAY_REFINE_TAB();
    EXPECT_EQ(s.HKL[0][0], (std::array<int, 3>{9, 9, 9}));
    EXPECT_EQ(s.HKL[0][1], (std::array<int, 3>{2, 2, 0}));
}

// The system decides how many indexed peaks Refine needs: as many as the cell's free parameters
// allow a direct solution, more allow least squares, fewer give nothing. Two peaks are therefore
// enough for least squares in cubic, a direct solution in tetragonal, and too few in orthorhombic.
TEST_F(RefinePage, CrystalSystemChoiceWritesPaddedNamesAndReevaluatesRefine) {
    selection_ = 6;   // "Rhombohedral", no pattern current: only the no-pattern column
    ASSERT_TRUE(GET_NEW_SYM(selection_));
    EXPECT_EQ(X_RAY_PEAK_STORE.SYM_NAME.back(), "Rhombohedral   ");

    IMPORT(2);
    // The second of two patterns is made current, so a name written to the wrong pattern would
    // show up in the first.
    CURRENT_DIFF = 2;
    SILICON_PEAKS({{1, 1, 1}, {2, 2, 0}}, {0.0f, 0.0f});
    PREPARE_REFINE_BUTTON();
    EXPECT_TRUE(enabled_[IDC_XRR_REFINE]);   // cubic: two peaks refine by least squares
    ASSERT_TRUE(GET_NEW_SYM(7));             // "Tetragonal" needs two: direct solution
    EXPECT_EQ(X_RAY_PEAK_STORE.SYM_NAME[1], "Tetragonal     ");
    EXPECT_EQ(DIFF_FILE_ARRAYS.SYM_NAME[1], "Tetragonal     ");
    // Only the current pattern changes. rfind from position 0 tests the start of the name and so
    // leaves any padding aside.
    EXPECT_EQ(DIFF_FILE_ARRAYS.SYM_NAME[0].rfind("Cubic", 0), 0u);
    ASSERT_TRUE(GET_NEW_SYM(5));             // "Orthorhombic" needs three
    PREPARE_REFINE_BUTTON();
    EXPECT_FALSE(enabled_[IDC_XRR_REFINE]);
    EXPECT_FALSE(GET_NEW_SYM(-1));           // no selection writes nothing
    EXPECT_EQ(X_RAY_PEAK_STORE.SYM_NAME[1], "Orthorhombic   ");
}

// One peak in a cubic cell gives the edge by calculation. No engine runs, so no files are written,
// the errors are zero and the zero shift is cleared, but the old cell still goes into the history.
TEST_F(RefinePage, DirectSolutionGivesTheCellWithZeroErrors) {
    IMPORT();
    // A marker text: a direct solution must leave the path of the last listing alone.
    REFINE_OUT_PATH = "earlier listing";
    // A nonzero shift shows two things: that the history restores it together with the cell, and
    // that the direct solution sets it to zero.
    X_RAY_PEAK_STORE.MACH_ERR[0] = 0.2f;
    SILICON_PEAKS({{1, 1, 1}}, {0.0f});
    ASSERT_EQ(CHECK_FOR_REFINE(1), 1);
    const auto before = CELL(1);
    EXPECT_EQ(ON_REFINE(1).STATUS, REFINE_STATUS::SOLVED);
    ASSERT_EQ(RETUNE_ENTRY_COUNT(1), 1);   // the cell from before went into the history
    // Steps back to the one entry, which holds the cell from before the Refine and its zero shift.
    ON_XRAY_RETUNE(RETUNE_BACK);
    EXPECT_EQ(CELL(1), before);
    EXPECT_EQ(X_RAY_PEAK_STORE.MACH_ERR[0], 0.2f);
    ON_XRAY_RETUNE(RETUNE_FORWARD);
    // Solved a second time, because the step back put the old cell in the store and the forward
    // step has no refined cell to return to.
    ON_REFINE(1);
    // The factor pi / 360 halves 2-theta and turns it into radians in one step. The edge then
    // follows from a = wavelength / (2 sin theta) * sqrt(3) for (111).
    const double theta = static_cast<double>(CUBIC_TWO_THETA(5.431, 1, 1, 1)) * 3.14159265358979323846 / 360.0;
    const double a = 1.540562 / (2.0 * std::sin(theta)) * std::sqrt(3.0);
    EXPECT_NEAR(CELL(1)[0][0], a, 2e-4);
    EXPECT_EQ(CELL(1)[0][5], 90.0f);
    EXPECT_EQ(CELL(1)[1], CELL_SIX{});
    EXPECT_EQ(X_RAY_PEAK_STORE.MACH_ERR[0], 0.0f);
    EXPECT_EQ(REFINE_OUT_PATH, "earlier listing");
    EXPECT_TRUE(REFINE_IN_PATH.empty());
    EXPECT_TRUE(enabled_[IDC_XRR_RETUNE]);
    EXPECT_EQ(texts_[IDC_XRR_CELL_ALPHA], "[90]");
    EXPECT_EQ(texts_[IDC_XRR_CELL_A].front(), '[');
}

// Five of six peaks go to the engine. The test follows the result from the input file through the
// stored cell and zero shift to the page's texts and the per-peak 2-theta errors.
TEST_F(RefinePage, LeastSquaresRefinesTheCellWritesItsFilesAndTheTwoThetaErrors) {
    IMPORT();
    SILICON_PEAKS({{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {4, 0, 0}, {3, 3, 1}, {4, 2, 2}},
                  {0.004f, -0.003f, 0.002f, -0.004f, 0.003f, -0.002f});
    auto& s = X_RAY_PEAK_STORE;
    // The first index is the peak's slot and the second the pattern number itself, not a slot, so
    // 1 here is pattern 1.
    s.UNASS_DIFF[SLOT(3)][1] = 1;   // peak 3 is not to be used in pattern 1
    ASSERT_EQ(CHECK_FOR_REFINE(1), 2);
    EXPECT_EQ(ON_REFINE(1).STATUS, REFINE_STATUS::REFINED);
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 1);

    EXPECT_EQ(REFINE_IN_PATH, PROGRAM_FOLDER + "1_refine.DAT");
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(REFINE_IN_PATH, lines));
    ASSERT_EQ(lines.size(), 3u + 5u);   // title, system, wavelengths, five peaks
    EXPECT_EQ(lines[0], "Synthetic silicon");
    EXPECT_EQ(lines[1], "Cubic");
    EXPECT_TRUE(fs::exists(REFINE_OUT_PATH));

    EXPECT_NEAR(CELL(1)[0][0], 5.431f, 2e-3f);
    EXPECT_GT(CELL(1)[1][0], 0.0f);
    EXPECT_EQ(CELL(1)[1][3], 0.0f);   // fixed angles carry no error
    // The engine leaves its zero shift as a double in a global, and the store keeps it per column
    // as a float.
    EXPECT_EQ(s.MACH_ERR[0], static_cast<float>(REFINE_MACH_ERR));
    const std::string& a_text = texts_[IDC_XRR_CELL_A];   // 5.43...(d...)
    EXPECT_EQ(a_text.rfind("5.43", 0), 0u) << a_text;
    EXPECT_EQ(a_text.back(), ')') << a_text;
    EXPECT_NE(a_text.find('('), std::string::npos) << a_text;
    EXPECT_EQ(texts_[IDC_XRR_CELL_GAMMA], "[90]");
    EXPECT_TRUE(enabled_[IDC_XRR_RETUNE]);

    // Each peak that was used gets a difference between measured and calculated position; it stays
    // small because the peaks were offset by at most 0.004 degrees.
    for (int peak : {1, 2, 4, 5, 6}) {
        EXPECT_NE(s.TTH_ERR[0][SLOT(peak)], NO_TTH_ERR) << peak;
        EXPECT_LT(std::fabs(s.TTH_ERR[0][SLOT(peak)]), 0.05f) << peak;
    }
    // The excluded peak keeps the marker for "no error", so it cannot be mistaken for a perfect
    // fit.
    EXPECT_EQ(s.TTH_ERR[0][SLOT(3)], NO_TTH_ERR);
}

// The engine refines but cannot write its listing: the new cell is the page's, and the
// outcome names the listing for the one message.
TEST_F(RefinePage, ARefinedCellIsKeptWhenItsListingCannotBeWritten) {
    IMPORT();
    SILICON_PEAKS({{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {4, 0, 0}, {3, 3, 1}, {4, 2, 2}},
                  {0.004f, -0.003f, 0.002f, -0.004f, 0.003f, -0.002f});
    ASSERT_EQ(CHECK_FOR_REFINE(1), 2);
    // The listing's name is the input file's name without its extension plus "Refine.out", so
    // 1_refine.DAT gives 1_refineRefine.out.
    const std::string listing = PROGRAM_FOLDER + "1_refineRefine.out";
    fs::create_directories(listing);   // its name is taken: the listing cannot be written
    const REFINE_OUTCOME outcome = ON_REFINE(1);
    EXPECT_EQ(outcome.STATUS, REFINE_STATUS::LISTING_NOT_WRITTEN);
    EXPECT_EQ(outcome.REASON, listing);
    EXPECT_NEAR(CELL(1)[0][0], 5.431f, 2e-3f);
    EXPECT_GT(CELL(1)[1][0], 0.0f);
    // The history gets its entry as for a full success, so the user can still go back from the new
    // cell.
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 1);
    EXPECT_EQ(texts_[IDC_XRR_CELL_A].rfind("5.43", 0), 0u) << texts_[IDC_XRR_CELL_A];
    EXPECT_TRUE(enabled_[IDC_XRR_RETUNE]);
    const REFINE_MESSAGE m = REFINE_OUTCOME_MESSAGE(outcome);
    EXPECT_EQ(m.TITLE, "Refinement Listing Not Written");
    EXPECT_EQ(m.TEXT.rfind("The refined cell is shown, but its listing could not be written:\n", 0), 0u) << m.TEXT;
    // The fixed part takes 65 of the 100 characters, which leaves 35 for the path. A long path
    // loses its beginning, so the file name at the end stays readable.
    EXPECT_TRUE(m.TEXT.ends_with("1_refineRefine.out")) << m.TEXT;
    EXPECT_LE(m.TEXT.size(), 100u);
}

// Too few peaks end the command before anything is touched: no history entry, no input file, no
// refill of the list and no "Retune Cell".
TEST_F(RefinePage, NothingToRefineChangesNothing) {
    IMPORT();
    SILICON_PEAKS({{1, 1, 1}}, {0.0f});
    ASSERT_TRUE(GET_NEW_SYM(8));   // triclinic wants six peaks
    const auto before = CELL(1);
    const int refills = list_refills_;
    const REFINE_OUTCOME outcome = ON_REFINE(1);
    EXPECT_EQ(outcome.STATUS, REFINE_STATUS::NOTHING);
    EXPECT_EQ(CELL(1), before);
    EXPECT_EQ(list_refills_, refills);
    EXPECT_FALSE(enabled_[IDC_XRR_RETUNE]);
    EXPECT_TRUE(REFINE_IN_PATH.empty());
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 0);
}

// A Refine that gives no cell leaves the whole page as it was: the cell and its texts,
// the zero shift, the history, the peak list and "Retune Cell".
TEST_F(RefinePage, FailedRefinesChangeNothingAndSayWhy) {
    auto& s = X_RAY_PEAK_STORE;
    // Everything a failed Refine must leave alone, held by value. The defaulted comparison checks
    // all members, so one changed text or button state is enough to fail the test.
    struct SNAPSHOT {
        std::array<CELL_SIX, 2> cell;
        float zero_shift;
        std::map<int, std::string> texts;
        std::map<int, bool> enabled;
        int history, refills;
        bool operator==(const SNAPSHOT&) const = default;
    };
    // Copies the maps and the cell at the moment of the call; later changes to the page cannot
    // reach an earlier snapshot.
    auto snapshot = [&](int column) {
        return SNAPSHOT{CELL(column), s.MACH_ERR[SLOT(column)], texts_, enabled_, RETUNE_ENTRY_COUNT(column), list_refills_};
    };

    // the engine refuses more than 99 reflections: 100 silicon peaks, each indexed
    IMPORT();
    std::vector<std::array<int, 3>> hkl;
    std::vector<float> noise;
    const std::array<int, 3> reflections[] = {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {4, 0, 0}, {3, 3, 1}, {4, 2, 2}};
    for (int k = 0; k < 100; ++k) {
        hkl.push_back(reflections[k % 6]);
        // Offsets from -0.0015 to 0.0015 degrees, small enough for each peak to keep the
        // reflection it was made from.
        noise.push_back(0.0005f * static_cast<float>(k % 7 - 3));
    }
    SILICON_PEAKS(hkl, noise);
    ASSERT_EQ(CHECK_FOR_REFINE(1), 2);
    // A nonzero shift would reveal a failed Refine that resets it. The listing after it puts the
    // current cell on the page before the snapshot is taken.
    s.MACH_ERR[0] = 0.03f;
    LIST_CELL_EDGES();
    const SNAPSHOT before = snapshot(1);

    // the input file cannot be written (its folder is gone)
    const std::string program_folder = PROGRAM_FOLDER;
    // This folder was never created, so opening the input file fails before the engine is reached.
    PROGRAM_FOLDER = folder_ + "/gone/";
    const REFINE_OUTCOME unwritten = ON_REFINE(1);
    EXPECT_EQ(unwritten.STATUS, REFINE_STATUS::INPUT_NOT_WRITTEN);
    EXPECT_EQ(unwritten.REASON, PROGRAM_FOLDER + "1_refine.DAT");
    EXPECT_TRUE(snapshot(1) == before);
    // The path is kept only for a file that was written, since the page later offers that file for
    // viewing.
    EXPECT_TRUE(REFINE_IN_PATH.empty());
    PROGRAM_FOLDER = program_folder;

    // The same peaks with a writable folder: now the engine receives them and refuses the count of
    // 100.
    const REFINE_OUTCOME rejected = ON_REFINE(1);
    EXPECT_EQ(rejected.STATUS, REFINE_STATUS::ENGINE_FAILED);
    EXPECT_NE(rejected.REASON.find("Too many reflections"), std::string::npos) << rejected.REASON;
    EXPECT_TRUE(snapshot(1) == before);
    EXPECT_FALSE(enabled_[IDC_XRR_RETUNE]);

    // a direct solution from misindexed peaks: (101) at a larger d than (100) gives no c
    NUM_DIFF_FILES = CURRENT_DIFF = 0;
    int zero = 0;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    const int last = s.NUM_PEAK_FILES;
    for (const float d : {3.0f, 4.0f}) {
        const float x = 2.0f * std::asin(1.540562f / (2.0f * d)) * 57.29578f;
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
    }
    // With a from (100) at d = 3, the tetragonal formula asks for l²/c² = 1/16 - 1/9 at d = 4.
    // That is below zero, so there is no c.
    s.HKL[SLOT(last)][0] = {1, 0, 0};
    s.HKL[SLOT(last)][1] = {1, 0, 1};
    for (auto& ex : s.UNASS_DIFF) ex.assign(ex.size(), 0);
    s.SYM_NAME[SLOT(last)] = "Tetragonal";
    ASSERT_EQ(CHECK_FOR_REFINE(last), 1);
    LIST_CELL_EDGES();
    const SNAPSHOT unsolved = snapshot(last);
    EXPECT_EQ(ON_REFINE(1).STATUS, REFINE_STATUS::NO_DIRECT_SOLUTION);
    EXPECT_TRUE(snapshot(last) == unsolved);
}

// One line found twice leaves as many distinct reflections as free parameters (the
// edge and the zero shift): every reflection would be fitted exactly. The engine refuses,
// the page keeps its cell, and one message names why.
TEST_F(RefinePage, NoMoreDistinctReflectionsThanFreeParametersIsRefusedWithOneMessage) {
    IMPORT();
    // The two (220) peaks lie 0.023 degrees apart and are counted as one reflection by the engine.
    SILICON_PEAKS({{1, 1, 1}, {2, 2, 0}, {2, 2, 0}}, {0.004f, -0.003f, 0.02f});
    auto& s = X_RAY_PEAK_STORE;
    // This check counts three indexed peaks and chooses least squares; it does not look for
    // repeated lines. That is found only in the engine, so the refusal comes back as
    // ENGINE_FAILED.
    ASSERT_EQ(CHECK_FOR_REFINE(1), 2);
    s.MACH_ERR[0] = 0.03f;
    LIST_CELL_EDGES();
    const auto cell = CELL(1);
    const auto texts = texts_;
    const int refills = list_refills_;
    const REFINE_OUTCOME outcome = ON_REFINE(1);
    EXPECT_EQ(outcome.STATUS, REFINE_STATUS::ENGINE_FAILED);
    EXPECT_EQ(CELL(1), cell);
    EXPECT_EQ(s.MACH_ERR[0], 0.03f);
    EXPECT_EQ(texts_, texts);
    EXPECT_EQ(list_refills_, refills);
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 0);
    EXPECT_FALSE(enabled_[IDC_XRR_RETUNE]);
    const REFINE_MESSAGE m = REFINE_OUTCOME_MESSAGE(outcome);
    EXPECT_EQ(m.TITLE, "Refine Failed - Cell Unchanged");
    EXPECT_EQ(m.TEXT, "2 distinct reflections cannot refine 2 free parameters (the Cubic cell and the zero shift).");
}

// A table of outcomes and their exact messages. An empty title and text mean that no box is shown,
// as for a new cell or when there was nothing to refine.
TEST(RefineOutcomeMessage, OneMessagePerFailureFittedToTheBoxNoneForANewCell) {
    using enum REFINE_STATUS;
    const std::string failed = "Refine Failed - Cell Unchanged";
    // The engine's reason is tidied: runs of spaces shrink to one and a missing full stop is
    // added. A sentence that is too long is cut at a word: the Orthorhombic one ends after
    // "normal" at 92 characters with its dots, while "equations" would make 102. A path loses its
    // beginning instead: 48 characters of text and 52 of path fill the 100 exactly.
    const struct { REFINE_STATUS status; const char* reason; std::string title, text; } cases[] = {
        {NOTHING, "", "", ""},
        {SOLVED, "", "", ""},
        {REFINED, "", "", ""},
        {NO_DIRECT_SOLUTION, "", failed, "No cell could be solved from these reflections. The cell is unchanged."},
        {ENGINE_FAILED, "Too many reflections, must not exceed   99", failed, "Too many reflections, must not exceed 99."},
        {ENGINE_FAILED, "", failed, "The refinement gave no cell."},
        {ENGINE_FAILED, "There must be an error in the cell parameters because the metric cannot be inverted.", failed,
         "There must be an error in the cell parameters because the metric cannot be inverted."},
        {ENGINE_FAILED,
         "The indexed reflections do not determine every cell parameter of Orthorhombic: the normal equations are singular.",
         failed, "The indexed reflections do not determine every cell parameter of Orthorhombic: the normal..."},
        {REFINED_WITHOUT_ZERO_SHIFT, "Zero-shift search failed: the residual gives no finite zero shift",
         "Refined Without Zero-Shift Correction", "Zero-shift search failed: the residual gives no finite zero shift."},
        {INPUT_NOT_WRITTEN, "C:\\Veldrimax\\1_refine.DAT", failed,
         "The refinement input file could not be written:\nC:\\Veldrimax\\1_refine.DAT"},
        {INPUT_NOT_WRITTEN, "Z:\\a long folder name\\of a program that sits deep\\in the tree\\of its user\\1_refine.DAT", failed,
         "The refinement input file could not be written:\n...at sits deep\\in the tree\\of its user\\1_refine.DAT"},
    };
    for (const auto& c : cases) {
        const REFINE_MESSAGE m = REFINE_OUTCOME_MESSAGE({c.status, c.reason});
        EXPECT_EQ(m.TITLE, c.title) << c.reason;
        EXPECT_EQ(m.TEXT, c.text) << c.reason;
        EXPECT_LE(m.TEXT.size(), 100u) << c.reason;   // the box shows no more
        EXPECT_LE(m.TITLE.size(), 50u) << c.reason;
    }
}

// With no patterns the store has a single column, which is both the first and the last, so the
// cell and its history entry are found under number 1.
TEST_F(RefinePage, WithoutACurrentPatternTheLastColumnIsRefined) {
    SILICON_PEAKS({{1, 1, 1}}, {0.0f});
    auto& s = X_RAY_PEAK_STORE;
    s.UNASS_DIFF[0] = std::vector<int>(s.UNASS_DIFF[0].size(), 0);   // usable in the no-pattern column
    // No pattern is there to assign reflections from, so the hkl and the crystal system are
    // written by hand.
    s.HKL[0][0] = {1, 1, 1};
    s.SYM_NAME[0] = "Cubic";
    ON_REFINE(1);
    EXPECT_NEAR(CELL(1)[0][0], 5.431f, 2e-3f);
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 1);
    EXPECT_EQ(texts_[IDC_XRR_CELL_B].front(), '[');
}

// ---- History -------------------------------------------------------------------------------

TEST_F(RefinePage, HistoryStepsThroughTheCellsBeforeEachRefine) {
    // Entries hold the cells from before each Refine, so three Refines record C0, C1 and C2 and
    // leave C3 in the store at position 3. A step back goes to entry 2, which is C1, and then to
    // entry 1, which is C0; stepping forward ends at entry 3, which is C2.
    IMPORT();
    auto& s = X_RAY_PEAK_STORE;
    // The error of 0.01 on a makes the restored cell visible on the page as 5.10(1), so errors are
    // seen to come back with the values.
    auto cell_of = [](float a) { return std::array<CELL_SIX, 2>{CELL_SIX{a, a, a, 90, 90, 90}, CELL_SIX{0.01f, 0, 0, 0, 0, 0}}; };
    s.CELL_PARMS[0] = cell_of(5.0f);   // C0
    s.MACH_ERR[0] = 0.5f;
    for (float a : {5.1f, 5.2f, 5.3f}) {   // three Refines giving C1, C2, C3
        // The record has to come before the new cell is stored, as in a real Refine; otherwise the
        // old cell would be lost.
        ON_XRAY_RETUNE(RETUNE_RECORD);
        s.CELL_PARMS[0] = cell_of(a);
        // Each cell gets its own zero shift, a tenth of its edge, so a shift restored from the
        // wrong entry would be noticed.
        s.MACH_ERR[0] = a / 10.0f;
    }
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 3);
    EXPECT_EQ(RETUNE_POSITION(1), 3);

    ON_RETUNE_COMMAND(IDC_XRR_EARLIER_RESULT);
    EXPECT_EQ(s.CELL_PARMS[0], cell_of(5.1f));
    EXPECT_EQ(s.MACH_ERR[0], 0.51f);
    EXPECT_TRUE(enabled_[IDC_XRR_EARLIER_RESULT]);
    EXPECT_TRUE(enabled_[IDC_XRR_LATER_RESULT]);
    EXPECT_EQ(texts_[IDC_XRR_CELL_A], "5.10(1)");
    ON_RETUNE_COMMAND(IDC_XRR_EARLIER_RESULT);
    EXPECT_EQ(s.CELL_PARMS[0], cell_of(5.0f));
    EXPECT_EQ(s.MACH_ERR[0], 0.5f);
    EXPECT_FALSE(enabled_[IDC_XRR_EARLIER_RESULT]);
    ON_RETUNE_COMMAND(IDC_XRR_LATER_RESULT);
    EXPECT_EQ(s.CELL_PARMS[0], cell_of(5.1f));
    EXPECT_TRUE(enabled_[IDC_XRR_LATER_RESULT]);
    ON_RETUNE_COMMAND(IDC_XRR_LATER_RESULT);
    EXPECT_EQ(s.CELL_PARMS[0], cell_of(5.2f));
    EXPECT_FALSE(enabled_[IDC_XRR_LATER_RESULT]);
    ON_RETUNE_COMMAND(IDC_XRR_LATER_RESULT);   // C3 is not reachable by stepping
    EXPECT_EQ(s.CELL_PARMS[0], cell_of(5.2f));
    EXPECT_EQ(RETUNE_POSITION(1), 3);
    // the reflections follow the restored cell: 111 of a = 5.2
    EXPECT_NEAR(DIFF_FILE_ARRAYS.DSPACE[0][0], 5.2f / std::sqrt(3.0f), 1e-5f);
    // The shown position is the calculated 2-theta minus the zero shift, and the shift restored
    // with C2 is 0.52.
    EXPECT_NEAR(DIFF_FILE_ARRAYS.TTHETA[0][0][0], CUBIC_TWO_THETA(5.2, 1, 1, 1) - 0.52f, 2e-3f);

    // a record after stepping back appends and moves the position to it
    ON_RETUNE_COMMAND(IDC_XRR_EARLIER_RESULT);
    ON_RETUNE_COMMAND(IDC_XRR_EARLIER_RESULT);
    // The position is back at 1, but the new record becomes entry 4 after the three existing ones.
    // Stepping back does not discard the later entries.
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_RECORD), 4);
    EXPECT_EQ(RETUNE_POSITION(1), 4);
}

// A column holds at most 50 entries. Entry 1, the cell from before the first Refine, is always
// kept, so the next oldest makes room.
TEST_F(RefinePage, FiftyFirstRecordDropsTheSecondEntryOnly) {
    IMPORT();
    auto& s = X_RAY_PEAK_STORE;
    for (int k = 1; k <= 51; ++k) {
        s.CELL_PARMS[0][0][0] = static_cast<float>(k);
        ON_XRAY_RETUNE(RETUNE_RECORD);
    }
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 50);
    EXPECT_EQ(RETUNE_POSITION(1), 50);
    EXPECT_EQ(RETUNE_ENTRY_COUNT(2), 0);
    // The entries are now 1, 3, 4 and so on to 51. Stepping from position 50 to 49 therefore
    // restores the value 50.
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_BACK), 49);
    EXPECT_EQ(s.CELL_PARMS[0][0][0], 50.0f);
    // More steps than there are entries: the position stops at 1 and does not run below it.
    for (int k = 0; k < 60; ++k) ON_XRAY_RETUNE(RETUNE_BACK);
    EXPECT_EQ(s.CELL_PARMS[0][0][0], 1.0f);   // entry 1 kept
    // The value returned for a forward step is not the position: it is 1 here although entry 2 has
    // been restored. After a step back the position itself is returned.
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_FORWARD), 1);
    EXPECT_EQ(s.CELL_PARMS[0][0][0], 3.0f);   // the former entry 2 is gone
}

TEST_F(RefinePage, HistoryEdgesEmptyColumnsMissingColumnsAndNoPattern) {
    // nothing recorded: a step back goes to 1 and restores nothing, forward gives 0
    IMPORT();
    // A marker value: with nothing recorded, a step back must not overwrite the cell with an empty
    // entry.
    X_RAY_PEAK_STORE.CELL_PARMS[0][0][0] = 7.0f;
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_BACK), 1);
    EXPECT_EQ(X_RAY_PEAK_STORE.CELL_PARMS[0][0][0], 7.0f);
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_FORWARD), 0);

    // without a current pattern the page commands do nothing, not even the history step
    CURRENT_DIFF = 0;
    // Called directly, a record without a current pattern goes to the last column. It gives the
    // page commands below something to step through, so that their doing nothing is a real result.
    ON_XRAY_RETUNE(RETUNE_RECORD);
    const int position = RETUNE_POSITION(X_RAY_PEAK_STORE.NUM_PEAK_FILES);
    // Emptying the map makes any later enable call visible as a new entry, whatever its value.
    enabled_.clear();
    for (int id : {IDC_XRR_RETUNE, IDC_XRR_EARLIER_RESULT, IDC_XRR_LATER_RESULT}) ON_RETUNE_COMMAND(id);
    EXPECT_EQ(RETUNE_POSITION(X_RAY_PEAK_STORE.NUM_PEAK_FILES), position);
    EXPECT_TRUE(enabled_.empty());

    // a column beyond the history's fifteen: nothing is recorded
    int zero = 0;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    // Fifteen patterns and the column without a pattern make sixteen, one more than the history
    // was set up for.
    NUM_DIFF_FILES = 15;
    MANAGE_PEAK_INFO(PEAKS_CREATE);   // sixteen columns
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_RECORD), 0);
    ON_XRAY_RETUNE(RETUNE_SET_UP);   // grows to sixteen and never shrinks again
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_RECORD), 1);
    NUM_DIFF_FILES = 0;
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    ON_XRAY_RETUNE(RETUNE_SET_UP);
    // The history still has sixteen columns after the store has shrunk to one, so column 16 can be
    // asked about; setting up again has emptied it.
    EXPECT_EQ(RETUNE_ENTRY_COUNT(16), 0);
    EXPECT_EQ(RETUNE_POSITION(16), 0);
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_FREE), 0);
    // After the release a record is refused, not written into storage that is gone.
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_RECORD), 0);
}

// Refine changes only the cell; the pattern's reflections move when "Retune Cell" is pressed, and
// again with each history step that restores a cell.
TEST_F(RefinePage, RetuneMovesReflectionsToTheRefinedCellAndEnablesOnlyEarlier) {
    IMPORT();
    SILICON_PEAKS({{1, 1, 1}, {2, 2, 0}, {3, 1, 1}}, {0.0f, 0.0f, 0.0f});
    const float before = DIFF_FILE_ARRAYS.TTHETA[0][0][0];
    ON_REFINE(1);
    ON_RETUNE_COMMAND(IDC_XRR_RETUNE);
    const float after = DIFF_FILE_ARRAYS.TTHETA[0][0][0];
    EXPECT_NE(before, after);
    // Both results of the Refine are used: the new edge gives the calculated position and the zero
    // shift is taken off it.
    EXPECT_NEAR(after, CUBIC_TWO_THETA(CELL(1)[0][0], 1, 1, 1) - X_RAY_PEAK_STORE.MACH_ERR[0], 2e-3f);
    EXPECT_TRUE(enabled_[IDC_XRR_EARLIER_RESULT]);
    EXPECT_FALSE(enabled_[IDC_XRR_LATER_RESULT]);
    ON_RETUNE_COMMAND(IDC_XRR_EARLIER_RESULT);   // back to the file's cell
    // The single entry is the cell read from the file. Its zero shift was 0, so the reflections
    // return to exactly the positions they had at the start.
    EXPECT_EQ(CELL(1)[0][0], 5.43f);
    EXPECT_FALSE(enabled_[IDC_XRR_EARLIER_RESULT]);
    EXPECT_TRUE(enabled_[IDC_XRR_LATER_RESULT]);
    EXPECT_EQ(DIFF_FILE_ARRAYS.TTHETA[0][0][0], before);
    ON_RETUNE_COMMAND(IDC_XRR_LATER_RESULT);      // only one entry: nothing further
    EXPECT_FALSE(enabled_[IDC_XRR_LATER_RESULT]);
}

// ---- Another primary spectrum ---------------------------------------------------------------

// After a least-squares Refine and a Retune, another primary spectrum finds nothing of it:
// no peaks, the pattern's own cell on the page, no history, no files, the reflections back
// at the pattern's cell without the refined zero shift, no fit waiting.
TEST_F(RefinePage, AnotherPrimarySpectrumStartsTheXrayWorkAfresh) {
    IMPORT();
    // The position is read before any Refine, as the value to which the reflections must return.
    const float file_two_theta = DIFF_FILE_ARRAYS.TTHETA[0][0][0];
    SILICON_PEAKS({{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {4, 0, 0}, {3, 3, 1}, {4, 2, 2}},
                  {0.004f, -0.003f, 0.002f, -0.004f, 0.003f, -0.002f});
    ASSERT_EQ(ON_REFINE(1).STATUS, REFINE_STATUS::REFINED);
    ON_RETUNE_COMMAND(IDC_XRR_RETUNE);
    ASSERT_NE(DIFF_FILE_ARRAYS.TTHETA[0][0][0], file_two_theta);
    ASSERT_FALSE(REFINE_IN_PATH.empty());
    ASSERT_FALSE(REFINE_OUT_PATH.empty());
    ASSERT_NE(texts_[IDC_XRR_CELL_A].find('('), std::string::npos);
    // Data for the fit call below; the name and type of the spectrum stay as set by the fixture.
    SPECDATA.X = {{28.0f, 28.5f}};
    SPECDATA.Y = {{1.0f, 2.0f}};
    SPECDATA.NUMDATA = {2};
    MAIN_RGN_WINDOW.XMIN = 27.0f;
    MAIN_RGN_WINDOW.XMAX = 29.0f;
    FIT_PEAK_IN_VIEW();   // whatever it gives, the answer below drops it
    // The list must be refilled during the reset, because the peaks it shows no longer exist.
    const int refills = list_refills_;

    START_XRAY_WORK_AFRESH();
    const auto& s = X_RAY_PEAK_STORE;
    EXPECT_TRUE(s.MADE);
    EXPECT_EQ(s.NUM_PEAKS, 0);
    EXPECT_EQ(CELL(1)[0][0], 5.43f);
    EXPECT_EQ(CELL(1)[1][0], 0.0f);
    EXPECT_EQ(s.MACH_ERR[0], 0.0f);
    EXPECT_EQ(SHOWN_CELL(), (std::array<std::string, 6>{"[5.430000]", "[5.43000]", "[5.43000]", "[90]", "[90]", "[90]"}));
    EXPECT_EQ(RETUNE_ENTRY_COUNT(1), 0);
    for (int control : {IDC_XRR_RETUNE, IDC_XRR_EARLIER_RESULT, IDC_XRR_LATER_RESULT, IDC_XRR_REFINE})
        EXPECT_FALSE(enabled_[control]) << control;
    EXPECT_TRUE(REFINE_IN_PATH.empty());
    EXPECT_TRUE(REFINE_OUT_PATH.empty());
    // An exact comparison: the reflections are calculated again from the pattern's own cell with
    // no zero shift left over.
    EXPECT_EQ(DIFF_FILE_ARRAYS.TTHETA[0][0][0], file_two_theta);
    EXPECT_FALSE(PENDING_FIT_ON());
    EXPECT_GT(list_refills_, refills);

    // Without the X-Ray page only the files are forgotten.
    MANAGE_PEAK_INFO(PEAKS_FREE);
    REFINE_IN_PATH = REFINE_OUT_PATH = "x";
    START_XRAY_WORK_AFRESH();
    EXPECT_FALSE(X_RAY_PEAK_STORE.MADE);
    EXPECT_TRUE(REFINE_IN_PATH.empty());
    EXPECT_TRUE(REFINE_OUT_PATH.empty());
}

// ---- Pending fit -------------------------------------------------------------------------

TEST_F(RefinePage, FitInViewBecomesThePendingFitUntilAnswered) {
    PREFERENCES.PEAK_ACCEPT_ASK = false;
    std::vector<float> x, y;
    // 61 points from 29.4 to 30.6 in steps of 0.02: a Gaussian of height 500 at 30.01 on a flat
    // background of 12.
    for (int k = 0; k < 61; ++k) {
        const float xv = 29.4f + 0.02f * static_cast<float>(k);
        const float u = (xv - 30.01f) / 0.07f;
        x.push_back(xv);
        y.push_back(12.0f + 500.0f * std::exp(-u * u));
    }
    SPECDATA.X = {x};
    SPECDATA.Y = {y};
    SPECDATA.NUMDATA = {61};
    PEAK_RECORD out{};
    // A pending fit is global and the fixture does not clear it, so one left by another test is
    // answered first.
    DEAL_WITH_FIT_PEAK(4, out);
    MAIN_RGN_WINDOW.XMIN = 29.9f;   // nine points in view: no fit
    MAIN_RGN_WINDOW.XMAX = 30.07f;
    EXPECT_FALSE(FIT_PEAK_IN_VIEW());
    EXPECT_FALSE(PENDING_FIT_ON());
    // The wider window holds about thirty points, with enough flat background on both sides of the
    // peak to separate the two.
    MAIN_RGN_WINDOW.XMIN = 29.7f;
    MAIN_RGN_WINDOW.XMAX = 30.3f;
    ASSERT_TRUE(FIT_PEAK_IN_VIEW());
    EXPECT_TRUE(PENDING_FIT_ON());
    // Mode 2 copies the fit without ending it. Entry 0 is the height above the background, so 500
    // and not 512 is expected, and entry 2 is the position.
    DEAL_WITH_FIT_PEAK(2, out);
    EXPECT_NEAR(out[2], 30.01f, 1e-3f);
    EXPECT_NEAR(out[0], 500.0f, 1.0f);
    DEAL_WITH_FIT_PEAK(4, out);
    EXPECT_FALSE(PENDING_FIT_ON());
    PEAK_RECORD again{};
    DEAL_WITH_FIT_PEAK(2, again);   // the last values stay after the answer
    EXPECT_EQ(again, out);
}

}  // namespace
