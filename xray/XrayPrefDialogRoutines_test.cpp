/*
 * Checks the window-free half of the X-ray preferences: text goes in, and the tests look at the
 * return value and at the global options it changed. They cover typed wavelengths with their
 * copper fallback, the later re-reading of the kept texts, the detector angle from Ed or typed,
 * the hkl tolerance and the slider position. The routines share global state, so the fixture
 * resets it around each test, and inside a test the later steps often build on what earlier ones
 * left.
 */
#include "xray/XrayPrefDialogRoutines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDialogBox.h"

namespace {

// Starts each test from default preferences and empty wavelength texts, since a text left by one
// test would be read again in the next.
class XrayOptions : public ::testing::Test {
  protected:
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        WAVE_BUFF1.clear();
        WAVE_BUFF2.clear();
        HKL_TOL = 1.0f;
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
    }
    void TearDown() override {
        // Frees the peak store that the energy test creates.
        MANAGE_PEAK_INFO(PEAKS_FREE);
        SPECDATA = SPECDATA_RECORD{};
        NUM_SPECTRA = PRIMARY_SPEC = 0;
        // The energy test's hook holds a reference to a local counter, so it must not outlive that
        // test.
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
    }
};

TEST_F(XrayOptions, TypedWavelengthsOrTheCopperPair) {
    const struct {
        int doublet;
        const char *text1, *text2;
        bool fell_back;
        float w1, w2;
    } cases[] = {
        {1, "1.7", "9", false, 1.7f, 0.5f},             // singlet: the second stays
        {1, "  1.7  2.5", "", false, 1.7f, 0.5f},       // the first value counts
        {2, "1.7", "1.8", false, 1.7f, 1.8f},
        {1, "", "", true, CU_KALPHA1, CU_KALPHA2},
        {1, "abc", "", true, CU_KALPHA1, CU_KALPHA2},
        {1, "0", "", true, CU_KALPHA1, CU_KALPHA2},
        {2, "1.7", "", true, CU_KALPHA1, CU_KALPHA2},
        {2, "1.7", "0.0", true, CU_KALPHA1, CU_KALPHA2},
        {1, "4.9", "", false, 4.9f, 0.5f},
        // outside the wavelengths a diffractometer uses: no line would fall in the pattern
        {1, "-1.2", "", true, CU_KALPHA1, CU_KALPHA2},
        {1, "1e-30", "", true, CU_KALPHA1, CU_KALPHA2},
        {2, "1.7", "9999999", true, CU_KALPHA1, CU_KALPHA2},
    };
    for (const auto& c : cases) {
        PREFERENCES.DOUBLET_MODE = c.doublet;
        // 0.5 is neither a typed value nor a copper line, so a wavelength that was left alone
        // shows. The fallback changes WAVE_CHOICE, hence the reset for each case.
        PREFERENCES.WAVELENGTH1 = PREFERENCES.WAVELENGTH2 = 0.5f;
        PREFERENCES.WAVE_CHOICE = WAVE_CHOICE_TYPED;
        EXPECT_EQ(TAKE_TYPED_WAVELENGTHS(c.text1, c.text2), c.fell_back) << c.text1 << "|" << c.text2;
        EXPECT_EQ(PREFERENCES.WAVELENGTH1, c.w1) << c.text1;
        EXPECT_EQ(PREFERENCES.WAVELENGTH2, c.w2) << c.text2;
        // The fallback also replaces the kept texts, so that reading them again gives the copper
        // pair and not the rejected input.
        if (c.fell_back) {
            EXPECT_EQ(PREFERENCES.WAVE_CHOICE, WAVE_CHOICE_CU);
            EXPECT_EQ(WAVE_BUFF1, "1.540562");
            if (c.doublet == 2) {
                EXPECT_EQ(WAVE_BUFF2, "1.544390");
            }
        }
    }
}

// A doublet needs both texts. Here the first is kept and the second is empty, which counts as bad
// input; with both empty the stored wavelengths are used instead, as the next test shows.
TEST_F(XrayOptions, ReadingAgainFallsBackWhenTheSecondTextIsMissing) {
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.WAVE_CHOICE = WAVE_CHOICE_TYPED;
    EXPECT_FALSE(TAKE_TYPED_WAVELENGTHS("1.7", "1.9"));   // singlet: the second text is not kept
    EXPECT_EQ(WAVE_BUFF2, "");
    EXPECT_FALSE(REREAD_TYPED_WAVELENGTHS());
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, 1.7f);
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;   // "Doublet" chosen later
    EXPECT_TRUE(REREAD_TYPED_WAVELENGTHS());
    EXPECT_EQ(PREFERENCES.WAVE_CHOICE, WAVE_CHOICE_CU);
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, CU_KALPHA1);
    EXPECT_EQ(PREFERENCES.WAVELENGTH2, CU_KALPHA2);
    EXPECT_FALSE(REREAD_TYPED_WAVELENGTHS());    // not typed any more: nothing
    PREFERENCES.WAVE_CHOICE = WAVE_CHOICE_MO;
    // Cu and Mo wavelengths come from the choice alone; the texts play no part.
    LOAD_CHOSEN_WAVELENGTHS();
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, MO_KALPHA1);
    EXPECT_EQ(PREFERENCES.WAVELENGTH2, MO_KALPHA2);
}

