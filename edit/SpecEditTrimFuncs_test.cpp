// Trimming at the cross-hair and the x range reset.
#include "edit/SpecEditTrimFuncs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "edit/SpecUNDO.h"
#include "plot/PlotTestSupport.h"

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
    // Ranges leave out the point on the upper end (x = 70).
    EXPECT_EQ(SPECDATA.Y_EXTREMES[0], (std::array<float, 2>{1.0f, 7.0f}));
    EXPECT_EQ(SPECDATA.Y_EXTREMES[1], (std::array<float, 2>{5.0f, 13.0f}));
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MIN_VERT[0], 1.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[1], 13.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_HORZ[1], 70.0f);
}
