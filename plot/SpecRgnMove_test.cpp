#include "plot/PlotTestSupport.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnMove.h"

#include <gtest/gtest.h>

namespace {
// Two piled spectra over x 0..1000 on a plot of 1000 x 400 pixels: flat lines.
class Drag : public ::testing::Test {
  protected:
    void SetUp() override {
        RESET_PLOT_STATE();
        LOAD_SPECTRUM(RAMP(101, 0.0f, 10.0f), RAMP(101, 0.0f, 1.0f));
        LOAD_SPECTRUM(RAMP(101, 0.0f, 10.0f), RAMP(101, 0.0f, 1.0f));
    }
    static int ROW_OF(int s, float x, float y) {
        RGN_VIEW band;
        SHARERGN(band, s);
        int px = 0, py = 0;
        CONVERT_WORLD_TO_PIXELS(band, x, y, px, py);
        return py;
    }
};
}  // namespace

TEST_F(Drag, NearSpecFindsLineWithinFivePixelsLowerSlotOnTie) {
    const int row = ROW_OF(1, 500.0f, 50.0f);
    EXPECT_EQ(NEARSPEC({500, row}), 1);        // both lines coincide: the lower slot
    EXPECT_EQ(NEARSPEC({500, row - 5}), 1);
    EXPECT_EQ(NEARSPEC({500, row + 6}), -1);
    SPECDATA.ACTIVE[0] = 0;                    // a hidden spectrum is never found
    EXPECT_EQ(NEARSPEC({500, row}), 2);
    PREFERENCES.X_DIRECTION = 2;           // reversed axis: found the same way
    ADJUST_SPECRGNS();
    EXPECT_EQ(NEARSPEC({500, ROW_OF(2, 500.0f, 50.0f)}), 2);
    PREFERENCES.X_DIRECTION = 1;
}

TEST_F(Drag, MoveShiftsPileRangeAndPileWindow) {
    // Rows are 9999/400 world units: a drag 40 rows up moves the band 999.9 up.
    ASSERT_TRUE(MOVE_SPEC_PILE({300, 240}, {310, 200}, 2));
    EXPECT_FLOAT_EQ(SPEC_DISPLAY_ARRAYS.INMP[1][0], 999.9f);
    EXPECT_EQ(MAIN_VIEW_STATE.PILE_YMIN, 0.0f);
    EXPECT_FLOAT_EQ(MAIN_VIEW_STATE.PILE_YMAX, 9999.0f + 999.9f);
    EXPECT_EQ(ROW_OF(2, 500.0f, 50.0f), ROW_OF(1, 500.0f, 50.0f) - 40);
    // A hidden primary still starts the pile window; a slot not loaded changes nothing.
    SPECDATA.ACTIVE[0] = 0;
    ASSERT_TRUE(MOVE_SPEC_PILE({0, 0}, {0, 0}, 2));
    EXPECT_EQ(MAIN_VIEW_STATE.PILE_YMIN, 0.0f);
    EXPECT_FALSE(MOVE_SPEC_PILE({0, 0}, {0, 100}, 3));
    PRIMARY_SPEC = 7;   // out of range: reset to 1
    ASSERT_TRUE(MOVE_SPEC_PILE({0, 0}, {0, 0}, 1));
    EXPECT_EQ(PRIMARY_SPEC, 1);
}