TEST_F(XrayOptions, ARunStartingWithTypedWavelengthsKeepsTheStoredOnes) {
    // preferences file of an earlier run: typed 1.7 and 1.9, doublet; no texts in this run yet
    PREFERENCES.WAVE_CHOICE = WAVE_CHOICE_TYPED;
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.WAVELENGTH1 = 1.7f;
    PREFERENCES.WAVELENGTH2 = 1.9f;
    // With both texts empty they are first written from the stored wavelengths, with six decimals,
    // and then read: 1.7 becomes "1.700000".
    EXPECT_FALSE(REREAD_TYPED_WAVELENGTHS());
    EXPECT_EQ(PREFERENCES.WAVE_CHOICE, WAVE_CHOICE_TYPED);
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, 1.7f);
    EXPECT_EQ(PREFERENCES.WAVELENGTH2, 1.9f);
    EXPECT_EQ(WAVE_BUFF1, "1.700000");
    EXPECT_EQ(WAVE_BUFF2, "1.900000");
    // stored wavelengths of 0 still give the copper pair
    WAVE_BUFF1.clear();
    // Both texts must be empty again, or the kept 1.7 and 1.9 would be read and the stored zeros
    // never looked at.
    WAVE_BUFF2.clear();
    PREFERENCES.WAVELENGTH1 = PREFERENCES.WAVELENGTH2 = 0.0f;
    EXPECT_TRUE(REREAD_TYPED_WAVELENGTHS());
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, CU_KALPHA1);
}

TEST_F(XrayOptions, DetectorAngleFromEd) {
    float angle = -1.0f;
    ASSERT_TRUE(CALCULATE_TT_FROM_ED(62.0f, angle));
    // 2 asin(12.39842 / 124) in degrees
    EXPECT_NEAR(angle, 11.47683f, 2e-4f);
    // The tolerance is wide because the arcsine is steep near 1: a relative rounding error of 6e-8
    // in Ed already moves the angle by about 0.04 degrees.
    ASSERT_TRUE(CALCULATE_TT_FROM_ED(MIN_ED_FOR_ANGLE, angle));   // the edge: straight back
    EXPECT_NEAR(angle, 180.0f, 0.1f);
    // Ed = 6.19 would need a sine of 12.39842 / 12.38, about 1.0015. NaN compares false with
    // everything, so a plain "less than the minimum" test would let it through.
    for (float ed : {5.0f, -5.0f, 6.19f, std::nanf("")}) {
        angle = 11.0f;
        EXPECT_FALSE(CALCULATE_TT_FROM_ED(ed, angle)) << ed;
        EXPECT_EQ(angle, 11.0f) << ed;   // no angle: the old one stays
    }
}

