#include "shell/MainWindowStatusBar.h"

#include <gtest/gtest.h>

#include "plot/PlotTestSupport.h"

namespace {
// The hkl part of a readout, from its five blanks on; "" when there is none.
std::string HKL_PART(const std::string& text) {
    const auto at = text.find("     (hkl)");
    return at == std::string::npos ? std::string() : text.substr(at);
}

// An X-ray primary spectrum from 20 to 60 degrees over the 1000 columns of the main plot
// (25 columns a degree, column 500 at 40 degrees) and one pattern: two lines at 40
// degrees and one at 44 with indexes too wide for their columns.
class XrayReadout : public ::testing::Test {
  protected:
    void SetUp() override {
        RESET_PLOT_STATE();
        LOAD_SPECTRUM({20.0f, 60.0f}, {1.0f, 2.0f});
        SPECDATA.DTYPE[0] = DTYPE_XRAY_ANGLE;
        PREFERENCES.WAVELENGTH1 = 1.5405929f;
        auto& d = DIFF_FILE_ARRAYS;
        d = DIFF_FILE_ARRAYS_RECORD{};
        d.MADE = true;
        d.NREFL = 3;
        d.NUMDATA = {3};
        d.HKL = {{{1, 1, 0}, {2, 0, 0}, {1000, -100, 7}}};
        d.TTHETA = {{{40.0f, 40.1f}, {40.0f, 40.1f}, {44.0f, 44.1f}}};
        NUM_DIFF_FILES = 1;
        CURRENT_DIFF = 1;
    }
    void TearDown() override {
        DIFF_FILE_ARRAYS = DIFF_FILE_ARRAYS_RECORD{};
        NUM_DIFF_FILES = 0;
        CURRENT_DIFF = 0;
        PREFERENCES = PREFERENCES_RECORD{};
    }
};
}  // namespace

TEST_F(XrayReadout, DSpacingWithTheHklOfANearLine) {
    // d = 1.5405929 / (2 sin 20 deg) = 2.252196; the first of two lines at one place wins.
    // Each index is a blank and three columns.
    EXPECT_EQ(XRAY_STATUS_TEXT({500, 100}), "d-space: 2.2522     (hkl):    1   1   0");
    // 4 columns off still counts, 5 do not.
    EXPECT_EQ(HKL_PART(XRAY_STATUS_TEXT({504, 100})), "     (hkl):    1   1   0");
    EXPECT_EQ(HKL_PART(XRAY_STATUS_TEXT({495, 100})), "");
    int j = 0;
    EXPECT_TRUE(CLOSEHKL({600, 100}, j, 5));
    EXPECT_EQ(j, 3);
    EXPECT_EQ(HKL_PART(XRAY_STATUS_TEXT({600, 100})), "     (hkl):  *** ***   7");
    CURRENT_DIFF = 2;   // no such pattern: the d-spacing alone
    EXPECT_EQ(XRAY_STATUS_TEXT({500, 100}), "d-space: 2.2522");
}

TEST_F(XrayReadout, NothingWithoutXrayDataOrAWavelength) {
    PREFERENCES.WAVELENGTH1 = 0.0f;   // no wavelength chosen yet: no d-spacing to show
    EXPECT_EQ(XRAY_STATUS_TEXT({500, 100}), "");
    SPECDATA.DTYPE[0] = DTYPE_RAMAN;
    EXPECT_FALSE(XRAY_READOUT_APPLIES());
    // Energy-dispersive: d = 12.39842 / (2 sin(6.25 deg) E), E = 40 keV: 1.423577.
    SPECDATA.DTYPE[0] = DTYPE_XRAY_ENERGY;
    SPECDATA.WAVE_INFO[0] = 12.5f;
    EXPECT_TRUE(XRAY_READOUT_APPLIES());
    EXPECT_EQ(XRAY_STATUS_TEXT({500, 100}).substr(0, 15), "d-space: 1.4236");
}
