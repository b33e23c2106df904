// The SpecEdit page in the real main panel, driven with messages: the removal mode and
// the panel's mode, Apply in both modes with its undo state, double clicks that mark a
// zone, and the Noise Level control.
#include "edit/SpecEditDialogWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "edit/CREfuncsWin.h"
#include "edit/SpecUNDOWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/Region_Functs.h"
#include "plot/SecRgnViewer.h"
#include "plot/SpecRgnArrays.h"
#include "resources/resource.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/VeldrimaxWin.h"
#include "tests/WinTestSupport.h"

namespace {

// A rising line with a little alternating noise and one spike at index 40 (x = 140),
// in values that the undo records keep exactly.
constexpr int N_POINTS = 100;
constexpr int SPIKE = 40;
float LINE(int i) { return 200.0f + 0.5f * static_cast<float>(i); }
std::vector<float> SPECTRUM_Y() {
    std::vector<float> y(N_POINTS);
    for (int i = 0; i < N_POINTS; ++i) y[static_cast<std::size_t>(i)] = LINE(i) + (i % 2 ? 1.0f : -1.0f);
    y[SPIKE] = 5000.0f;
    return y;
}

class SpecEditPage : public AppTest {
  protected:
    SpecEditPage() : AppTest("vx_specedit_") {}
    void SetUp() override {
        RESET_COLLECTION_AND_VIEW();
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        SPECEDIT_PAGE = SPECEDIT_PAGE_RECORD{};   // a fresh run
        MANCRE_NOISE = 0.0f;
        PREFERENCES = PREFERENCES_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 10, 10, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
        PUMP();
    }
    void LOAD() {
        LOAD_BY_HAND(RAMP(N_POINTS, 100.0f, 1.0f), SPECTRUM_Y(), "sample", folder_);
        CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);
        PUMP();
    }
    void OPEN_PANEL() {
        COMMAND(IDM_MODE_EDIT_SPECTRUM);
        PUMP();
        page_ = WINDOW_HANDLES.HSPECEDIT_PAGE;
        ASSERT_TRUE(IsWindow(page_));
    }
    void CLOSE_PANEL() {
        DestroyWindow(WINDOW_HANDLES.HPANEL);   // what "Finished" does after its question
        PUMP();
        ASSERT_FALSE(IsWindow(page_));
    }
    // A mouse click on a button of the page: the button takes the focus from whichever
    // control had it, then notifies the page.
    void CLICK(int id) {
        SendDlgItemMessageA(page_, id, BM_CLICK, 0, 0);
        PUMP();
    }
    // An up-down arrow as the control reports it: the new position, then the notice.
    void SCROLL_TO(int id, int position) {
        HWND updown = GetDlgItem(page_, id);
        SendMessageA(updown, UDM_SETPOS32, 0, position);
        SendMessageA(page_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(updown));
    }
    int POS(int id) { return static_cast<int>(SendDlgItemMessageA(page_, id, UDM_GETPOS32, 0, 0)); }
    bool CHECKED(int id) { return SendDlgItemMessageA(page_, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool ENABLED(int id) { return IsWindowEnabled(GetDlgItem(page_, id)) != FALSE; }
    // A double click in the main plot at world x, halfway up.
    void DOUBLE_CLICK_AT(float x) {
        const RGN_VIEW view = MAIN_VIEW();
        int px = 0, py = 0;
        CONVERT_WORLD_TO_PIXELS(view, x, 0.5f * (view.YMIN + view.YMAX), px, py);
        SendMessageA(main_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(px, py));
        PUMP();
    }
    bool UNDO_POSSIBLE() {
        bool u = false, r = false;
        CREATE_APPEND_UNDO_FILE(UNDO_ASK, 0, u, r);
        return u;
    }
    void UNDO() {
        COMMAND(IDM_UNDO);
        PUMP();
    }
    // Whether the main plot was asked to repaint since the last call.
    bool REPAINT_ASKED() {
        const bool asked = GetUpdateRect(main_, nullptr, FALSE) != FALSE;
        ValidateRect(main_, nullptr);
        return asked;
    }
    HWND page_ = nullptr;
};

}  // namespace

TEST_F(SpecEditPage, TemplateControls) {
    LOAD();
    OPEN_PANEL();
    const struct { int id; const char* cls; const char* text; } controls[] = {
        {IDC_SE_AUTO_CRE, "Button", "Auto Remove CRE"}, {IDC_SE_MANUAL_CRE, "Button", "Manual Remove CRE"},
        {IDC_SE_NOISE_LEVEL, "msctls_updown32", ""},    {IDC_SE_SLOPE_ADJUST, "msctls_updown32", ""},
        {IDC_SE_APPLY, "Button", "Apply"},              {IDC_SE_CLEAR, "Button", "Clear"},
    };
    for (const auto& c : controls) {
        HWND h = GetDlgItem(page_, c.id);
        ASSERT_TRUE(h) << c.id;
        char cls[64] = "", text[64] = "";
        GetClassNameA(h, cls, sizeof cls);
        GetWindowTextA(h, text, sizeof text);
        EXPECT_STREQ(cls, c.cls) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
    for (int id : {IDC_SE_NOISE_LEVEL, IDC_SE_SLOPE_ADJUST}) {
        int lo = 0, hi = 0;
        SendDlgItemMessageA(page_, id, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
        EXPECT_EQ(lo, -100);
        EXPECT_EQ(hi, 100);
        EXPECT_FALSE(SendDlgItemMessageA(page_, id, UDM_GETBUDDY, 0, 0));
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(page_, id), GWL_STYLE) & UDS_ARROWKEYS);
    }
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(page_, IDC_SE_AUTO_CRE), GWL_STYLE) & WS_GROUP);
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(page_, IDC_SE_MANUAL_CRE), GWL_STYLE) & WS_GROUP);
}

