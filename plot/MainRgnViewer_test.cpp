/*
 * Checks the x limits, the pile and stack limits and the intensity range within an interval. Every
 * test starts from a reset plot state and puts in just the spectra it needs, so slot numbers
 * follow the order of the PUT_SPECTRUM calls. The pile test writes INMP by hand to fix the limits
 * that RESET_YVALS has to combine.
 */
#include "plot/MainRgnViewer.h"
#include "plot/PlotTestSupport.h"

#include <gtest/gtest.h>

namespace {
class Limits : public ::testing::Test {
  protected:
    void SetUp() override { RESET_PLOT_STATE(); }
};
}  // namespace

TEST_F(Limits, DataXLimitsOverAllSpectra) {
    EXPECT_EQ(FIND_ALL_SPEC_MINX(), 1.0e9f);
    EXPECT_EQ(FIND_ALL_SPEC_MAXX(), 0.0f);
    // Spectra wholly at negative x get their true maximum, not 0.0.
    PUT_SPECTRUM({-500.0f, -300.0f, -200.0f}, {1, 2, 3});
    PUT_SPECTRUM({-450.0f, -250.0f}, {1, 2}, false);   // hidden spectra count too
    EXPECT_EQ(FIND_ALL_SPEC_MINX(), -500.0f);
    EXPECT_EQ(FIND_ALL_SPEC_MAXX(), -200.0f);
    // The third spectrum ends at 50 and moves the maximum from -200 across zero.
    PUT_SPECTRUM({-100.0f, 50.0f}, {1, 2});
    EXPECT_EQ(FIND_ALL_SPEC_MAXX(), 50.0f);
    MAINRGNRESET();
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, -500.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 50.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.YMIN, MAIN_VIEW_STATE.PILE_YMIN);
    MAIN_VIEW_STATE.STACK_MODE = true;
    // The mode is read at the reset, so switching it takes effect in the window with this second
    // call.
    MAINRGNRESET();
    EXPECT_EQ(MAIN_RGN_WINDOW.YMAX, 9999.0f);
}

TEST_F(Limits, PileLimitsFromVisibleSpectraOnly) {
    RESET_YVALS();   // nothing loaded: nothing changes
    EXPECT_EQ(MAIN_VIEW_STATE.PILE_YMAX, 9999.0f);
    for (int i = 0; i < 3; ++i) PUT_SPECTRUM({0.0f, 1.0f}, {0, 1});
    // Comes after the three spectra and before INMP is indexed, since the lines below write one
    // row for each slot.
    HOLD_SPECRGN_ARRAYS(SPECRGN_MAKE);
    SPEC_DISPLAY_ARRAYS.INMP[0] = {-100.0f, 9899.0f};
    SPEC_DISPLAY_ARRAYS.INMP[1] = {-900.0f, 20000.0f};
    SPEC_DISPLAY_ARRAYS.INMP[2] = {300.0f, 10299.0f};
    // Hides slot 2, whose range of -900 to 20000 would otherwise win both limits; slots 1 and 3
    // leave -100 and 10299.
    SPECDATA.ACTIVE[1] = 0;
    // A wrong value put in on purpose, to show that RESET_YVALS restores the stack limit to 9999.
    MAIN_VIEW_STATE.STACK_YMAX = 5.0f;
    RESET_YVALS();
    EXPECT_EQ(MAIN_VIEW_STATE.PILE_YMIN, -100.0f);
    EXPECT_EQ(MAIN_VIEW_STATE.PILE_YMAX, 10299.0f);
    EXPECT_EQ(MAIN_VIEW_STATE.STACK_YMAX, 9999.0f);
    SPECDATA.ACTIVE[0] = SPECDATA.ACTIVE[2] = 0;
    RESET_YVALS();   // all hidden: the pile limits stay
    EXPECT_EQ(MAIN_VIEW_STATE.PILE_YMIN, -100.0f);
    EXPECT_EQ(MAIN_VIEW_STATE.PILE_YMAX, 10299.0f);
}

TEST_F(Limits, MinMaxInIntervalClosedBelowOpenAbove) {
    PUT_SPECTRUM({1, 2, 3, 4, 5}, {10, 50, 20, 40, 30});
    const struct { float x1, x2, lo, hi; } cases[] = {
        {2.0f, 4.0f, 20.0f, 50.0f},   // starts on a point: included; ends on one: excluded
        {2.5f, 2.7f, 20.0f, 20.0f},   // between two points: the right-hand neighbour
        {0.0f, 9.0f, 10.0f, 50.0f},
        {6.0f, 9.0f, 0.0f, 0.0f},     // beyond the data
        {-3.0f, 0.5f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Start values that no case expects, so an output left unwritten would show up.
        float lo = -1.0f, hi = -1.0f;
        MINMAXININTERVAL(c.x1, c.x2, lo, hi, 1);
        EXPECT_EQ(lo, c.lo) << c.x1 << ".." << c.x2;
        EXPECT_EQ(hi, c.hi) << c.x1 << ".." << c.x2;
    }
    float lo = -1.0f, hi = -1.0f;
    // Slot 2 is not loaded, so lo has to keep its -1.
    MINMAXININTERVAL(0.0f, 9.0f, lo, hi, 2);
    EXPECT_EQ(lo, -1.0f);
}
