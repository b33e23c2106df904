#include "xray-peaks/XrayPeakDataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/Veldrimaxglobals.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

namespace {

const X_RAY_PEAK_STORE_RECORD& S() { return X_RAY_PEAK_STORE; }

// Angle data at Cu K-alpha, no patterns, a fresh peak store.
class PeakStore : public ::testing::Test {
  protected:
    void SetUp() override {
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        PREFERENCES.WAVELENGTH2 = 1.544390f;
        HKL_TOL = 1.0f;
        SPECDATA = SPECDATA_RECORD{};
        SPECDATA.DTYPE = {DTYPE_XRAY_ANGLE};
        SPECDATA.WAVE_INFO = {0.0f};
        NUM_SPECTRA = PRIMARY_SPEC = 1;
        int zero = 0;
        bool ok = false;
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_CREATE);
    }
};

void ADD(float x, float intensity = 100.0f) {
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {intensity, 0.1f, x, 5.0f});
}

// One pattern whose reflections lie at the given first-wavelength positions.
void ONE_PATTERN(const std::vector<float>& positions, const std::vector<float>& intensities,
                 const char* sym = "Cubic") {
    int r = std::max(static_cast<int>(positions.size()), 2);
    bool ok = false;
    NUM_DIFF_FILES = 0;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(1, r, DIFF_MAKE_ANEW, ok);
    auto& d = DIFF_FILE_ARRAYS;
    d.NUMDATA[0] = static_cast<int>(positions.size());
    d.SYM_NAME[0] = sym;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        d.TTHETA[0][j] = {positions[j], positions[j] + 0.1f};
        d.INTENS[0][j] = intensities[j];
        d.HKL[0][j] = {static_cast<int>(j) + 1, 0, 0};
    }
    NUM_DIFF_FILES = 1;
    MANAGE_PEAK_INFO(PEAKS_CREATE);
}

std::vector<int> ROW(int peak) { return S().UNASS_DIFF[SLOT(peak)]; }

TEST_F(PeakStore, MadeEmptyWithOnlyTheNoPatternColumn) {
    EXPECT_EQ(S().NUM_PEAK_FILES, 1);
    EXPECT_EQ(S().MAX_PEAKS, 500);
    EXPECT_EQ(S().NUM_PEAKS, 0);
    EXPECT_EQ(S().UNASS_DIFF.size(), 500u);
    EXPECT_EQ(ROW(500), std::vector<int>{1});
    EXPECT_EQ(S().TTH_ERR[0][0], -9999.0f);
    MANAGE_PEAK_INFO(PEAKS_FREE);
    ADD(10.0f);   // nothing without a store
    EXPECT_EQ(S().NUM_PEAKS, 0);
    EXPECT_FALSE(S().MADE);
}

TEST_F(PeakStore, The501stPeakGrowsTheRowsBy100KeepingEveryPeak) {
    for (int k = 1; k <= 501; ++k) ADD(static_cast<float>(k) * 0.1f, static_cast<float>(k));
    EXPECT_EQ(S().MAX_PEAKS, 600);
    EXPECT_EQ(S().NUM_PEAKS, 501);
    EXPECT_EQ(S().PEAK_INTS[499], 500.0f);
    EXPECT_EQ(S().PEAK_BG[499], 5.0f);
    EXPECT_EQ(S().PEAK_LOCS[500], 501.0f * 0.1f);
    EXPECT_EQ(ROW(600), std::vector<int>{1});
    EXPECT_NEAR(S().D_SPACE[499], 1.540562f / (2.0f * std::sin(25.0f * 0.017453292f)), 1e-5f);
}

TEST_F(PeakStore, DeletingMovesRowsUpAndBeyondTheCountOnlyCounts) {
    for (float x : {10.0f, 20.0f, 30.0f}) ADD(x);
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, 1);
    EXPECT_EQ(S().NUM_PEAKS, 2);
    EXPECT_EQ(S().PEAK_LOCS[0], 20.0f);
    EXPECT_EQ(S().PEAK_LOCS[1], 30.0f);
    EXPECT_EQ(S().PEAK_LOCS[2], 30.0f);   // the old last row keeps its values
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, 2);
    EXPECT_EQ(S().NUM_PEAKS, 1);
    // deleting 1..N in turn empties an N-peak store, as the automatic search relies on
    for (float x : {40.0f, 50.0f, 60.0f, 70.0f}) ADD(x);
    for (int i = 1; i <= 5; ++i) MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, i);
    EXPECT_EQ(S().NUM_PEAKS, 0);
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, 1);
    EXPECT_EQ(S().NUM_PEAKS, 0);
}