TEST_F(SpecEditPage, ChosenModeSetsThePanelModeAndSurvivesReopening) {
    LOAD();
    OPEN_PANEL();
    EXPECT_TRUE(IsWindowVisible(page_));
    EXPECT_TRUE(CHECKED(IDC_SE_MANUAL_CRE));
    EXPECT_FALSE(CHECKED(IDC_SE_AUTO_CRE));
    EXPECT_TRUE(ENABLED(IDC_SE_NOISE_LEVEL));
    EXPECT_TRUE(ENABLED(IDC_SE_SLOPE_ADJUST));
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_MANCRE);

    CLICK(IDC_SE_AUTO_CRE);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_AUTOCRE);
    EXPECT_TRUE(CHECKED(IDC_SE_AUTO_CRE));
    EXPECT_FALSE(CHECKED(IDC_SE_MANUAL_CRE));
    EXPECT_FALSE(ENABLED(IDC_SE_NOISE_LEVEL));
    EXPECT_FALSE(ENABLED(IDC_SE_SLOPE_ADJUST));

    // Another tab and back: the page sets its mode again when it is shown.
    ShowWindow(page_, SW_HIDE);
    ShowWindow(WINDOW_HANDLES.HFILEMANAGER_PAGE, SW_SHOW);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_FILE_MANAGER);
    ShowWindow(WINDOW_HANDLES.HFILEMANAGER_PAGE, SW_HIDE);
    ShowWindow(page_, SW_SHOW);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_AUTOCRE);

    CLOSE_PANEL();
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_AUTOCRE);   // kept; the plot ignores it now
    OPEN_PANEL();
    EXPECT_TRUE(CHECKED(IDC_SE_AUTO_CRE));
    EXPECT_FALSE(CHECKED(IDC_SE_MANUAL_CRE));
    EXPECT_FALSE(ENABLED(IDC_SE_NOISE_LEVEL));
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_AUTOCRE);

    CLICK(IDC_SE_MANUAL_CRE);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_MANCRE);
    EXPECT_TRUE(CHECKED(IDC_SE_MANUAL_CRE));
    EXPECT_TRUE(ENABLED(IDC_SE_NOISE_LEVEL));
    EXPECT_TRUE(ENABLED(IDC_SE_SLOPE_ADJUST));
}

// The spike sets the spectrum's whole range: once it is gone, the band, the pile limits
// and the strip follow the new intensities, so the spectrum is not left flat at the bottom.
TEST_F(SpecEditPage, AutomaticApplyAndToolBarEachAddOneUndoStateAndRefreshTheRange) {
    LOAD();
    const std::vector<float> spiky = SPECDATA.Y[0];
    OPEN_PANEL();
    CLICK(IDC_SE_AUTO_CRE);
    ASSERT_FALSE(UNDO_POSSIBLE());
    ASSERT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[0], 5000.0f);
    const auto range_follows_data = [](const char* when) {
        const float top = SPECDATA.Y_EXTREMES[0][1];
        EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[0], top) << when;
        EXPECT_EQ(SEC_RGN_WINDOW.YMAX, top) << when;
    };
    CLICK(IDC_SE_APPLY);
    EXPECT_NEAR(SPECDATA.Y[0][SPIKE], LINE(SPIKE), 1.5f);
    EXPECT_EQ(SPECDATA.Y_EXTREMES[0][1], SPECDATA.Y[0][N_POINTS - 1]);
    range_follows_data("page");
    EXPECT_TRUE(CHECKED(IDC_SE_AUTO_CRE));   // the choice stays
    UNDO();
    EXPECT_EQ(SPECDATA.Y[0], spiky);
    EXPECT_FALSE(UNDO_POSSIBLE());   // exactly one state was added
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[0], 5000.0f);

    // The tool bar's button sends the same command from its own window.
    ASSERT_GE(SendMessageA(HTOOLBAR, TB_COMMANDTOINDEX, IDM_AUTO_CRE, 0), 0);
    SendMessageA(main_, WM_COMMAND, IDM_AUTO_CRE, reinterpret_cast<LPARAM>(HTOOLBAR));
    PUMP();
    EXPECT_NEAR(SPECDATA.Y[0][SPIKE], LINE(SPIKE), 1.5f);
    range_follows_data("tool bar");
    UNDO();
    EXPECT_EQ(SPECDATA.Y[0], spiky);
    EXPECT_FALSE(UNDO_POSSIBLE());
}

