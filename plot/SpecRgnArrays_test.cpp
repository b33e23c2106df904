/*
 * Checks the bands in a plot of 1000 by 400 pixels: the stack layout, growth of the arrays, hidden
 * slots, the pile range, zooming and slots that are not loaded. The fixture resets the shared plot
 * state before each test, and spectra are then loaded one by one, so a band reflects the order of
 * loading. Tests that change the view or the visibility by hand call ADJUST_SPECRGNS themselves
 * before reading a box.
 */
#include "plot/PlotTestSupport.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"

#include <gtest/gtest.h>

namespace {
class Bands : public ::testing::Test {
  protected:
    void SetUp() override { RESET_PLOT_STATE(); }
    void LOAD_STACKED(int count) {
        MAIN_VIEW_STATE.STACK_MODE = true;
        // Spectra share x 0..100 but climb in steps of 1, 2, 3 and so on, so their intensity
        // ranges differ.
        for (int i = 0; i < count; ++i) LOAD_SPECTRUM(RAMP(11, 0.0f, 10.0f), RAMP(11, 0.0f, 1.0f + static_cast<float>(i)));
    }
    static PIXEL_BOX BAND(int s) { return SPEC_DISPLAY_ARRAYS.HRGN[SLOT(s)]; }
};
}  // namespace

TEST_F(Bands, StackLayoutForOneTwoFifteenAndSixteenSpectra) {
    LOAD_STACKED(1);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.INMS[0][0], 0.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.INMS[0][1], 9999.0f);
    EXPECT_EQ(BAND(1).top, 0);       // the whole stack window, no margin
    EXPECT_EQ(BAND(1).bottom, 400);

    RESET_PLOT_STATE();
    LOAD_STACKED(2);   // 400 rows: h = 196
    EXPECT_EQ(BAND(2).top, 2);
    EXPECT_EQ(BAND(2).bottom, 198);
    EXPECT_EQ(BAND(1).top, 202);
    EXPECT_EQ(BAND(1).bottom, 398);
    EXPECT_EQ(BAND(1).left, 0);
    EXPECT_EQ(BAND(1).right, 1000);

    RESET_PLOT_STATE();
    LOAD_STACKED(15);   // h = nearest(26.67) - 4 = 23, bands 27 rows apart, slot 15 on top
    for (int s = 1; s <= 15; ++s) {
        EXPECT_EQ(BAND(s).top, 2 + (15 - s) * 27) << s;
        EXPECT_EQ(BAND(s).bottom, 2 + (15 - s) * 27 + 23) << s;
    }
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_SPEC_RGNS, 15);
    // A changed pile range shows whether growing the arrays keeps the contents.
    SPEC_DISPLAY_ARRAYS.INMP[2] = {500.0f, 10499.0f};   // slot 3 dragged
    LOAD_SPECTRUM(RAMP(11, 0.0f, 10.0f), RAMP(11, 0.0f, 1.0f));   // the 16th: h = 25 - 4
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_SPEC_RGNS, 26);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.INMP[2][0], 500.0f);
    for (int s = 1; s <= 16; ++s) EXPECT_EQ(BAND(s).top, 2 + (16 - s) * 25) << s;
    // 16 bands are 25 rows apart and 21 high: slot 1 starts at 2 + 15 * 25 = 377 and ends at 398.
    EXPECT_EQ(BAND(1).bottom, 398);
}

TEST_F(Bands, HiddenSlotTakesNoRoomAndKeepsItsRange) {
    LOAD_STACKED(2);
    const auto old2 = SPEC_DISPLAY_ARRAYS.INMS[1];
    LOAD_SPECTRUM(RAMP(11, 0.0f, 10.0f), RAMP(11, 0.0f, 1.0f));
    // Index 1 is slot 2, so slots 1 and 3 now share the rows as two spectra would.
    SPECDATA.ACTIVE[1] = 0;
    RESETSTACK();   // current main view = the stack window
    ADJUST_SPECRGNS();
    EXPECT_EQ(BAND(3).top, 2);
    EXPECT_EQ(BAND(3).bottom, 198);
    EXPECT_EQ(BAND(1).top, 202);
    EXPECT_NE(SPEC_DISPLAY_ARRAYS.INMS[1], old2);   // slot 2 was laid out for three...
    // The second layout with slot 2 still hidden must leave this range exactly as it is.
    const auto laid_out_for_three = SPEC_DISPLAY_ARRAYS.INMS[1];
    RESETSTACK();
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.INMS[1], laid_out_for_three);   // ...and keeps that while hidden
}

