#include "xray-peaks/XrayPeakEdDialogRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "shell/Veldrimaxglobals.h"
#include "xray/XrayDataAndFileManager.h"

namespace {

// An angle-data primary spectrum at the Cu wavelength, no patterns, an empty peak store.
class PeakEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        SPECDATA = SPECDATA_RECORD{};
        SPECDATA.DTYPE = {DTYPE_XRAY_ANGLE};
        SPECDATA.WAVE_INFO = {0.0f};
        NUM_SPECTRA = PRIMARY_SPEC = 1;
        HKL_TOL = 1.0f;
        int zero = 0;
        bool ok = false;
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_CREATE);
    }
    static void ADD(float x, float width = 0.1f) {
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, width, x, 5.0f});
    }
    static const X_RAY_PEAK_STORE_RECORD& S() { return X_RAY_PEAK_STORE; }
    static int COL() { return S().NUM_PEAK_FILES; }
    static bool EXCLUDED(int peak, int column) {
        const auto& ex = S().UNASS_DIFF[SLOT(peak)];
        return std::count(ex.begin(), ex.end(), column) == 1;
    }
};

TEST_F(PeakEditor, DSpacingOfAPositionForAngleAndEnergyData) {
    float d = -1.0f;
    ASSERT_TRUE(GET_DSPACE(30.0f, d));
    EXPECT_NEAR(d, 2.97614f, 2e-5f);
    ASSERT_TRUE(GET_DSPACE(0.0f, d));   // the denominator's floor
    EXPECT_FLOAT_EQ(d, 1.540562e6f);
    PREFERENCES.WAVELENGTH1 = 0.0f;     // no wavelength: no value
    d = 7.0f;
    EXPECT_FALSE(GET_DSPACE(30.0f, d));
    EXPECT_EQ(d, 7.0f);
    PREFERENCES.WAVELENGTH1 = 1.540562f;
    SPECDATA.WAVE_INFO = {9.0f};        // angle data never use the spectrum's own value
    ASSERT_TRUE(GET_DSPACE(30.0f, d));
    EXPECT_NEAR(d, 2.97614f, 2e-5f);

    SPECDATA.DTYPE = {DTYPE_XRAY_ENERGY};
    SPECDATA.WAVE_INFO = {10.0f};
    ASSERT_TRUE(GET_DSPACE(20.0f, d));
    EXPECT_NEAR(d, 3.55640f, 2e-5f);
    SPECDATA.WAVE_INFO = {0.0f};
    ASSERT_TRUE(GET_DSPACE(20.0f, d));
    EXPECT_FLOAT_EQ(d, 12.39842e6f);
    SPECDATA.WAVE_INFO = {-1.0f};
    d = 7.0f;
    EXPECT_FALSE(GET_DSPACE(20.0f, d));
    EXPECT_EQ(d, 7.0f);

    SPECDATA = SPECDATA_RECORD{};       // no spectrum loaded
    EXPECT_FALSE(GET_DSPACE(20.0f, d));
    EXPECT_EQ(d, 7.0f);
}