// The keyboard focus on a radio button adds its focus bit to the button's state: Apply
// still runs the removal that is checked.
TEST_F(SpecEditPage, ApplyRunsTheCheckedRemovalWithTheFocusOnItsButton) {
    LOAD();
    OPEN_PANEL();
    CLICK(IDC_SE_AUTO_CRE);
    HWND radio = GetDlgItem(page_, IDC_SE_AUTO_CRE);
    SetFocus(radio);
    PUMP();
    const LRESULT state = SendMessageA(radio, BM_GETSTATE, 0, 0);
    ASSERT_EQ(state & BST_CHECKED, BST_CHECKED);
    ASSERT_NE(state, BST_CHECKED);   // more than the checked bit
    SendMessageA(page_, WM_COMMAND, IDC_SE_APPLY, 0);   // Apply without taking the focus
    PUMP();
    EXPECT_NEAR(SPECDATA.Y[0][SPIKE], LINE(SPIKE), 1.5f);
    EXPECT_TRUE(UNDO_POSSIBLE());
}

TEST_F(SpecEditPage, ManualZoneByTwoDoubleClicksThenApply) {
    LOAD();
    OPEN_PANEL();
    ASSERT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_MANCRE);
    const float b = SPECEDIT_PAGE.BASE_NOISE;
    ASSERT_GT(b, 0.0f);
    EXPECT_EQ(MANCRE_NOISE, b);
    const std::vector<float> before = SPECDATA.Y[0];
    DOUBLE_CLICK_AT(145.0f);
    EXPECT_TRUE(MODE_FLAGS.MANCRE_LEFT_SET);
    EXPECT_FALSE(MODE_FLAGS.MANCRE_RIGHT_SET);
    DOUBLE_CLICK_AT(135.0f);   // left of the first: the first becomes the right mark
    ASSERT_TRUE(MODE_FLAGS.MANCRE_RIGHT_SET);
    int i1 = 0, i2 = 0;
    ASSERT_TRUE(MANCRE_ZONE_POINTS(i1, i2));
    EXPECT_EQ(i1, 36);   // x = 135
    EXPECT_EQ(i2, 46);   // x = 145
    EXPECT_EQ(SPECDATA.Y[0], before);   // marks only

    CLICK(IDC_SE_APPLY);
    const std::vector<float>& y = SPECDATA.Y[0];
    // The zone lies on the straight line through its end points, within the noise.
    const float y1 = before[35], y2 = before[45];
    for (int k = 35; k <= 45; ++k) {
        const float line = y1 + (y2 - y1) * static_cast<float>(k - 35) / 10.0f;
        EXPECT_NEAR(y[static_cast<std::size_t>(k)], line, b * 1.001f + 1e-3f) << k;
    }
    EXPECT_LT(y[SPIKE], 300.0f);
    for (int k = 0; k < N_POINTS; ++k)
        if (k < 35 || k > 45) EXPECT_EQ(y[static_cast<std::size_t>(k)], before[static_cast<std::size_t>(k)]) << k;
    EXPECT_LT(SPECDATA.Y_EXTREMES[0][1], 300.0f);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_VERT[0], SPECDATA.Y_EXTREMES[0][1]);   // the band follows
    EXPECT_FALSE(MODE_FLAGS.MANCRE_LEFT_SET);
    EXPECT_FALSE(MODE_FLAGS.MANCRE_RIGHT_SET);
    EXPECT_EQ(MANCRE_ZONE[0], 0.0f);
    EXPECT_EQ(MANCRE_ZONE[1], 0.0f);

    UNDO();
    EXPECT_EQ(SPECDATA.Y[0], before);
    EXPECT_FALSE(UNDO_POSSIBLE());   // exactly one state was added
}

