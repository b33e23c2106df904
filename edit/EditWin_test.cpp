// Spectrum editing in the real main window under Wine: background removal with the real
// driver (its failures are in BaselineWithKovinWin_test.cpp); undo, trimming and the
// cosmic-ray commands through the window's own commands.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "edit/BaselineWithKovinWin.h"
#include "edit/CREfuncsWin.h"
#include "edit/SpecEditTrimFuncsWin.h"
#include "edit/SpecUNDOWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SecRgnViewer.h"
#include "plot/SpecRgnArrays.h"
#include "plot/SpecRgnPainterWin.h"
#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A fluorescence slope with two bands, in values that free-form text keeps exactly.
std::vector<float> SPECTRUM_Y(int n) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float v = 200.0f + 0.5f * static_cast<float>(i);
        if (std::abs(i - 150) < 6) v += 400.0f;
        if (std::abs(i - 300) < 4) v += 250.0f;
        y[static_cast<std::size_t>(i)] = v;
    }
    return y;
}

// A blank and a percent sign in the install folder must not break the driver's input.
class Edit : public AppTest {
  protected:
    Edit() : AppTest("vx edit 100%done ") {}
    void SetUp() override {
        RESET_COLLECTION_AND_VIEW();
        PREFERENCES.X_DIRECTION = 1;
        KOVIN_GLOBALS = KOVIN_GLOBALS_RECORD{};
        AppTest::SetUp();
    }
    void BEFORE_START() override { fs::create_directories(folder_ + "KovinSoft"); }
    void LOAD(int n) {
        LOAD_BY_HAND(RAMP(n, 100.0f, 1.0f), SPECTRUM_Y(n), "sample", folder_);
        CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);
        PUMP();
    }
    void INSTALL_DRIVER() {
        for (const char* f : {"kvshell.exe", "KVNDLL32.dll", "PeakProfile.txt"})
            fs::copy_file(EXE_FOLDER() + f, folder_ + "KovinSoft\\" + f, fs::copy_options::overwrite_existing);
    }
    std::pair<bool, bool> ASK() {
        bool u = false, r = false;
        CREATE_APPEND_UNDO_FILE(UNDO_ASK, 0, u, r);
        return {u, r};
    }
};

}  // namespace

TEST_F(Edit, RemoveBackgroundWithTheRealDriverAndUndoIt) {
    INSTALL_DRIVER();
    LOAD(400);
    const std::vector<float> before = SPECDATA.Y[0];
    SendMessageA(main_, WM_COMMAND, IDM_AUTO_BACKGROUND, 0);
    PUMP();
    const std::vector<float>& after = SPECDATA.Y[0];
    ASSERT_NE(after, before);
    // The edge baseline follows the slope under the bands: what stays is mostly the bands.
    double sum_before = 0.0, sum_after = 0.0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        sum_before += before[i];
        sum_after += after[i];
        EXPECT_GE(after[i], 0.0f);
    }
    EXPECT_LT(sum_after, 0.5 * sum_before);
    EXPECT_GT(after[150], after[50] + 200.0f);   // the band stands out of what is left
    EXPECT_EQ(SPECDATA.X[0][0], 100.0f);
    EXPECT_EQ(ASK(), std::make_pair(true, false));
    // this copy's exchange files are gone; only what was installed stays
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder_ + "KovinSoft")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"KVNDLL32.dll", "PeakProfile.txt", "kvshell.exe"}));
    const std::vector<float> removed = after;

    SendMessageA(main_, WM_COMMAND, IDM_UNDO, 0);
    PUMP();
    EXPECT_EQ(SPECDATA.Y[0], before);
    EXPECT_EQ(ASK(), std::make_pair(false, true));
    SendMessageA(main_, WM_COMMAND, IDM_REDO, 0);
    PUMP();
    for (std::size_t i = 0; i < removed.size(); ++i) EXPECT_NEAR(SPECDATA.Y[0][i], removed[i], 1e-3f) << i;
}