TEST_F(PeakEditor, AcceptedFitReplacesOnlyTheNearestPeakWithinATenthElseIsAdded) {
    // into an empty store: appended as peak 1
    int stored = -1;
    EXPECT_FALSE(STORE_ACCEPTED_PEAK({50.0f, 0.05f, 40.0f, 2.0f}, &stored));
    ASSERT_EQ(S().NUM_PEAKS, 1);
    EXPECT_EQ(S().PEAK_LOCS[0], 40.0f);
    EXPECT_EQ(stored, 1);

    // two reflections close together (110 at 19.95, 101 at 20.05) stay two peaks
    ADD(19.95f);
    ADD(20.05f);
    const int c = COL();
    X_RAY_PEAK_STORE.HKL[SLOT(c)][1] = {1, 1, 0};
    X_RAY_PEAK_STORE.HKL[SLOT(c)][2] = {1, 0, 1};
    X_RAY_PEAK_STORE.HOLD_HKL[SLOT(c)][2] = HKL_HELD;
    X_RAY_PEAK_STORE.TTH_ERR[SLOT(c)][2] = 0.01f;
    X_RAY_PEAK_STORE.HOLD_HKL[SLOT(c)][1] = HKL_HELD;
    X_RAY_PEAK_STORE.TTH_ERR[SLOT(c)][1] = 0.02f;
    // a fit at 20.03 is nearer to 20.05: only that one takes it
    EXPECT_TRUE(STORE_ACCEPTED_PEAK({70.0f, 0.04f, 20.03f, 3.0f}, &stored));
    EXPECT_EQ(stored, 3);
    ASSERT_EQ(S().NUM_PEAKS, 3);
    EXPECT_EQ(S().PEAK_LOCS[2], 20.03f);
    EXPECT_EQ(S().PEAK_INTS[2], 70.0f);
    EXPECT_EQ(S().PEAK_WID[2], 0.04f);
    EXPECT_EQ(S().PEAK_BG[2], 3.0f);
    EXPECT_NEAR(S().D_SPACE[2], 1.540562f / (2.0f * std::sin(10.015f * 0.017453292f)), 1e-4f);
    // without a current pattern: errors and holds cleared, hkl kept
    EXPECT_EQ(S().TTH_ERR[SLOT(c)][2], NO_TTH_ERR);
    EXPECT_EQ(S().HOLD_HKL[SLOT(c)][2], 0);
    EXPECT_EQ(S().HKL[SLOT(c)][2], (std::array<int, 3>{1, 0, 1}));
    // the other reflection within 0.1 is untouched
    EXPECT_EQ(S().PEAK_LOCS[1], 19.95f);
    EXPECT_EQ(S().PEAK_INTS[1], 100.0f);
    EXPECT_EQ(S().TTH_ERR[SLOT(c)][1], 0.02f);
    EXPECT_TRUE(IS_HELD(S().HOLD_HKL[SLOT(c)][1]));
    EXPECT_EQ(S().HKL[SLOT(c)][1], (std::array<int, 3>{1, 1, 0}));

    // equally near to both: the first in store order
    EXPECT_TRUE(STORE_ACCEPTED_PEAK({80.0f, 0.04f, 19.99f, 3.0f}, &stored));
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(S().PEAK_LOCS[1], 19.99f);
    EXPECT_EQ(S().PEAK_LOCS[2], 20.03f);

    // 0.1 away in 32-bit arithmetic is not "within": appended
    ADD(1.0f);
    EXPECT_FALSE(STORE_ACCEPTED_PEAK({1.0f, 0.1f, 1.1f, 0.0f}, &stored));
    EXPECT_EQ(S().NUM_PEAKS, 5);
    EXPECT_EQ(stored, 5);
}

TEST_F(PeakEditor, HeldPeakIsFoundAgainAfterSortingAndDeletingOthersUntilItIsGone) {
    PEAK_SORT_COLUMN = 0;   // by position, rising
    PEAK_SORT_DESCENDING = {};
    for (float x : {30.0f, 20.0f, 40.0f}) ADD(x);
    HOLD_PEAK_FOR_EDITING(1);   // the peak at 30
    EXPECT_EQ(HELD_PEAK(), 1);
    SORT_PEAK_LISTVIEW(-99);    // by position: 20, 30, 40
    ASSERT_EQ(S().PEAK_LOCS[1], 30.0f);
    EXPECT_EQ(HELD_PEAK(), 2);
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, 1);   // another peak goes
    EXPECT_EQ(HELD_PEAK(), 1);
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, 1);   // the held one goes
    EXPECT_EQ(HELD_PEAK(), 0);
    ADD(30.0f, 0.2f);   // the same place, another peak
    EXPECT_EQ(HELD_PEAK(), 0);

    HOLD_PEAK_FOR_EDITING(9);   // outside the store: nothing held
    EXPECT_EQ(HELD_PEAK(), 0);
    HOLD_PEAK_FOR_EDITING(1);
    RELEASE_HELD_PEAK();
    EXPECT_EQ(HELD_PEAK(), 0);
    HOLD_PEAK_FOR_EDITING(1);
    MANAGE_PEAK_INFO(PEAKS_FREE);   // no store at all
    EXPECT_EQ(HELD_PEAK(), 0);
}

TEST_F(PeakEditor, ViewsOfAFitAndOfAStoredPeak) {
    const PEAK_EDITOR_VIEW fit = FITTED_PEAK_VIEW({123.4567f, -0.05f, 30.0f, 2.5f});
    EXPECT_EQ(fit.INTENSITY, "123.4567");
    EXPECT_EQ(fit.WIDTH, "0.1000000");   // 2 |w|, every decimal of its free-form text
    EXPECT_EQ(fit.LOCATION, "30.00000");
    EXPECT_EQ(fit.BACKGROUND, "2.500000");
    EXPECT_EQ(fit.DSPACING.substr(0, 7), "2.97613");   // 2.976137, every decimal

    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {123.4567f, -0.05f, 30.0f, 2.5f});
    PEAK_EDITOR_VIEW v;
    ASSERT_TRUE(STORED_PEAK_VIEW(1, v));
    EXPECT_EQ(v.INTENSITY, "123.4567");
    EXPECT_EQ(v.WIDTH, "0.1000");        // at most four decimals
    EXPECT_EQ(v.LOCATION, "30.0000");
    EXPECT_EQ(v.DSPACING, "2.9761");
    EXPECT_EQ(v.H, " ");                 // hkl 0 0 0: blank fields
    EXPECT_FALSE(v.ASSOCIATE);           // no pattern: excluded from the last column
    EXPECT_FALSE(v.HOLD);
    X_RAY_PEAK_STORE.HKL[SLOT(COL())][0] = {-1, 0, 3};
    X_RAY_PEAK_STORE.HOLD_HKL[SLOT(COL())][0] = HKL_HELD;
    ASSERT_TRUE(STORED_PEAK_VIEW(1, v));
    EXPECT_EQ(v.H + v.K + v.L, "-103");
    EXPECT_TRUE(v.HOLD);

    v.H = "unchanged";
    EXPECT_FALSE(STORED_PEAK_VIEW(2, v));
    EXPECT_FALSE(STORED_PEAK_VIEW(0, v));
    EXPECT_EQ(v.H, "unchanged");
}