TEST_F(PeakStore, APeakAddedIntoAFreedRowStartsClean) {
    ONE_PATTERN({20.0f}, {10.0f});
    ADD(20.2f);
    ADD(50.0f);
    auto& s = X_RAY_PEAK_STORE;
    s.HKL[0][1] = {7, 7, 7};
    s.HOLD_HKL[0][1] = HKL_HELD;
    s.UNASS_DIFF[1] = {1, 2};
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, 2);
    ADD(60.0f);   // no current pattern: nothing is assigned
    EXPECT_EQ(S().HKL[0][1], (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(IS_HELD(S().HOLD_HKL[0][1]));
    EXPECT_EQ(ROW(2), (std::vector<int>{0, 2}));
    // with a current pattern the new peak is judged and assigned in it
    CURRENT_DIFF = 1;
    ADD(20.5f);
    EXPECT_EQ(S().HKL[0][2], (std::array<int, 3>{1, 0, 0}));
    ADD(80.0f);
    EXPECT_EQ(ROW(4), (std::vector<int>{1, 2}));
}

TEST_F(PeakStore, RemakingWithPatternsLoadedSeedsEachColumnFromItsPattern) {
    ONE_PATTERN({20.0f}, {10.0f}, "Hexagonal");
    DIFF_FILE_ARRAYS.CELL_PARAMS[0][0] = {4.9f, 4.9f, 5.4f, 90.0f, 90.0f, 120.0f};
    X_RAY_PEAK_STORE.MACH_ERR[0] = 0.3f;
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    EXPECT_EQ(S().NUM_PEAK_FILES, 2);
    EXPECT_EQ(S().CELL_PARMS[0][0][5], 120.0f);
    EXPECT_EQ(S().SYM_NAME[0], "Hexagonal");
    EXPECT_EQ(S().MACH_ERR[0], 0.0f);
    EXPECT_EQ(S().SYM_NAME[1], "");
}

// ---- Pattern columns -------------------------------------------------------------------------

// A store with n patterns whose columns carry their number as zero shift; row 1 as given.
void COLUMNS(int n, const std::vector<int>& row) {
    NUM_DIFF_FILES = n;
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    auto& s = X_RAY_PEAK_STORE;
    for (int c = 1; c <= s.NUM_PEAK_FILES; ++c) s.MACH_ERR[SLOT(c)] = static_cast<float>(c);
    s.UNASS_DIFF[0] = row;
}

std::vector<float> SHIFTS() { return S().MACH_ERR; }

TEST_F(PeakStore, PatternColumnsFollowAddExchangeAndRemove) {
    // three patterns plus two: the no-pattern column moves last, its entry renumbered
    COLUMNS(3, {2, 4, 0, 0});
    NUM_DIFF_FILES = 5;
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERNS_ADDED);
    EXPECT_EQ(SHIFTS(), (std::vector<float>{1, 2, 3, 0, 0, 4}));
    EXPECT_EQ(ROW(1), (std::vector<int>{2, 6, 0, 0, 0, 0}));
    EXPECT_EQ(S().TTH_ERR[3][0], -9999.0f);
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERNS_ADDED);   // again: nothing
    EXPECT_EQ(S().NUM_PEAK_FILES, 6);
    // exchange 2 and 5 of six
    COLUMNS(6, {5, 7, 2, 0, 0, 0, 0});
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERNS_EXCHANGED, 2, 5);
    EXPECT_EQ(SHIFTS(), (std::vector<float>{1, 5, 3, 4, 2, 6, 7}));
    EXPECT_EQ(ROW(1), (std::vector<int>{2, 7, 5, 0, 0, 0, 0}));
    // remove pattern 1 of four; the worked example removes 2 of three
    COLUMNS(4, {1, 4, 3, 5, 0});
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERN_REMOVED, 1);
    EXPECT_EQ(SHIFTS(), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(ROW(1), (std::vector<int>{3, 2, 4, 0}));
    COLUMNS(3, {3, 2, 4, 0});
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERN_REMOVED, 2);
    EXPECT_EQ(ROW(1), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(ROW(500), (std::vector<int>{0, 0, 3}));   // rows past the peaks change alike
}