TEST_F(Bands, PileRangeStartsAtPileWindowAndBandFollowsView) {
    LOAD_SPECTRUM(RAMP(11, 100.0f, 10.0f), {5, 7, 9, 3, 1, 2, 4, 6, 8, 0, 50});
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.INMP[0][0], 0.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.INMP[0][1], 9999.0f);
    // Every point sets the band's intensity range, the one lying on DATA_XMAX too.
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MIN_VERT[0], 0.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[0], 50.0f);
    for (int dir : {1, 2}) {   // full view: the band spans the plot either way round
        PREFERENCES.X_DIRECTION = dir;
        ADJUST_SPECRGNS();
        EXPECT_EQ(BAND(1).left, 0);
        EXPECT_EQ(BAND(1).right, 1000);
    }
    PREFERENCES.X_DIRECTION = 1;
    // 50 units now fill 1000 pixels, 20 per unit, so the data's start at 100 lies 50 * 20 = 1000
    // pixels left of the plot.
    MAIN_RGN_WINDOW.XMIN = 150.0f;   // zoom in x: the band widens beyond the plot
    ADJUST_SPECRGNS();
    EXPECT_EQ(BAND(1).left, -1000);
    EXPECT_EQ(BAND(1).right, 1000);
}

TEST_F(Bands, DeepZoomKeepsTheViewMappingInsideThePlot) {
    LOAD_SPECTRUM(RAMP(1001, 0.0f, 1.0f), RAMP(1001, 0.0f, 0.5f));
    MAIN_RGN_WINDOW.XMIN = 500.0f;
    // About ten million pixels per unit put the data's ends some five billion pixels away, beyond
    // a 32-bit int.
    MAIN_RGN_WINDOW.XMAX = 500.0001f;
    ADJUST_SPECRGNS();
    const PIXEL_BOX b = BAND(1);
    // The bound leaves room for the clamped offset of 2^24 plus the plot's own edge.
    EXPECT_GE(b.left, -(1 << 25));
    EXPECT_LE(b.right, 1 << 25);
    RGN_VIEW band;
    SHARERGN(band, 1);
    for (float x : {500.0f, 500.00003f, 500.0001f}) {
        int bx = 0, by = 0, mx = 0, my = 0;
        CONVERT_WORLD_TO_PIXELS(band, x, 0.0f, bx, by);
        CONVERT_WORLD_TO_PIXELS(MAIN_VIEW(), x, 0.0f, mx, my);
        // The cut band window is rounded to float, so two pixels of difference are allowed.
        EXPECT_NEAR(bx, mx, 2) << x;
    }
}

TEST_F(Bands, ShareRgnAndConvertIgnoreSlotsNotLoaded) {
    LOAD_STACKED(2);
    RGN_VIEW rec;
    rec.XMIN = 42.0f;
    SHARERGN(rec, 0);
    // Slot 3 fits the capacity of 15 but has not been loaded, so the record keeps its 42.
    SHARERGN(rec, 3);
    EXPECT_EQ(rec.XMIN, 42.0f);
    SHARERGN(rec, 2);
    EXPECT_EQ(rec.XMIN, 0.0f);
    EXPECT_EQ(rec.XMAX, 100.0f);
    float mx = -1.0f, my = -1.0f;
    CONVERTRGNVALSTOSP(50.0f, 1.0f, mx, my, 3);
    // The marker -1 is still there, so nothing was written for slot 3.
    EXPECT_EQ(mx, -1.0f);
    CONVERTRGNVALSTOSP(100.0f, 0.0f, mx, my, 2);   // band 2's bottom right corner
    EXPECT_FLOAT_EQ(mx, 100.0f);
}
