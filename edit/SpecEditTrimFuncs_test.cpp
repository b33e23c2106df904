// Trimming at the cross-hair and the x range reset.
#include "edit/SpecEditTrimFuncs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "edit/SpecUNDO.h"
#include "plot/PlotTestSupport.h"
#include "plot/SecRgnViewer.h"

TEST(Trimming, CutsBySideAndDirection) {
    struct Case { int mode, direction, point; bool runs; int count; float first; };
    const Case cases[] = {
        {1, 1, 40, true, 61, 40.0f}, {2, 1, 40, true, 40, 1.0f},  {1, 2, 40, true, 40, 1.0f},
        {2, 2, 40, true, 61, 40.0f}, {1, 1, 1, false, 100, 1.0f}, {2, 1, 100, true, 100, 1.0f},
        {2, 2, 1, true, 100, 1.0f},  {3, 1, 40, false, 100, 1.0f}, {1, 1, 101, false, 100, 1.0f},
    };
    for (const Case& c : cases) {
        RESET_PLOT_STATE();
        LOAD_SPECTRUM(RAMP(100, 1.0f, 1.0f), RAMP(100, 11.0f, 1.0f));
        PREFERENCES.X_DIRECTION = c.direction;
        MAIN_VIEW_STATE.CROSSHAIR_ON = true;
        MAIN_VIEW_STATE.CROSS_SPEC = 1;
        MAIN_VIEW_STATE.CROSS_POINT = c.point;
        EXPECT_EQ(TRIM_AT_CROSSHAIR(c.mode), c.runs) << c.mode << " " << c.direction << " " << c.point;
        EXPECT_EQ(SPECDATA.NUMDATA[0], c.count);
        EXPECT_EQ(SPECDATA.X[0][0], c.first);
        EXPECT_EQ(SPECDATA.Y[0][0], c.first + 10.0f);
    }
    RESET_PLOT_STATE();
    LOAD_SPECTRUM(RAMP(10, 1.0f, 1.0f), RAMP(10, 1.0f, 1.0f));
    MAIN_VIEW_STATE.CROSS_SPEC = 1;
    MAIN_VIEW_STATE.CROSS_POINT = 5;
    EXPECT_FALSE(TRIM_AT_CROSSHAIR(2));   // cross-hair off
}

TEST(Trimming, CutOfAnotherSpectrumCanBeUndone) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "vx_trim_undo";
    fs::remove_all(root);
    fs::create_directories(root / "UndoRecords");
    PROGRAM_FOLDER = root.string() + "/";
    RESET_PLOT_STATE();
    int u = 0, r = 0;
    UNDO_STORE_ACTION(UNDO_PREPARE, 9, u, r);
    LOAD_SPECTRUM(RAMP(10, 1.0f, 1.0f), RAMP(10, 1.0f, 1.0f));
    LOAD_SPECTRUM(RAMP(10, 5.0f, 1.0f), RAMP(10, 50.0f, 1.0f));
    MAIN_VIEW_STATE.CROSSHAIR_ON = true;
    MAIN_VIEW_STATE.CROSS_SPEC = 2;
    MAIN_VIEW_STATE.CROSS_POINT = 4;
    ASSERT_TRUE(TRIM_AT_CROSSHAIR(2));
    EXPECT_EQ(SPECDATA.NUMDATA[1], 4);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(SPECDATA.NUMDATA[0], 10);
    PRIMARY_SPEC = 2;
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(SPECDATA.NUMDATA[1], 10);
    EXPECT_EQ(SPECDATA.Y[1][9], 59.0f);
    fs::remove_all(root);
}

TEST(ResetXvals, ViewEdgesBeyondTheDataMoveOntoIt) {
    RESET_PLOT_STATE();
    LOAD_SPECTRUM(RAMP(11, 0.0f, 10.0f), RAMP(11, 1.0f, 1.0f));   // x 0..100
    LOAD_SPECTRUM(RAMP(6, 20.0f, 10.0f), RAMP(6, 5.0f, 2.0f));    // x 20..70
    MAIN_RGN_WINDOW.XMIN = -50.0f;
    MAIN_RGN_WINDOW.XMAX = 60.0f;
    SPECDATA.NUMDATA[0] = 8;   // slot 1 now ends at 70
    RESET_XVALS();
    EXPECT_EQ(MAIN_VIEW_STATE.DATA_XMIN, 0.0f);
    EXPECT_EQ(MAIN_VIEW_STATE.DATA_XMAX, 70.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 0.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 60.0f);
    // Every point counts, the one on the upper end (x = 70) too.
    EXPECT_EQ(SPECDATA.Y_EXTREMES[0], (std::array<float, 2>{1.0f, 8.0f}));
    EXPECT_EQ(SPECDATA.Y_EXTREMES[1], (std::array<float, 2>{5.0f, 15.0f}));
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MIN_VERT[0], 1.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[0], 8.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[1], 15.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_HORZ[1], 70.0f);
}