// ---- d-spacing -----------------------------------------------------------------------------

TEST_F(PeakStore, DSpacingByTheDataTypeOfThePrimarySpectrum) {
    const struct { int dtype; float wave1, angle, x, before, d; } cases[] = {
        {DTYPE_XRAY_ANGLE, 1.540562f, 0.0f, 30.0f, 7.0f, 2.9761f},
        {DTYPE_XRAY_ANGLE, 1.540562f, 0.0f, 0.0f, 7.0f, 1.540562e6f},
        {DTYPE_XRAY_ANGLE, 0.0f, 0.0f, 30.0f, 7.0f, 0.0f},
        {DTYPE_XRAY_ANGLE, -1.0f, 0.0f, 30.0f, 7.0f, 7.0f},
        {DTYPE_XRAY_ENERGY, 1.540562f, 10.0f, 20.0f, 7.0f, 3.5564f},
        {DTYPE_XRAY_ENERGY, 1.540562f, 0.0f, 20.0f, 7.0f, 12.39842e6f},
        {DTYPE_XRAY_ENERGY, 1.540562f, -10.0f, 20.0f, 7.0f, 7.0f},
        {DTYPE_RAMAN, 1.540562f, 0.0f, 30.0f, 7.0f, 2.9761f},
    };
    for (const auto& c : cases) {
        SPECDATA.DTYPE = {c.dtype};
        SPECDATA.WAVE_INFO = {c.angle};
        PREFERENCES.WAVELENGTH1 = c.wave1;
        MANAGE_PEAK_INFO(PEAKS_CREATE);
        ADD(c.x);
        X_RAY_PEAK_STORE.D_SPACE[0] = c.before;
        GET_D_SPACE(1);
        EXPECT_NEAR(S().D_SPACE[0], c.d, std::fabs(c.d) * 1e-4f) << c.dtype << " " << c.x;
        GET_D_SPACE(2);   // no such peak: nothing
    }
}

// ---- hkl assignment ----------------------------------------------------------------------------

TEST_F(PeakStore, AssignmentPrefersStrongerReflectionsWithinTheBand) {
    // distances from a peak at 30.0, in reflection order
    const struct { std::vector<float> dist, intens; std::array<int, 3> hkl; } cases[] = {
        {{0.300f, 0.295f, 0.250f}, {40, 100, 10}, {3, 0, 0}},   // nearer by more than 0.01
        {{0.300f, 0.295f}, {100, 40}, {1, 0, 0}},               // nearer by only 0.005
        {{0.400f, 0.400f}, {10, 20}, {2, 0, 0}},                // same distance: stronger
        {{0.400f, 0.400f}, {20, 20}, {1, 0, 0}},                // and equal: the first
        {{0.500f, 0.200f}, {100, 1}, {2, 0, 0}},                // much weaker but clearly nearer
        {{1.000f}, {100}, {0, 0, 0}},                           // exactly the tolerance away
        {{0.999f}, {100}, {1, 0, 0}},
        {{3.0f, 2.0f}, {100, 100}, {0, 0, 0}},                  // nearest beyond the tolerance
        {{}, {}, {0, 0, 0}},                                    // no reflections
    };
    for (const auto& c : cases) {
        std::vector<float> pos;
        for (float d : c.dist) pos.push_back(30.0f + d);
        ONE_PATTERN(pos, c.intens);
        ADD(30.0f);
        ASSIGN_HKL_TO_PEAK(1, 1);
        EXPECT_EQ(S().HKL[0][0], c.hkl) << c.dist.size();
        const bool excluded = ROW(1)[0] == 1 || ROW(1)[1] == 1;
        EXPECT_EQ(excluded, c.hkl == (std::array<int, 3>{0, 0, 0})) << c.dist.size();
    }
}

