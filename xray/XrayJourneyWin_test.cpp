// The whole X-ray journey on the real main window with the shipped examples, as a user
// takes it: open the measured pattern, open the X-Ray page, find the peaks, import the
// example pattern file, make its phase the current one and refine; the refined cell must
// be the cell the example was made from, for quartz alone and for halite beside quartz.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "refine-tab/XrayRefineDialogRoutines.h"
#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"
#include "xray/XrayPrefDialogRoutines.h"

namespace {

std::string ITEM_TEXT(HWND page, int id) {
    char t[128] = "";
    GetDlgItemTextA(page, id, t, sizeof t);
    return t;
}

// The number at the start of a cell field ("4.91342(12)" or "[4.9134]").
double NUMBER_IN(const std::string& text) {
    const std::size_t start = text.find_first_of("0123456789.-");
    return start == std::string::npos ? std::nan("") : std::atof(text.c_str() + start);
}

// The cells the examples were made from (examples/make_examples.py).
constexpr double QUARTZ_A = 4.9134, QUARTZ_C = 5.4052, HALITE_A = 5.6402;

class XrayJourney : public AppTest {
  protected:
    XrayJourney() : AppTest("vx_journey_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};   // a first start: no preferences file yet
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        HKL_TOL = 1.0f;
        PEAK_SEARCH_TOL = 0.0f;
        WAVE_BUFF1.clear();
        WAVE_BUFF2.clear();
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 10, 10, 1100, 750, SWP_NOZORDER);
        PUMP();
    }
    void TearDown() override {
        AppTest::TearDown();
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
    }
    // The spectrum opened as a file named at start or dropped on the window is.
    void OPEN(const char* example) {
        WORK_FILE = EXAMPLE(example);
        READ_SPECDATA_FILE(3);
        PUMP();
        ASSERT_EQ(NUM_SPECTRA, 1) << example;
    }
    // A click on a button of a page, as the mouse gives it.
    static void CLICK(HWND page, int id) {
        SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0);
        PUMP();
    }
    static void XRAY_TAB(int index) {
        TabCtrl_SetCurSel(WINDOW_HANDLES.HXRAY_TAB, index);
        NMHDR note{WINDOW_HANDLES.HXRAY_TAB, IDC_XP_TAB, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(WINDOW_HANDLES.HXRAY_PAGE, WM_NOTIFY, IDC_XP_TAB, reinterpret_cast<LPARAM>(&note));
        PUMP();
    }
    // "Import DIF File" with the example pattern file chosen in the file dialog.
    static void IMPORT(const char* example) {
        static std::string chosen;
        chosen = EXAMPLE(example);
        XRAY_PAGE.CHOOSE_DIFFRACTION_FILE = [](std::string& path) {
            path = chosen;
            return true;
        };
        CLICK(WINDOW_HANDLES.HXRAY_IMPORT_PAGE, IDC_IMP_IMPORT);
    }
    static int PATTERN_NAMED(const char* title) {
        for (int f = 1; f <= NUM_DIFF_FILES; ++f)
            if (TRIM(DIFF_FILE_ARRAYS.NAME[SLOT(f)]) == title) return f;
        return 0;
    }
    // A double click on a row of the import list: shows or hides that pattern.
    static void DOUBLE_CLICK_PATTERN(int f) {
        NMITEMACTIVATE n{};
        n.hdr.hwndFrom = WINDOW_HANDLES.HXRAY_IMPORT_LIST;
        n.hdr.idFrom = IDC_IMP_LIST;
        n.hdr.code = NM_DBLCLK;
        n.iItem = f - 1;
        SendMessageA(WINDOW_HANDLES.HXRAY_IMPORT_PAGE, WM_NOTIFY, IDC_IMP_LIST, reinterpret_cast<LPARAM>(&n));
        PUMP();
    }
    // The reflection lines of the last refinement input file.
    static int REFLECTIONS_REFINED() {
        std::vector<std::string> lines;
        if (!READ_TEXT_LINES(REFINE_IN_PATH, lines)) return 0;
        return static_cast<int>(std::count_if(lines.begin() + std::min<std::size_t>(3, lines.size()), lines.end(),
                                              [](const std::string& l) { return !TRIM(l).empty(); }));
    }
};