TEST_F(SpecEditPage, ApplyThatChangesNoPointAddsNoUndoState) {
    LOAD();
    OPEN_PANEL();
    const std::vector<float> before = SPECDATA.Y[0];
    DOUBLE_CLICK_AT(140.0f);   // one mark is no zone
    CLICK(IDC_SE_APPLY);
    EXPECT_EQ(SPECDATA.Y[0], before);
    EXPECT_FALSE(MODE_FLAGS.MANCRE_LEFT_SET);
    EXPECT_FALSE(UNDO_POSSIBLE());
    // Automatic removal on a spectrum without spikes changes nothing either.
    SPECDATA.Y[0][SPIKE] = LINE(SPIKE) + 1.0f;
    const std::vector<float> clean = SPECDATA.Y[0];
    CLICK(IDC_SE_AUTO_CRE);
    CLICK(IDC_SE_APPLY);
    EXPECT_EQ(SPECDATA.Y[0], clean);
    EXPECT_FALSE(UNDO_POSSIBLE());
}

TEST_F(SpecEditPage, NoiseLevelClicksSetTheAmplitudeAndRepaintOnChange) {
    LOAD();
    OPEN_PANEL();
    const float b = SPECEDIT_PAGE.BASE_NOISE;
    ASSERT_GT(b, 0.0f);
    PUMP();
    REPAINT_ASKED();
    SCROLL_TO(IDC_SE_NOISE_LEVEL, 1);
    EXPECT_FLOAT_EQ(MANCRE_NOISE, 1.1f * b);
    EXPECT_TRUE(REPAINT_ASKED());
    SCROLL_TO(IDC_SE_NOISE_LEVEL, 1);   // same position: no repaint
    EXPECT_FALSE(REPAINT_ASKED());
    SCROLL_TO(IDC_SE_NOISE_LEVEL, 0);
    SCROLL_TO(IDC_SE_NOISE_LEVEL, -1);
    EXPECT_EQ(MANCRE_NOISE, b);
    EXPECT_TRUE(REPAINT_ASKED());
    SCROLL_TO(IDC_SE_NOISE_LEVEL, 10);
    SCROLL_TO(IDC_SE_SLOPE_ADJUST, 7);
    EXPECT_EQ(SPECEDIT_PAGE.LAST_SLOPE_POS, 7);

    // Apply puts both controls back to 0; the amplitude stays until the next click.
    CLICK(IDC_SE_APPLY);
    EXPECT_EQ(POS(IDC_SE_NOISE_LEVEL), 0);
    EXPECT_EQ(POS(IDC_SE_SLOPE_ADJUST), 0);
    EXPECT_FLOAT_EQ(MANCRE_NOISE, 2.0f * b);
    SCROLL_TO(IDC_SE_NOISE_LEVEL, 1);
    EXPECT_FLOAT_EQ(MANCRE_NOISE, 1.1f * b);

    // B is fixed when the page is made: the panel opened again takes the noise afresh.
    CLOSE_PANEL();
    OPEN_PANEL();
    EXPECT_EQ(SPECEDIT_PAGE.BASE_NOISE, b);
}

TEST_F(SpecEditPage, ClearDropsTheMarksAndLeavingThePageKeepsThem) {
    LOAD();
    OPEN_PANEL();
    DOUBLE_CLICK_AT(135.0f);
    DOUBLE_CLICK_AT(145.0f);
    ASSERT_TRUE(MODE_FLAGS.MANCRE_RIGHT_SET);
    ShowWindow(page_, SW_HIDE);
    ShowWindow(WINDOW_HANDLES.HFILEMANAGER_PAGE, SW_SHOW);
    EXPECT_TRUE(MODE_FLAGS.MANCRE_RIGHT_SET);
    ShowWindow(WINDOW_HANDLES.HFILEMANAGER_PAGE, SW_HIDE);
    REPAINT_ASKED();
    ShowWindow(page_, SW_SHOW);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_MANCRE);
    EXPECT_TRUE(REPAINT_ASKED());   // the preview is painted again
    CLICK(IDC_SE_CLEAR);
    EXPECT_FALSE(MODE_FLAGS.MANCRE_LEFT_SET);
    EXPECT_FALSE(MODE_FLAGS.MANCRE_RIGHT_SET);
    DOUBLE_CLICK_AT(135.0f);
    CLOSE_PANEL();   // the marks go with the page
    EXPECT_FALSE(MODE_FLAGS.MANCRE_LEFT_SET);
}
