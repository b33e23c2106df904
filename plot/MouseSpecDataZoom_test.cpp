#include "plot/MouseSpecDataZoom.h"
#include "plot/PlotTestSupport.h"
#include "plot/SecRgnViewer.h"
#include "plot/ZoomOrganizer.h"

#include <gtest/gtest.h>

namespace {
// Main plot box 0..1000 x 0..400; data x 0..1000 (one pixel per unit).
class Zoom : public ::testing::Test {
  protected:
    void SetUp() override {
        RESET_PLOT_STATE();
        LOAD_SPECTRUM(RAMP(1001, 0.0f, 1.0f), RAMP(1001, 0.0f, 1.0f));   // a rising line
        SEC_SCREEN_SETUP();
        float a = MAIN_RGN_WINDOW.XMIN, b = MAIN_RGN_WINDOW.XMAX, c = MAIN_RGN_WINDOW.YMIN, d = MAIN_RGN_WINDOW.YMAX;
        GET_ZOOM_RGN(ZOOM_RECORD, a, b, c, d);
    }
};
}  // namespace

TEST_F(Zoom, ShortOrFlatDragsChangeNothing) {
    const VIEW_WINDOW before = MAIN_VIEW();
    EXPECT_EQ(ZOOM_MAIN_VIEW({100, 10}, {105, 390}), ZOOM_FOLLOW::NOTHING);   // 5 px, however tall
    EXPECT_EQ(ZOOM_MAIN_VIEW({100, 200}, {300, 200}), ZOOM_FOLLOW::NOTHING);  // one row
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, before.XMIN);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, before.XMAX);
    // 6 px is evaluated: the box 100..106 around the line (rows 360..358) holds data.
    MAIN_VIEW_STATE.VERT_AUTOSCALE = false;
    EXPECT_EQ(ZOOM_MAIN_VIEW({100, 340}, {106, 380}), ZOOM_FOLLOW::REFRESH);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 100.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 106.0f);
    EXPECT_FALSE(MAIN_VIEW_STATE.ZOOMED_OUT);
}

TEST_F(Zoom, BoxWithDataBecomesTheView) {
    MAIN_VIEW_STATE.VERT_AUTOSCALE = false;
    // The line y = x runs from row 400 to row 0; x 200..400 is drawn on rows 320..240.
    EXPECT_EQ(ZOOM_MAIN_VIEW({200, 200}, {400, 300}), ZOOM_FOLLOW::REFRESH);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 200.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 400.0f);
    EXPECT_FLOAT_EQ(MAIN_RGN_WINDOW.YMAX, 200.0f * (9999.0f / -400.0f) + 9999.0f);
    MAIN_VIEW_STATE.VERT_AUTOSCALE = true;   // piled with fitting: the box's y is dropped
    EXPECT_EQ(ZOOM_MAIN_VIEW({250, 0}, {300, 400}), ZOOM_FOLLOW::GLIMPSE);
}

TEST_F(Zoom, ReversedAxisGivesTheSameZoom) {
    PREFERENCES.X_DIRECTION = 2;
    MAIN_VIEW_STATE.VERT_AUTOSCALE = true;
    EXPECT_EQ(ZOOM_MAIN_VIEW({800, 0}, {600, 400}), ZOOM_FOLLOW::GLIMPSE);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 200.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 400.0f);
    PREFERENCES.X_DIRECTION = 1;
}