TEST_F(PeakStore, ABlendOfReflectionsWithinThePeaksWidthIsLeftUnindexed) {
    // a Gaussian peak at 30.0 of width 0.1 (0.167 full width at half height); reflections
    // as K-alpha-1 position, K-alpha-2 position, intensity
    struct REFLECTION { float ka1, ka2, intens; };
    const struct { const char* what; std::vector<REFLECTION> refl; int doublet; float width; std::array<int, 3> hkl; } cases[] = {
        {"two of comparable strength", {{30.01f, 30.11f, 100}, {29.95f, 30.05f, 80}}, DOUBLET_KALPHA, 0.1f, {0, 0, 0}},
        {"the nearer one the weaker", {{30.01f, 30.11f, 20}, {29.94f, 30.04f, 100}}, DOUBLET_KALPHA, 0.1f, {0, 0, 0}},
        {"another's K-alpha-2 line", {{30.01f, 30.11f, 100}, {29.50f, 30.02f, 100}}, DOUBLET_KALPHA, 0.1f, {0, 0, 0}},
        {"a weak neighbour", {{30.01f, 30.11f, 100}, {29.95f, 30.05f, 10}}, DOUBLET_KALPHA, 0.1f, {1, 0, 0}},
        {"a neighbour beyond the width", {{30.01f, 30.11f, 100}, {29.75f, 29.85f, 100}}, DOUBLET_KALPHA, 0.1f, {1, 0, 0}},
        {"a reflection at the same place", {{30.01f, 30.11f, 100}, {30.012f, 30.112f, 100}}, DOUBLET_KALPHA, 0.1f, {1, 0, 0}},
        {"a weak K-alpha-2 line", {{30.01f, 30.11f, 100}, {29.50f, 30.02f, 30}}, DOUBLET_KALPHA, 0.1f, {1, 0, 0}},
        {"K-alpha-2 lines in singlet mode", {{30.01f, 30.11f, 100}, {29.50f, 30.02f, 100}}, DOUBLET_SINGLET, 0.1f, {1, 0, 0}},
        {"a peak without a width", {{30.01f, 30.11f, 100}, {29.95f, 30.05f, 80}}, DOUBLET_KALPHA, 0.0f, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<float> pos, intens;
        for (const auto& r : c.refl) pos.push_back(r.ka1), intens.push_back(r.intens);
        ONE_PATTERN(pos, intens);
        for (std::size_t j = 0; j < c.refl.size(); ++j) DIFF_FILE_ARRAYS.TTHETA[0][j][1] = c.refl[j].ka2;
        PREFERENCES.DOUBLET_MODE = c.doublet;
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {1000.0f, c.width, 30.0f, 50.0f});
        ASSIGN_HKL_TO_PEAK(1, 1);
        EXPECT_EQ(S().HKL[0][0], c.hkl) << c.what;
        // a blend is not an unassignable peak: the user may still give it an hkl by hand
        const std::vector<int> row = ROW(1);
        EXPECT_EQ(std::count(row.begin(), row.end(), 1), 0) << c.what;
    }
}

