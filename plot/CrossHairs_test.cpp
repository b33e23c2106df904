/*
 * Checks the portable half of the cross-hair: picking, stepping, its status texts and its pixel
 * position. Each test starts from a reset plot with a spectrum of four points in slot 1 and one of
 * two points in slot 2, both spanning x 100 to 400 over 1000 columns. The tests then set the
 * cross-hair's fields in MAIN_VIEW_STATE by hand, so no window is needed.
 */
#include "plot/CrossHairs.h"
#include "plot/PlotTestSupport.h"
#include "plot/SecRgnViewer.h"

#include <gtest/gtest.h>

namespace {
class Cross : public ::testing::Test {
  protected:
    void SetUp() override {
        RESET_PLOT_STATE();
        LOAD_SPECTRUM({100.0f, 200.0f, 300.0f, 400.0f}, {1.5f, 2.25f, 1234.5678f, 0.001f});
        LOAD_SPECTRUM({100.0f, 400.0f}, {7.0f, 8.0f});
        SEC_SCREEN_SETUP();
    }
};
}  // namespace

TEST_F(Cross, PickGoesOnPrimaryPiledAndMarkedBandStacked) {
    int slot = 0, point = 0;
    // Column 500 of 1000 is x 250: ties between 200 and 300 go to the lower index.
    ASSERT_TRUE(CROSSHAIR_PICK({500, 100}, slot, point));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(point, 2);
    MAIN_VIEW_STATE.STACK_MODE = true;
    EXPECT_FALSE(CROSSHAIR_PICK({500, 100}, slot, point));   // no band marked yet
    MAIN_VIEW_STATE.SPEC_RGN_HIT = 2;
    // Column 900 is x 100 + 0.9 * 300 = 370, nearer to 400 than to 100, hence point 2 of the
    // marked slot.
    ASSERT_TRUE(CROSSHAIR_PICK({900, 100}, slot, point));
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(point, 2);
}

TEST_F(Cross, StepsStopAtTheEnds) {
    auto& v = MAIN_VIEW_STATE;
    EXPECT_EQ(CROSSHAIR_STEP_INDEX(2), 0);   // off
    v.CROSSHAIR_ON = true;
    v.CROSS_SPEC = 1;
    v.CROSS_POINT = 1;
    EXPECT_EQ(CROSSHAIR_STEP_INDEX(1), 0);
    EXPECT_EQ(CROSSHAIR_STEP_INDEX(2), 2);
    EXPECT_EQ(CROSSHAIR_STEP_INDEX(3), 0);
    v.CROSS_POINT = 4;
    EXPECT_EQ(CROSSHAIR_STEP_INDEX(2), 0);
    // A step from beyond the end lands on the last point that exists, 4, instead of counting on
    // from 9.
    v.CROSS_POINT = 9;   // left beyond a shortened spectrum
    EXPECT_EQ(CROSSHAIR_STEP_INDEX(2), 4);
    // Slot 3 was not loaded, so no step is possible whatever the point.
    v.CROSS_SPEC = 3;
    EXPECT_EQ(CROSSHAIR_STEP_INDEX(1), 0);
}

TEST_F(Cross, StatusTexts) {
    auto& v = MAIN_VIEW_STATE;
    v.CROSSHAIR_ON = true;
    v.CROSS_SPEC = 1;
    const struct { int point; const char* text; } cases[] = {
        {1, "(Crosshairs) X: 100.000   Y: 1.500 "},
        {2, "(Crosshairs) X: 200.000   Y: 2.250 "},
        {3, "(Crosshairs) X: 300.000   Y: 1234.568 "},
        {4, "(Crosshairs) X: 400.000   Y: 0.001 "},
        {5, ""},
    };
    for (const auto& c : cases) {
        // Point 5 lies one past the end of slot 1 and must give the empty text.
        v.CROSS_POINT = c.point;
        EXPECT_EQ(CROSSHAIR_STATUS_TEXT(), c.text);
    }
    v.CROSSHAIR_ON = false;
    v.CROSS_POINT = 1;
    EXPECT_EQ(CROSSHAIR_STATUS_TEXT(), "");
    // The mouse readout: "   Y:" without the blank the cross-hair has.
    EXPECT_EQ(MOUSE_STATUS_TEXT({500, 400}).rfind("(Mouse) X: 250.000   Y:", 0), 0u);
    EXPECT_EQ(MOUSE_STATUS_TEXT({0, 500}), "(Mouse) X: 100.000   Y:0.001 ");
    // Row 430 belongs to neither the main plot nor the strip.
    EXPECT_EQ(MOUSE_STATUS_TEXT({500, 430}), "");
}

TEST_F(Cross, PixelFollowsTheBandAsItNowStands) {
    auto& v = MAIN_VIEW_STATE;
    v.CROSS_SPEC = 2;
    v.CROSS_POINT = 2;
    v.CROSS_X = 400.0f;
    PIXEL_POINT p{-1, -1};
    ASSERT_TRUE(CROSS_PIXEL(p));
    EXPECT_EQ(p.X, 1000);
    v.CROSS_POINT = 3;
    // The -1 marks p, so the check below shows that a failed call leaves it untouched.
    p = {-1, -1};
    EXPECT_FALSE(CROSS_PIXEL(p));
    EXPECT_EQ(p.X, -1);
}