TEST_F(XrayJourney, FindPeaksImportActivateRefineGivesTheExamplesOwnCell) {
    OPEN("quartz_xray.zirvo");
    COMMAND(IDM_MODE_XRAY);
    PUMP();
    ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    const HWND refine = WINDOW_HANDLES.HXRAY_REFINE_PAGE;
    ASSERT_TRUE(IsWindowVisible(refine));
    EXPECT_EQ(PREFERENCES.DOUBLET_MODE, 2);   // the start value fits the doublets of the example
    EXPECT_FLOAT_EQ(PREFERENCES.WAVELENGTH1, 1.540562f);

    // Find Peaks: "Auto Find/Fit Peaks" ticked, then "Fit Peak(s)"
    ANSWER_QUESTIONS();
    CLICK(refine, IDC_XRR_AUTO_FIND);
    ASSERT_EQ(IsDlgButtonChecked(refine, IDC_XRR_AUTO_FIND), static_cast<UINT>(BST_CHECKED));
    CLICK(refine, IDC_XRR_FIT_PEAKS);
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
    const auto& s = X_RAY_PEAK_STORE;
    ASSERT_GE(s.NUM_PEAKS, 8);
    EXPECT_EQ(SendMessageA(WINDOW_HANDLES.HXRAY_PEAK_LIST, LVM_GETITEMCOUNT, 0, 0), s.NUM_PEAKS);
    // the strongest line, 101, found at its K-alpha-1 position with a doublet fit
    const auto strongest = std::max_element(s.PEAK_INTS.begin(), s.PEAK_INTS.begin() + s.NUM_PEAKS) - s.PEAK_INTS.begin();
    EXPECT_NEAR(s.PEAK_LOCS[static_cast<std::size_t>(strongest)], 26.640f, 0.005f);

    // "Imported Files": "Import DIF File" with the example pattern file
    XRAY_TAB(2);
    IMPORT("patterns.out");
    ASSERT_EQ(NUM_DIFF_FILES, 2);
    const int quartz = PATTERN_NAMED("Quartz");
    ASSERT_GT(quartz, 0);
    // the best-matching pattern comes first and is shown; a double click on a row shows
    // or hides a pattern, so make sure only quartz is shown
    EXPECT_EQ(quartz, 1);
    for (int f = 1; f <= NUM_DIFF_FILES; ++f)
        if ((DIFF_FILE_ARRAYS.ACTIVE[SLOT(f)][1] != 0) != (f == quartz)) DOUBLE_CLICK_PATTERN(f);
    ASSERT_EQ(CURRENT_DIFF, quartz);

    // "Refinement": the peaks take their hkl from the current pattern; "Refine"
    XRAY_TAB(0);
    EXPECT_EQ(ITEM_TEXT(refine, IDC_XRR_TITLE), "Quartz");
    EXPECT_EQ(ITEM_TEXT(refine, IDC_XRR_CRYSTAL_SYSTEM), "Hexagonal");
    ASSERT_EQ(CHECK_FOR_REFINE(quartz), 2);   // more indexed peaks than free parameters: least squares
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(refine, IDC_XRR_REFINE)));
    CLICK(refine, IDC_XRR_REFINE);
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;

    EXPECT_GE(REFLECTIONS_REFINED(), 8);
    const double a = NUMBER_IN(ITEM_TEXT(refine, IDC_XRR_CELL_A));
    const double b = NUMBER_IN(ITEM_TEXT(refine, IDC_XRR_CELL_B));
    const double c = NUMBER_IN(ITEM_TEXT(refine, IDC_XRR_CELL_C));
    EXPECT_NEAR(a, QUARTZ_A, 0.001) << ITEM_TEXT(refine, IDC_XRR_CELL_A);
    EXPECT_NEAR(b, QUARTZ_A, 0.001) << ITEM_TEXT(refine, IDC_XRR_CELL_B);
    EXPECT_NEAR(c, QUARTZ_C, 0.001) << ITEM_TEXT(refine, IDC_XRR_CELL_C);
    EXPECT_NE(ITEM_TEXT(refine, IDC_XRR_CELL_A).find('('), std::string::npos);   // a refined value with its error
    EXPECT_EQ(ITEM_TEXT(refine, IDC_XRR_CELL_GAMMA), "[120]");
    const auto& cell = s.CELL_PARMS[SLOT(quartz)];
    EXPECT_NEAR(cell[0][0], QUARTZ_A, 0.001);
    EXPECT_NEAR(cell[0][2], QUARTZ_C, 0.001);
    EXPECT_LT(std::fabs(s.MACH_ERR[SLOT(quartz)]), 0.01f);   // the example has no zero shift

    // Run by hand with VX_SCREENSHOT_DIR (a Windows folder) and this test alone, it saves the
    // program's windows at this point, hkl lines and refined cell, as xray-journey.bmp.
    if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"); dir && *dir) {
        RECT main_rect{}, panel_rect{}, both{};
        GetWindowRect(main_, &main_rect);
        GetWindowRect(WINDOW_HANDLES.HPANEL, &panel_rect);
        UnionRect(&both, &main_rect, &panel_rect);
        RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RedrawWindow(WINDOW_HANDLES.HPANEL, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PUMP_FOR(500);
        EXPECT_TRUE(SAVE_SCREEN_BMP(both, std::string(dir) + "\\xray-journey.bmp"));
    }
}