TEST_F(PeakStore, ExclusionIsKeptOnceAndOnlyByInitialJudgement) {
    ONE_PATTERN({20.0f}, {10.0f});
    ADD(25.0f);
    INI_SORT_ASSOCIATION(1, 1);
    INI_SORT_ASSOCIATION(1, 1);
    EXPECT_EQ(ROW(1), (std::vector<int>{1, 2}));
    HKL_TOL = 10.0f;   // raised: hkl is given, the exclusion stays
    ASSIGN_HKL_TO_PEAK(1, 1);
    EXPECT_EQ(S().HKL[0][0], (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(ROW(1), (std::vector<int>{1, 2}));
    INI_SORT_ASSOCIATION(1, 1);
    EXPECT_EQ(ROW(1), (std::vector<int>{0, 2}));
    // held peaks keep their hkl through a re-assignment
    HKL_TOL = 1.0f;
    CURRENT_DIFF = 1;
    X_RAY_PEAK_STORE.HKL[0][0] = {4, 4, 4};
    X_RAY_PEAK_STORE.HOLD_HKL[0][0] = HKL_HELD;
    int refills = 0;
    XRAY_PAGE.UPDATE_PEAK_LIST = [&] { ++refills; };
    REASSIGN_CURRENT_HKL();
    EXPECT_EQ(S().HKL[0][0], (std::array<int, 3>{4, 4, 4}));
    EXPECT_EQ(refills, 1);
    X_RAY_PEAK_STORE.HOLD_HKL[0][0] = 0;
    REASSIGN_CURRENT_HKL();
    EXPECT_EQ(S().HKL[0][0], (std::array<int, 3>{0, 0, 0}));
}

// ---- Refine readiness ------------------------------------------------------------------------

TEST_F(PeakStore, RefineNeedsEnoughIndexedPeaksOfANamedSystem) {
    bool enabled = true;
    XRAY_PAGE.ENABLE_REFINE_BUTTON = [&](bool e) { enabled = e; };
    ONE_PATTERN({20.0f, 30.0f}, {10.0f, 10.0f});
    EXPECT_EQ(CHECK_FOR_REFINE(1), 0);   // no peaks
    CURRENT_DIFF = 1;
    ADD(20.1f);
    EXPECT_EQ(CHECK_FOR_REFINE(1), 1);   // cubic: one indexed peak solves directly
    ADD(30.1f);
    EXPECT_EQ(CHECK_FOR_REFINE(1), 2);
    EXPECT_EQ(CHECK_FOR_REFINE(2), 0);   // the no-pattern column never refines
    PREPARE_REFINE_BUTTON();
    EXPECT_TRUE(enabled);
    X_RAY_PEAK_STORE.SYM_NAME[0] = "";
    EXPECT_EQ(CHECK_FOR_REFINE(1), 0);
    PREPARE_REFINE_BUTTON();
    EXPECT_FALSE(enabled);
    CURRENT_DIFF = 0;
    X_RAY_PEAK_STORE.SYM_NAME[0] = "Cubic";
    PREPARE_REFINE_BUTTON();   // no current pattern: the no-pattern column
    EXPECT_FALSE(enabled);
}

// ---- The peak list: cell texts and the order of the store ---------------------------------

std::vector<float> POSITIONS() {
    return std::vector<float>(S().PEAK_LOCS.begin(), S().PEAK_LOCS.begin() + S().NUM_PEAKS);
}
std::vector<float> INTENSITIES() {
    return std::vector<float>(S().PEAK_INTS.begin(), S().PEAK_INTS.begin() + S().NUM_PEAKS);
}

class PeakList : public PeakStore {
  protected:
    void SetUp() override {
        PeakStore::SetUp();
        PEAK_SORT_COLUMN = 0;
        PEAK_SORT_DESCENDING = {};
    }
};

TEST_F(PeakList, HeaderClicksAlternateEachColumnOnItsOwn) {
    ADD(30.0f, 1.0f);
    ADD(10.0f, 3.0f);
    ADD(20.0f, 2.0f);
    SORT_PEAK_LISTVIEW(-99);   // before any click: ascending by position
    EXPECT_EQ(POSITIONS(), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    SORT_PEAK_LISTVIEW(0);     // first click: descending
    EXPECT_EQ(POSITIONS(), (std::vector<float>{30.0f, 20.0f, 10.0f}));
    SORT_PEAK_LISTVIEW(6);     // another column's first click: descending by intensity
    EXPECT_EQ(INTENSITIES(), (std::vector<float>{3.0f, 2.0f, 1.0f}));
    SORT_PEAK_LISTVIEW(-99);   // a re-sort keeps column and direction
    EXPECT_EQ(INTENSITIES(), (std::vector<float>{3.0f, 2.0f, 1.0f}));
    SORT_PEAK_LISTVIEW(0);     // back on position: its own second click, ascending
    EXPECT_EQ(POSITIONS(), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(PEAK_SORT_COLUMN, 0);
}

TEST_F(PeakList, OnePeakLeavesTheSortStateAlone) {
    ADD(10.0f);
    SORT_PEAK_LISTVIEW(3);
    EXPECT_EQ(PEAK_SORT_COLUMN, 0);
    EXPECT_FALSE(PEAK_SORT_DESCENDING[3]);
    MANAGE_PEAK_INFO(PEAKS_FREE);
    SORT_PEAK_LISTVIEW(3);     // no store: nothing either
    EXPECT_FALSE(PEAK_SORT_DESCENDING[3]);
}

TEST_F(PeakList, EqualKeysFollowTheSelectionSortsPicks) {
    // all at one position: ascending passes pick the lowest of equal rows, then exchange
    ADD(10.0f, 1.0f);
    ADD(10.0f, 2.0f);
    ADD(10.0f, 3.0f);
    SORT_PEAK_LISTVIEW(-99);
    EXPECT_EQ(INTENSITIES(), (std::vector<float>{3.0f, 1.0f, 2.0f}));
}

TEST_F(PeakList, AssignedPeaksComeFirstAndWholeRowsMove) {
    ONE_PATTERN({10.0f, 40.0f}, {50.0f, 50.0f});
    CURRENT_DIFF = 1;
    ADD(20.0f);   // no reflection within 1: not assigned
    ADD(40.2f);   // reflection 2: (2, 0, 0)
    ADD(10.1f);   // (1, 0, 0)
    X_RAY_PEAK_STORE.HOLD_HKL[0][1] = HKL_HELD;   // held with the peak at 40.2
    SORT_PEAK_LISTVIEW(-99);
    EXPECT_EQ(POSITIONS(), (std::vector<float>{10.1f, 40.2f, 20.0f}));
    SORT_PEAK_LISTVIEW(0);   // descending: still the assigned ones first
    EXPECT_EQ(POSITIONS(), (std::vector<float>{40.2f, 10.1f, 20.0f}));
    EXPECT_EQ(S().HKL[0][0], (std::array<int, 3>{2, 0, 0}));
    EXPECT_EQ(S().HKL[0][1], (std::array<int, 3>{1, 0, 0}));
    EXPECT_TRUE(IS_HELD(S().HOLD_HKL[0][0]));
    EXPECT_FALSE(IS_HELD(S().HOLD_HKL[0][1]));
    EXPECT_FALSE(IS_PEAK_ASSIGNED(3, 1));
    CURRENT_DIFF = 0;   // no current pattern: the no-pattern column, where nothing is assigned
    SORT_PEAK_LISTVIEW(-99);
    EXPECT_EQ(POSITIONS(), (std::vector<float>{40.2f, 20.0f, 10.1f}));
}

TEST_F(PeakList, ComparisonIsStrictAndKnowsItsColumns) {
    ADD(10.0f, 5.0f);
    ADD(10.0f, 7.0f);
    EXPECT_FALSE(XRAY_COL_COMP(1, 2, 0));   // equal keys
    EXPECT_TRUE(XRAY_COL_COMP(1, 2, 6));
    EXPECT_FALSE(XRAY_COL_COMP(2, 1, 6));
    EXPECT_FALSE(XRAY_COL_COMP(1, 2, 8));
    X_RAY_PEAK_STORE.PEAK_WID[0] = std::nanf("");
    EXPECT_FALSE(XRAY_COL_COMP(1, 2, 5));
    EXPECT_FALSE(XRAY_COL_COMP(2, 1, 5));
    X_RAY_PEAK_STORE.PEAK_WID[0] = -0.3f;   // signed widths compare as stored
    X_RAY_PEAK_STORE.PEAK_WID[1] = 0.2f;
    EXPECT_TRUE(XRAY_COL_COMP(1, 2, 5));
}

TEST_F(PeakList, RowTextsShowAssignmentHoldsAndEmptyCells) {
    ONE_PATTERN({28.4f, 40.0f}, {50.0f, 50.0f});
    CURRENT_DIFF = 1;
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {1520.5f, -0.05f, 28.44123f, 5.0f});
    ADD(60.0f);
    auto& s = X_RAY_PEAK_STORE;
    s.HOLD_HKL[0][0] = HKL_HELD;
    s.TTH_ERR[0][0] = 0.0125f;
    s.TTH_ERR[0][1] = 0.5f;                // not assigned: never shown
    auto row = PEAK_LIST_ROW(1);
    EXPECT_EQ(row, (std::array<std::string, 8>{"<28.4412>", "1*", "0*", "0*", "0.0125", "0.1000", "1520.500",
                                              row[7]}));
    EXPECT_FALSE(row[7].empty());         // d-spacing of 28.44 degrees at Cu K-alpha-1
    EXPECT_EQ(row[7].substr(0, 5), "3.135");
    s.TTH_ERR[0][0] = NO_TTH_ERR;
    s.D_SPACE[0] = 0.0f;
    s.HOLD_HKL[0][0] = 0;
    row = PEAK_LIST_ROW(1);
    EXPECT_EQ(row[1], "1");
    EXPECT_EQ(row[4], "");
    EXPECT_EQ(row[7], "");
    row = PEAK_LIST_ROW(2);
    EXPECT_EQ(row[0], "60.0000");
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(row[static_cast<std::size_t>(k)], "") << k;
    s.HKL[0][0] = {0, 0, 0};               // assigned without hkl: brackets, no hkl cells
    row = PEAK_LIST_ROW(1);
    EXPECT_EQ(row[0], "<28.4412>");
    EXPECT_EQ(row[1], "");
    EXPECT_EQ(PEAK_LIST_ROW(3)[0], "");    // beyond the peaks
}

}  // namespace