TEST_F(XrayOptions, EnergySetStoresANewAngleAndRecomputesTheDSpacings) {
    SPECDATA.DTYPE = {DTYPE_XRAY_ENERGY};
    SPECDATA.WAVE_INFO = {20.0f};
    NUM_SPECTRA = PRIMARY_SPEC = 1;
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    // The third value, 30, is the peak's energy in the d-spacing formula below.
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, 30.0f, 1.0f});
    int refills = 0;
    // Counts the refills of the peak list: a stored angle causes one, an unchanged or refused
    // angle none.
    XRAY_PAGE.UPDATE_PEAK_LIST = [&] { ++refills; };
    using enum DETECTOR_ANGLE_SET;
    EXPECT_EQ(SET_DETECTOR_ANGLE(false, "", "10"), STORED);
    EXPECT_EQ(SPECDATA.WAVE_INFO[0], 10.0f);
    // d = 12.39842 / (2 sin(5 degrees) 30 keV)
    const float d_at_10 = 12.39842f / (2.0f * 0.0871557f * 30.0f);
    EXPECT_NEAR(X_RAY_PEAK_STORE.D_SPACE[0], d_at_10, 1e-4f);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(SET_DETECTOR_ANGLE(false, "", "10.0"), UNCHANGED);   // the same angle: nothing
    EXPECT_EQ(SET_DETECTOR_ANGLE(false, "", "x"), UNCHANGED);
    // An Ed of 0 counts as no input, not as a refusal, and the 12 in the angle text is ignored
    // while Ed is chosen.
    EXPECT_EQ(SET_DETECTOR_ANGLE(true, "0", "12"), UNCHANGED);
    EXPECT_EQ(refills, 1);
    // an Ed not above 6.19921 gives no angle strictly between 0 and 180 degrees (a negative
    // Ed a negative angle), and a typed angle outside that range: refused, the old angle
    // and d-spacings stay
    const struct { bool ed; const char* text; DETECTOR_ANGLE_SET result; } refused[] = {
        {true, "5", NO_ANGLE_FOR_ED},        {true, "-6.1", NO_ANGLE_FOR_ED},
        {true, "6.199", NO_ANGLE_FOR_ED},    {true, "-6.2", NO_ANGLE_FOR_ED},
        {true, "-62", NO_ANGLE_FOR_ED},      {true, "6.19921", NO_ANGLE_FOR_ED},
        {false, "-10", ANGLE_OUT_OF_RANGE},  {false, "200", ANGLE_OUT_OF_RANGE},
        {false, "180", ANGLE_OUT_OF_RANGE},  {false, "1e30", ANGLE_OUT_OF_RANGE},
        {false, "-0.001", ANGLE_OUT_OF_RANGE},
    };
    for (const auto& c : refused) {
        // The text goes into the field that the mode reads, and the other stays empty.
        EXPECT_EQ(c.ed ? SET_DETECTOR_ANGLE(true, c.text, "") : SET_DETECTOR_ANGLE(false, "", c.text), c.result)
            << c.text;
        EXPECT_EQ(SPECDATA.WAVE_INFO[0], 10.0f) << c.text;
        EXPECT_NEAR(X_RAY_PEAK_STORE.D_SPACE[0], d_at_10, 1e-4f) << c.text;
    }
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(SET_DETECTOR_ANGLE(false, "", "179.9"), STORED);   // the edges themselves are out
    // 2 asin(12.39842 / 12.4) is about 178.2 degrees, just inside the range.
    EXPECT_EQ(SET_DETECTOR_ANGLE(true, "6.2", ""), STORED);
    EXPECT_GT(SPECDATA.WAVE_INFO[0], 170.0f);
    EXPECT_LT(SPECDATA.WAVE_INFO[0], 180.0f);
    EXPECT_EQ(SET_DETECTOR_ANGLE(true, "62", ""), STORED);
    EXPECT_NEAR(SPECDATA.WAVE_INFO[0], 11.47683f, 2e-4f);
    // NUM_SPECTRA and PRIMARY_SPEC still say 1, so the empty arrays themselves must stop the
    // routine.
    SPECDATA = SPECDATA_RECORD{};
    EXPECT_EQ(SET_DETECTOR_ANGLE(false, "", "10"), UNCHANGED);   // no spectrum: nothing
}

TEST_F(XrayOptions, HklToleranceAndSliderPosition) {
    // Zero and negative numbers are taken as they are; only a text without a leading number gives
    // 1.0.
    const struct { const char* text; float tol; } cases[] = {
        {"0.5", 0.5f}, {"", 1.0f}, {"abc", 1.0f}, {"-2", -2.0f}, {"0", 0.0f}, {" 0.25 junk", 0.25f}};
    for (const auto& c : cases) {
        // 7.0 shows that the 1.0 for unreadable text is really written and not just left over.
        HKL_TOL = 7.0f;
        SET_HKL_TOLERANCE(c.text);
        EXPECT_EQ(HKL_TOL, c.tol) << c.text;
    }
    EXPECT_EQ(XRAY_FIELD_TEXT(1.0f, 1), "1.0");
    // A decimals argument of -1 gives the full six decimals.
    EXPECT_EQ(XRAY_FIELD_TEXT(CU_KALPHA2, -1), "1.544390");
    // The position is the tolerance times 100, held to -100 to 100, which is wider than the page's
    // slider; NaN gives 0.
    const struct { float tol; int pos; } slider[] = {
        {0.0f, 0}, {0.6f, 60}, {-0.85f, -85}, {1.5f, 100}, {-2.0f, -100}, {std::nanf(""), 0}};
    for (const auto& s : slider) EXPECT_EQ(XRAY_TOL_POSITION(s.tol), s.pos) << s.tol;
}

}  // namespace
