// The SpecEdit page's noise amplitude and the state its notifications keep.
#include "edit/SpecEditDialog.h"

#include <gtest/gtest.h>

#include "edit/CREfuncs.h"
#include "plot/PlotTestSupport.h"

TEST(SpecEditPage, NoiseAmplitudeByPosition) {
    // B = 10 keeps every step exact in 32 bits.
    const struct { int p; float amplitude; } cases[] = {
        {-100, 20.0f / 101.0f}, {-2, 20.0f / 3.0f}, {-1, 10.0f}, {0, 10.0f},
        {1, 11.0f},             {10, 20.0f},        {100, 110.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(SPECEDIT_NOISE_AMPLITUDE(10.0f, c.p), c.amplitude) << c.p;
    EXPECT_EQ(SPECEDIT_NOISE_AMPLITUDE(0.0f, 37), 0.0f);
    EXPECT_EQ(SPECEDIT_NOISE_AMPLITUDE(0.0f, -37), 0.0f);
}

TEST(SpecEditPage, BaseNoiseFromTheSpectrumOrTheOldAmplitude) {
    RESET_PLOT_STATE();
    SPECEDIT_PAGE = SPECEDIT_PAGE_RECORD{};
    SPECEDIT_PAGE.LAST_NOISE_POS = 4;
    SPECEDIT_PAGE.LAST_SLOPE_POS = -3;
    MANCRE_NOISE = 9.0f;
    SPECEDIT_START_PAGE();   // nothing loaded: the old amplitude over 1.8
    EXPECT_EQ(SPECEDIT_PAGE.BASE_NOISE, 5.0f);
    EXPECT_EQ(MANCRE_NOISE, 5.0f);
    EXPECT_EQ(SPECEDIT_PAGE.LAST_NOISE_POS, 0);
    EXPECT_EQ(SPECEDIT_PAGE.LAST_SLOPE_POS, 0);

    LOAD_SPECTRUM(RAMP(200, 100.0f, 1.0f), RAMP(200, 50.0f, 2.0f));   // a straight line has no noise
    SPECEDIT_START_PAGE();
    EXPECT_EQ(SPECEDIT_PAGE.BASE_NOISE, 0.0f);
    EXPECT_EQ(MANCRE_NOISE, 0.0f);
}

TEST(SpecEditPage, NoiseClicksComputeAfreshAndRepaintOnlyOnAChange) {
    SPECEDIT_PAGE = SPECEDIT_PAGE_RECORD{};
    SPECEDIT_PAGE.BASE_NOISE = 10.0f;
    const struct { int p; bool repaint; float amplitude; } steps[] = {
        {1, true, 11.0f}, {1, false, 11.0f}, {0, true, 10.0f}, {-1, true, 10.0f}, {-2, true, 20.0f / 3.0f},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(SPECEDIT_NOISE_MOVED(s.p), s.repaint) << s.p;
        EXPECT_EQ(MANCRE_NOISE, s.amplitude) << s.p;
    }
    EXPECT_EQ(SPECEDIT_PAGE.LAST_NOISE_POS, -2);

    SPECEDIT_NOISE_MOVED(5);
    MODE_FLAGS.MANCRE_LEFT_SET = MODE_FLAGS.MANCRE_RIGHT_SET = true;
    MANCRE_ZONE = {120.0f, 130.0f};
    SPECEDIT_AFTER_APPLY();
    EXPECT_FALSE(MODE_FLAGS.MANCRE_LEFT_SET);
    EXPECT_FALSE(MODE_FLAGS.MANCRE_RIGHT_SET);
    EXPECT_EQ(MANCRE_ZONE[0], 0.0f);
    EXPECT_EQ(MANCRE_ZONE[1], 0.0f);
    EXPECT_EQ(MANCRE_NOISE, 15.0f);   // in force until the control is clicked again
    EXPECT_TRUE(SPECEDIT_NOISE_MOVED(1));   // from position 1, not from the old amplitude
    EXPECT_EQ(MANCRE_NOISE, 11.0f);
}

TEST(SpecEditPage, SlopeClicksRefitTheZone) {
    RESET_PLOT_STATE();
    SPECEDIT_PAGE = SPECEDIT_PAGE_RECORD{};
    LOAD_SPECTRUM(RAMP(200, 100.0f, 1.0f), RAMP(200, 50.0f, 2.0f));
    MODE_FLAGS.MANCRE_LEFT_SET = MODE_FLAGS.MANCRE_RIGHT_SET = true;
    MANCRE_ZONE = {140.0f, 160.0f};
    EXPECT_FALSE(SPECEDIT_SLOPE_MOVED(0));   // fits, but the position did not change
    EXPECT_NEAR(MANCRE_CURVE(150.0f), 150.0f, 1e-3f);   // the straight line through the marks
    EXPECT_TRUE(SPECEDIT_SLOPE_MOVED(25));
    EXPECT_EQ(SPECEDIT_PAGE.LAST_SLOPE_POS, 25);
    // The middle rises by the visible range (50 to 448) times 25 / 50.
    EXPECT_NEAR(MANCRE_CURVE(150.0f), 150.0f + 398.0f * 0.5f, 0.05f);
    EXPECT_NEAR(MANCRE_CURVE(140.0f), 130.0f, 0.05f);   // still through the end points
    EXPECT_NEAR(MANCRE_CURVE(160.0f), 170.0f, 0.05f);
    EXPECT_FALSE(SPECEDIT_SLOPE_MOVED(25));
    MODE_FLAGS = MODE_FLAGS_RECORD{};
}