TEST_F(Zoom, EmptyBoxStepsBackAroundTheCentre) {
    MAIN_VIEW_STATE.VERT_AUTOSCALE = true;
    auto record = [] {   // as the refresh after each zoom does
        float a = MAIN_RGN_WINDOW.XMIN, b = MAIN_RGN_WINDOW.XMAX, c = MAIN_RGN_WINDOW.YMIN, d = MAIN_RGN_WINDOW.YMAX;
        GET_ZOOM_RGN(ZOOM_RECORD, a, b, c, d);
    };
    ASSERT_EQ(ZOOM_MAIN_VIEW({400, 0}, {600, 400}), ZOOM_FOLLOW::GLIMPSE);   // 400..600
    record();
    ASSERT_EQ(ZOOM_MAIN_VIEW({450, 0}, {500, 400}), ZOOM_FOLLOW::GLIMPSE);   // 490..500
    record();
    // Top-left corner, far above the line, and both edges nearest one point: no data.
    // Back to the previous view's width 200 laid around the current centre 495.
    EXPECT_EQ(ZOOM_MAIN_VIEW({10, 5}, {60, 20}), ZOOM_FOLLOW::GLIMPSE);
    EXPECT_FLOAT_EQ(MAIN_RGN_WINDOW.XMIN, 395.0f);
    EXPECT_FLOAT_EQ(MAIN_RGN_WINDOW.XMAX, 595.0f);
    record();
    // Back to level 1, the full width, pushed inside the data range.
    EXPECT_EQ(ZOOM_MAIN_VIEW({10, 5}, {60, 20}), ZOOM_FOLLOW::GLIMPSE);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 0.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 1000.0f);
    EXPECT_FALSE(MAIN_VIEW_STATE.ZOOMED_OUT);
    record();
    // From the first level: the full data window, ZOOMED_OUT set; the view is already
    // that window, so nothing changes and the band is erased.
    EXPECT_EQ(ZOOM_MAIN_VIEW({10, 5}, {60, 20}), ZOOM_FOLLOW::ERASE_BAND);
    EXPECT_TRUE(MAIN_VIEW_STATE.ZOOMED_OUT);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, 0);
}

TEST_F(Zoom, HiddenSpectraHoldDataAndPileLimitsCutTheBox) {
    LOAD_SPECTRUM({0.0f, 500.0f, 1000.0f}, {0.0f, 0.0f, 0.0f}, false);   // flat, hidden
    // The hidden flat line is drawn on the bottom row; the visible line is far above it
    // at x 300..900.
    EXPECT_TRUE(ZOOM_IN(300.0f, 900.0f, -10.0f, 100.0f));
    EXPECT_FALSE(ZOOM_IN(300.0f, 900.0f, 100.0f, 200.0f));
    EXPECT_FALSE(ZOOM_IN(800.2f, 800.4f, -10.0f, 9999.0f));   // both edges nearest one point
    MAIN_VIEW_STATE.VERT_AUTOSCALE = false;
    ASSERT_EQ(ZOOM_MAIN_VIEW({700, -50}, {900, 300}), ZOOM_FOLLOW::REFRESH);
    EXPECT_EQ(MAIN_RGN_WINDOW.YMAX, MAIN_VIEW_STATE.PILE_YMAX);   // the box reached above it
}

TEST_F(Zoom, DragOwnerAndStripDrag) {
    EXPECT_EQ(DICTATE_TARGET({500, 200}, {600, 480}), DICTATE_MAIN);
    EXPECT_EQ(DICTATE_TARGET({500, 420}, {600, 480}), DICTATE_STRIP);   // press in the gap
    EXPECT_EQ(DICTATE_TARGET({500, 420}, {600, 200}), DICTATE_MAIN);
    EXPECT_EQ(DICTATE_TARGET({0, 200}, {600, 420}), DICTATE_NONE);       // left column is outside
    EXPECT_EQ(ZOOM_ERR_VIEW({100, 470}, {103, 470}), ZOOM_FOLLOW::NOTHING);
    MAIN_VIEW_STATE.VERT_AUTOSCALE = false;
    EXPECT_EQ(ZOOM_ERR_VIEW({100, 470}, {104, 470}), ZOOM_FOLLOW::STRIP_REPAINT);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 100.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 104.0f);
    EXPECT_LT(MAIN_RGN_WINDOW.YMIN, MAIN_RGN_WINDOW.YMAX);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_RGN[SLOT(MAIN_VIEW_STATE.ZOOM_DEPTH)].XMAX, 104.0f);
}