TEST_F(Edit, TrimAndAutoCreCommandsAreUndoable) {
    LOAD(100);
    SPECDATA.Y[0][40] = 5000.0f;   // a spike, recorded as an edit
    CREATE_APPEND_UNDO_FILE(UNDO_RECORD);
    const std::vector<float> spiky = SPECDATA.Y[0];
    SendMessageA(main_, WM_COMMAND, IDM_AUTO_CRE, 0);
    PUMP();
    EXPECT_NEAR(SPECDATA.Y[0][40], 220.0f, 0.01f);
    MAIN_VIEW_STATE.CROSSHAIR_ON = true;
    MAIN_VIEW_STATE.CROSS_SPEC = 1;
    MAIN_VIEW_STATE.CROSS_POINT = 30;
    SendMessageA(main_, WM_COMMAND, IDM_TRIM_RIGHT, 0);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], 30);
    EXPECT_EQ(MAIN_VIEW_STATE.DATA_XMAX, 129.0f);
    SendMessageA(main_, WM_COMMAND, IDM_UNDO, 0);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], 100);
    EXPECT_EQ(MAIN_VIEW_STATE.DATA_XMAX, 199.0f);
    SendMessageA(main_, WM_COMMAND, IDM_UNDO, 0);
    PUMP();
    EXPECT_EQ(SPECDATA.Y[0], spiky);
}

// A cut made while the view shows another part of the spectrum leaves nothing of that
// view: the plot then shows all data, after the cut and after Undo and Redo alike.
TEST_F(Edit, TrimWhileScrolledAwayStillShowsTheData) {
    LOAD(100);   // x 100 to 199
    const auto view_on = [&](float lo, float hi) {
        MAIN_VIEW_STATE.ZOOMED_OUT = false;
        MAIN_RGN_WINDOW.XMIN = lo;
        MAIN_RGN_WINDOW.XMAX = hi;
        AFTERUPDATESP(REPAINT_ALL);
        PUMP();
    };
    const auto shows = [&](float lo, float hi, const char* when) {
        UpdateWindow(main_);
        PUMP();
        EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, lo) << when;
        EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, hi) << when;
        EXPECT_GT(PAINT_SEGMENTS_LAST, 0) << when;   // the spectrum is drawn
    };
    view_on(170.0f, 190.0f);
    MAIN_VIEW_STATE.CROSSHAIR_ON = true;
    MAIN_VIEW_STATE.CROSS_SPEC = 1;
    MAIN_VIEW_STATE.CROSS_POINT = 30;   // x = 129, left of the view
    SendMessageA(main_, WM_COMMAND, IDM_TRIM_RIGHT, 0);
    PUMP();
    ASSERT_EQ(SPECDATA.NUMDATA[0], 30);
    shows(100.0f, 129.0f, "trim");
    SendMessageA(main_, WM_COMMAND, IDM_UNDO, 0);
    PUMP();
    shows(100.0f, 129.0f, "undo");   // the view still meets the data: kept
    view_on(150.0f, 199.0f);
    SendMessageA(main_, WM_COMMAND, IDM_REDO, 0);
    PUMP();
    shows(100.0f, 129.0f, "redo");
}

// A file where the undo folder belongs: the spectrum opens without a record.
class EditWithoutUndoFolder : public Edit {
  protected:
    void BEFORE_START() override {
        Edit::BEFORE_START();
        ASSERT_TRUE(WRITE_FILE_BYTES(folder_ + "UndoRecords", "not a folder"));
    }
};

// Its first edit is made and told once as one that cannot be undone, with Undo and Redo
// not offered; once the file is gone, the next edit can be undone, back to the first
// one's result.
TEST_F(EditWithoutUndoFolder, TheFirstEditIsToldAndTheNextOneIsRecorded) {
    std::vector<float> y = SPECTRUM_Y(100);
    y[40] = 5000.0f;   // a spike
    std::string text;
    for (std::size_t i = 0; i < y.size(); ++i) text += std::to_string(100 + i) + " " + std::to_string(y[i]) + "\r\n";
    ASSERT_TRUE(WRITE_FILE_BYTES(folder_ + "sample.txt", text));
    OPEN_NAMED(folder_ + "sample.txt", 3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_CRE);
    PUMP();
    EXPECT_NEAR(SPECDATA.Y[0][40], 220.0f, 0.01f);   // made all the same
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, TTL_UNDO_NOT_RECORDED);
    EXPECT_EQ(QUESTIONS[0].text, UNDO_NOT_RECORDED_TEXT(folder_ + "UndoRecords\\"));
    EXPECT_EQ(ASK(), std::make_pair(false, false));
    const std::vector<float> cleaned = SPECDATA.Y[0];

    ASSERT_TRUE(fs::remove(folder_ + "UndoRecords"));
    MAIN_VIEW_STATE.CROSSHAIR_ON = true;
    MAIN_VIEW_STATE.CROSS_SPEC = 1;
    MAIN_VIEW_STATE.CROSS_POINT = 30;
    COMMAND(IDM_TRIM_RIGHT);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], 30);
    EXPECT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(ASK(), std::make_pair(true, false));
    COMMAND(IDM_UNDO);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], 100);
    EXPECT_EQ(SPECDATA.Y[0], cleaned);
}
