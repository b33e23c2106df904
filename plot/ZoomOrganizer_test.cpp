#include "plot/PlotTestSupport.h"
#include "plot/ZoomOrganizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
class History : public ::testing::Test {
  protected:
    void SetUp() override {
        RESET_PLOT_STATE();
        MAIN_VIEW_STATE.DATA_XMIN = 0.0f;
        MAIN_VIEW_STATE.DATA_XMAX = 1000.0f;
    }
    static void RECORD(float x0, float x1) {
        float y0 = 0.0f, y1 = 1.0f;
        GET_ZOOM_RGN(ZOOM_RECORD, x0, x1, y0, y1);
    }
    static VIEW_WINDOW BACK() {
        VIEW_WINDOW w{-1, -1, -1, -1};
        GET_ZOOM_RGN(ZOOM_BACK, w.XMIN, w.XMAX, w.YMIN, w.YMAX);
        return w;
    }
};
}  // namespace

TEST_F(History, NarrowerStacksEqualReplacesWiderRestarts) {
    RECORD(0, 1000);
    RECORD(100, 600);   // narrower: level 2
    RECORD(200, 400);   // level 3
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 3);
    RECORD(250, 450);   // as wide as the top: replaces it
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 3);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_RGN[2].XMIN, 250.0f);
    RECORD(0, 300);     // wider than level 3, narrower than level 2: prunes to level 3
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 3);
    RECORD(0, 500);     // as wide as level 2: level 2
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 2);
    RECORD(0, 1000);    // as wide as level 1: stays at level 1
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 1);
    RECORD(10, 20);
    RECORD(-10, 2000);  // wider than level 1: the history restarts
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 1);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_RGN[0].XMAX, 2000.0f);
}

TEST_F(History, FullHistoryDropsTheOldestAndStepsBack) {
    for (int k = 0; k < 20; ++k) RECORD(0, 1000.0f - 10.0f * static_cast<float>(k));
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 20);
    RECORD(0, 500);   // the 21st: oldest dropped, no width comparison
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 20);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_RGN[0].XMAX, 990.0f);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_RGN[19].XMAX, 500.0f);
    RECORD(0, 500);   // the top view once more: held twice
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_RGN[18].XMAX, 500.0f);
    EXPECT_EQ(BACK().XMAX, 500.0f);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 19);

    float a = 0, b = 0, c = 0, d = 0;
    GET_ZOOM_RGN(ZOOM_CLEAR, a, b, c, d);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 0);
}

TEST_F(History, BackFromTheBottomGivesTheFullDataWindow) {
    MAIN_VIEW_STATE.ZOOMED_OUT = false;
    MAIN_VIEW_STATE.PILE_YMIN = -5.0f;
    MAIN_VIEW_STATE.PILE_YMAX = 777.0f;
    RECORD(0, 800);
    RECORD(100, 200);
    const VIEW_WINDOW w = BACK();
    EXPECT_EQ(w.XMAX, 800.0f);
    EXPECT_FALSE(MAIN_VIEW_STATE.ZOOMED_OUT);
    const VIEW_WINDOW full = BACK();
    EXPECT_EQ(full.XMIN, 0.0f);
    EXPECT_EQ(full.XMAX, 1000.0f);
    EXPECT_EQ(full.YMIN, -5.0f);
    EXPECT_EQ(full.YMAX, 777.0f);
    EXPECT_TRUE(MAIN_VIEW_STATE.ZOOMED_OUT);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 0);
}

TEST(Glimpse, RangeOfVisibleDataAsDrawn) {
    RESET_PLOT_STATE();
    // Pile mode, view 0..9999 in y on 400 rows: one row is 24.9975 units.
    LOAD_SPECTRUM(RAMP(101, 0.0f, 1.0f), RAMP(101, 0.0f, 1.0f));      // y = x, band 0..9999
    LOAD_SPECTRUM(RAMP(51, 0.0f, 2.0f), RAMP(51, 100.0f, -2.0f));      // y = 100 - x
    LOAD_SPECTRUM(RAMP(11, 0.0f, 10.0f), RAMP(11, 1000.0f, 0.0f), false);
    float ylo = -7.0f, yhi = -7.0f;
    TOTMINMAX(20.0f, 40.0f, ylo, yhi);
    // Spectrum 1: y 20..39 of its band range 0..100 (every point counts);
    // spectrum 2: y 62..80 of its band range 0..100.
    // Converted through the bands and back: rows rounded, then world y of the view.
    auto world_of = [](float frac) {
        const int row = 400 - static_cast<int>(std::lround(400.0f * frac));
        return static_cast<float>(row) * (9999.0f / -400.0f) + 9999.0f;
    };
    EXPECT_FLOAT_EQ(ylo, world_of(20.0f / 100.0f));
    EXPECT_FLOAT_EQ(yhi, world_of(80.0f / 100.0f));
    SPECDATA.ACTIVE[0] = SPECDATA.ACTIVE[1] = 0;
    ylo = yhi = -7.0f;
    TOTMINMAX(20.0f, 40.0f, ylo, yhi);   // nothing visible: unchanged
    EXPECT_EQ(ylo, -7.0f);
}