TEST_F(PeakEditor, EditsSetHklHoldAndAssociation) {
    ADD(30.0f);
    const int c = COL();   // no pattern current: the last column
    auto hkl = [&] { return S().HKL[SLOT(c)][0]; };

    APPLY_PEAK_EDITS(1, {"1 2", "0", "-2", true, true});   // "1 2" reads as 1
    EXPECT_EQ(hkl(), (std::array<int, 3>{1, 0, -2}));
    EXPECT_TRUE(IS_HELD(S().HOLD_HKL[SLOT(c)][0]));
    EXPECT_FALSE(EXCLUDED(1, c));   // a nonzero hkl includes it, whatever the box

    APPLY_PEAK_EDITS(1, {"0", "0", "0", true, false});
    EXPECT_TRUE(EXCLUDED(1, c));    // all zero excludes it
    EXPECT_FALSE(IS_HELD(S().HOLD_HKL[SLOT(c)][0]));

    // k empty: hkl and hold stay
    APPLY_PEAK_EDITS(1, {"2", "", "0", true, true});
    EXPECT_EQ(hkl(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(IS_HELD(S().HOLD_HKL[SLOT(c)][0]));
    APPLY_PEAK_EDITS(1, {"1.5", "0", "0", true, true});   // not a whole number
    EXPECT_EQ(hkl(), (std::array<int, 3>{0, 0, 0}));

    // peak numbers outside the store change nothing
    APPLY_PEAK_EDITS(-1, {"3", "3", "3", true, true});
    APPLY_PEAK_EDITS(2, {"3", "3", "3", true, true});
    EXPECT_EQ(hkl(), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(PeakEditor, AssociationWithACurrentPatternUsesOneExclusionSlot) {
    // one cubic pattern with a reflection near the peak, current
    const std::string pattern =
        "Halite\nCELL PARAMETERS: 5.6402 5.6402 5.6402 90 90 90\nX-RAY WAVELENGTH: 1.540562\n"
        "2-THETA INTENSITY D-SPACING H K L\n27.37 13.00 3.2564 1 1 1\n31.70 100.00 2.8201 2 0 0\n"
        "For reference\n";
    PROGRAM_FOLDER = (std::filesystem::temp_directory_path() / "vx_peaked_core" / "").string();
    ADD(31.69f);
    ASSERT_TRUE(IMPORT_DIFF_BYTES(pattern));
    CURRENT_DIFF = 1;
    ASSIGN_HKL_TO_PEAK(1, 1);
    ASSERT_EQ(S().HKL[0][0], (std::array<int, 3>{2, 0, 0}));
    EXPECT_FALSE(EXCLUDED(1, 1));

    APPLY_PEAK_EDITS(1, {"2", "0", "0", false, false});   // unticked: excluded once
    EXPECT_TRUE(EXCLUDED(1, 1));
    APPLY_PEAK_EDITS(1, {"2", "0", "0", false, false});
    EXPECT_TRUE(EXCLUDED(1, 1));                          // still exactly one slot
    PEAK_EDITOR_VIEW v;
    ASSERT_TRUE(STORED_PEAK_VIEW(1, v));
    EXPECT_FALSE(v.ASSOCIATE);
    APPLY_PEAK_EDITS(1, {"2", "0", "0", true, false});    // ticked again: cleared
    EXPECT_FALSE(EXCLUDED(1, 1));

    // accepting a fit over the peak assigns its hkl again from the current pattern
    X_RAY_PEAK_STORE.HKL[0][0] = {9, 9, 9};
    EXPECT_TRUE(STORE_ACCEPTED_PEAK({80.0f, 0.05f, 31.70f, 1.0f}));
    EXPECT_EQ(S().HKL[0][0], (std::array<int, 3>{2, 0, 0}));
}

}  // namespace