// The two-phase example: a tighter hkl tolerance keeps the peaks of one phase from being
// indexed by the other; showing only halite makes it the current pattern.
TEST_F(XrayJourney, TwoPhaseExampleRefinesTheHaliteShownWithATighterTolerance) {
    OPEN("quartz_halite_xray.zirvo");
    COMMAND(IDM_MODE_XRAY);
    PUMP();
    ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    const HWND refine = WINDOW_HANDLES.HXRAY_REFINE_PAGE, pref = WINDOW_HANDLES.HXRAY_PREF_PAGE;

    // "Preferences": "(hkl) Peak Assign Tolerance" 0.3, "Set"
    XRAY_TAB(3);
    SetDlgItemTextA(pref, IDC_XPREF_HKL_TOL, "0.3");
    CLICK(pref, IDC_XPREF_SET_HKL);
    EXPECT_FLOAT_EQ(HKL_TOL, 0.3f);

    XRAY_TAB(0);
    ANSWER_QUESTIONS();
    CLICK(refine, IDC_XRR_AUTO_FIND);
    CLICK(refine, IDC_XRR_FIT_PEAKS);
    ASSERT_GE(X_RAY_PEAK_STORE.NUM_PEAKS, 8);

    XRAY_TAB(2);
    IMPORT("patterns.out");
    ASSERT_EQ(NUM_DIFF_FILES, 2);
    const int halite = PATTERN_NAMED("Halite");
    ASSERT_GT(halite, 0);
    for (int f = 1; f <= NUM_DIFF_FILES; ++f)
        if ((DIFF_FILE_ARRAYS.ACTIVE[SLOT(f)][1] != 0) != (f == halite)) DOUBLE_CLICK_PATTERN(f);
    ASSERT_EQ(CURRENT_DIFF, halite);

    XRAY_TAB(0);
    EXPECT_EQ(ITEM_TEXT(refine, IDC_XRR_TITLE), "Halite");
    EXPECT_EQ(ITEM_TEXT(refine, IDC_XRR_CRYSTAL_SYSTEM), "Cubic");
    ASSERT_EQ(CHECK_FOR_REFINE(halite), 2);
    CLICK(refine, IDC_XRR_REFINE);
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
    EXPECT_GE(REFLECTIONS_REFINED(), 5);
    EXPECT_NEAR(NUMBER_IN(ITEM_TEXT(refine, IDC_XRR_CELL_A)), HALITE_A, 0.001) << ITEM_TEXT(refine, IDC_XRR_CELL_A);
    EXPECT_EQ(ITEM_TEXT(refine, IDC_XRR_CELL_ALPHA), "[90]");
}

}  // namespace