// A view that no longer meets the data after the points changed shows all data; one that
// still meets them keeps what it can.
TEST(ResetXvals, ViewAwayFromTheDataShowsAllData) {
    struct Case { float view_lo, view_hi; int keep_from, keep_to; float want_lo, want_hi; };
    const Case cases[] = {
        {80.0f, 100.0f, 1, 40, 1.0f, 40.0f},    // scrolled right of a right cut
        {1.0f, 10.0f, 40, 100, 40.0f, 100.0f},   // left of a left cut
        {20.0f, 40.0f, 40, 100, 40.0f, 100.0f},  // meets the data in one point only
        {30.0f, 60.0f, 40, 100, 40.0f, 60.0f},   // still meets them
    };
    for (const Case& c : cases) {
        RESET_PLOT_STATE();
        LOAD_SPECTRUM(RAMP(100, 1.0f, 1.0f), RAMP(100, 1.0f, 1.0f));
        MAIN_VIEW_STATE.ZOOMED_OUT = false;
        MAIN_RGN_WINDOW.XMIN = c.view_lo;
        MAIN_RGN_WINDOW.XMAX = c.view_hi;
        MAIN_RGN_WINDOW.YMIN = 50.0f;
        auto& x = SPECDATA.X[0];
        std::copy(x.begin() + (c.keep_from - 1), x.begin() + c.keep_to, x.begin());
        SPECDATA.NUMDATA[0] = c.keep_to - c.keep_from + 1;
        RESET_XVALS();
        EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, c.want_lo) << c.view_lo;
        EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, c.want_hi) << c.view_lo;
        if (c.want_hi - c.want_lo > c.view_hi - c.view_lo) {
            EXPECT_TRUE(MAIN_VIEW_STATE.ZOOMED_OUT);
            EXPECT_EQ(MAIN_RGN_WINDOW.YMIN, MAIN_VIEW_STATE.PILE_YMIN);
        }
    }
}

// A spectrum whose largest intensity is its last point keeps that point in its range
// (strip window and band) through a trim, its Undo and its Redo.
TEST(Trimming, LastPointMaximumStaysInRangeThroughUndoAndRedo) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "vx_trim_last_max";
    fs::remove_all(root);
    fs::create_directories(root / "UndoRecords");
    PROGRAM_FOLDER = root.string() + "/";
    RESET_PLOT_STATE();
    int u = 0, r = 0;
    UNDO_STORE_ACTION(UNDO_PREPARE, 9, u, r);
    std::vector<float> y = RAMP(50, 10.0f, 0.0f);
    y[20] = 300.0f;   // a band inside
    y[49] = 900.0f;   // the maximum on the last point
    LOAD_SPECTRUM(RAMP(50, 1.0f, 1.0f), y);
    UNDO_STORE_ACTION(UNDO_REGISTER, 0, u, r);
    const auto check = [](float want_max, const char* when) {
        EXPECT_EQ(SPECDATA.Y_EXTREMES[0][1], want_max) << when;
        EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[0], want_max) << when;
        SEC_SCREEN_SETUP();
        EXPECT_EQ(SEC_RGN_WINDOW.YMAX, want_max) << when;
    };
    MAIN_VIEW_STATE.CROSSHAIR_ON = true;
    MAIN_VIEW_STATE.CROSS_SPEC = 1;
    MAIN_VIEW_STATE.CROSS_POINT = 10;
    ASSERT_TRUE(TRIM_AT_CROSSHAIR(1));   // x 10..50 stay
    check(900.0f, "trim");
    ASSERT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    RESET_XVALS();
    check(900.0f, "undo");
    ASSERT_TRUE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r));
    RESET_XVALS();
    check(900.0f, "redo");
    MAIN_VIEW_STATE.CROSS_POINT = 20;
    ASSERT_TRUE(TRIM_AT_CROSSHAIR(2));   // the last point goes: the band's maximum remains
    check(300.0f, "second trim");
    fs::remove_all(root);
}
