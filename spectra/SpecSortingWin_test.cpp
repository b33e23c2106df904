// Every road that replaces, deletes or chooses the primary spectrum on the real main
// window: afterwards no page shows the former primary spectrum's peaks, cell, refinement
// files or d-spacing; roads that keep the primary spectrum keep its work.
#include "spectra/SpecSortingWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <ostream>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "plot/Region_FunctsWin.h"
#include "raman-search/DotProdSearch.h"
#include "refine-tab/XrayRefineDialogRoutines.h"
#include "refine-tab/XrayRefineDialogRoutinesWin.h"
#include "resources/XrayPeakEdImportPages.h"
#include "resources/resource.h"
#include "shell/MainWindowStatusBarWin.h"
#include "shell/TextFiles.h"
#include "spectra/SpecDataManagerWin.h"
#include "spectra/SpecSorting.h"
#include "tests/WinTestSupport.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"
#include "xray/XrayDialogBox.h"

namespace {
std::string ITEM_TEXT(HWND page, int id) {
    char t[256] = "";
    GetDlgItemTextA(page, id, t, sizeof t);
    return t;
}

class PrimaryRoads : public AppTest {
  public:   // the road table below drives the program through these
    using AppTest::COMMAND;
    using AppTest::folder_;
    using AppTest::main_;
    PrimaryRoads() : AppTest("vx_primary_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        // The pointer off every window before the first one exists: a move to it made later
        // can still reach the plot with its former point (in the screen's centre) seconds
        // afterwards on a loaded machine, and show a reading of whatever is primary then.
        SetCursorPos(1279, 799);
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 0, 0, 1200, 760, SWP_NOZORDER);
        PUMP();
    }
    void TearDown() override {
        AppTest::TearDown();
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
    }
    // The X-ray pattern primary in slot 1, the two-phase pattern and a Raman spectrum
    // beside it, the X-Ray page open.
    void THREE_SPECTRA() {
        PREFERENCES.WAVELENGTH1 = 1.5405929f;
        OPEN_NAMED(EXAMPLE("quartz_xray.zirvo"), 3);
        OPEN_NAMED(EXAMPLE("quartz_halite_xray.zirvo"), 4);
        OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);
        ASSERT_EQ(NUM_SPECTRA, 3);
        if (MODE_FLAGS.PANEL_OPEN != PANEL_OPEN_VALUE) COMMAND(IDM_MODE_XRAY);
        PUMP();
        ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    }
    // Work on the primary spectrum as the user leaves it: two peaks in the list, a refined
    // cell on the refinement page, its input file and listing, the first peak in the peak
    // editor and its d-spacing in the status bar.
    void WORK_ON_PRIMARY() {
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, PEAK_RECORD{900.0f, 0.05f, 26.64f, 5.0f});
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, PEAK_RECORD{300.0f, 0.05f, 20.86f, 5.0f});
        XRAY_PAGE.UPDATE_PEAK_LIST();
        for (auto& cell : X_RAY_PEAK_STORE.CELL_PARMS)
            cell = {CELL_SIX{4.9134f, 4.9134f, 5.4052f, 90, 90, 120}, CELL_SIX{0.0001f, 0.0001f, 0.0002f, 0, 0, 0}};
        LIST_CELL_EDGES(WINDOW_HANDLES.HXRAY_REFINE_PAGE);
        REFINE_IN_PATH = folder_ + "1_refine.DAT";
        REFINE_OUT_PATH = folder_ + "1_refineRefine.out";
        ASSERT_TRUE(WRITE_TEXT_LINES(REFINE_IN_PATH, {"Quartz", "Hexagonal"}));
        ASSERT_TRUE(WRITE_TEXT_LINES(REFINE_OUT_PATH, {"listing"}));
        SET_UP_PEAKED_TAB_TO_ADJUST_PEAK(1);
        if (SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)] >= DTYPE_XRAY_ANGLE) {
            const PIXEL_BOX b = MAIN_RGN_BOX;
            DISPLAY_SBXRAY({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
        }
        PUMP();
        ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 2);
        ASSERT_NE(ITEM_TEXT(WINDOW_HANDLES.HXRAY_REFINE_PAGE, IDC_XRR_CELL_A).find('('), std::string::npos);
        ASSERT_NE(TRIM(ITEM_TEXT(WINDOW_HANDLES.HXRAY_PEAKED_PAGE, IDC_PE_LOCATION)), "");
    }
    // A row of the File Manager list selected alone.
    static void SELECT_ROW(int slot) {
        HWND list = GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST);
        LVITEMA none{};
        none.stateMask = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
        LVITEMA one{};
        one.stateMask = one.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(slot - 1), reinterpret_cast<LPARAM>(&one));
    }
    static void PAGE_COMMAND(int id) {
        HWND page = WINDOW_HANDLES.HFILEMANAGER_PAGE;
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        PUMP();
    }
    static void LIST_KEY(WORD key) {
        NMLVKEYDOWN k{};
        k.hdr.hwndFrom = GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST);
        k.hdr.idFrom = IDC_FM_LIST;
        k.hdr.code = LVN_KEYDOWN;
        k.wVKey = key;
        SendMessageA(WINDOW_HANDLES.HFILEMANAGER_PAGE, WM_NOTIFY, IDC_FM_LIST, reinterpret_cast<LPARAM>(&k));
        PUMP();
    }
    void POPUP(int command, int slot) {
        MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = slot;
        COMMAND(command);
        PUMP();
    }
};

// What a page shows of X-ray work: the peaks in the store and the list, the cell's a, the
// refinement files, the peak editor's position and h, the status bar's part 4.
struct XRAY_SHOWN {
    int peaks, rows;
    std::string cell_a, input, listing, location, h, part4;
};
XRAY_SHOWN SHOWN_NOW() {
    return {X_RAY_PEAK_STORE.NUM_PEAKS,
            static_cast<int>(SendMessageA(WINDOW_HANDLES.HXRAY_PEAK_LIST, LVM_GETITEMCOUNT, 0, 0)),
            ITEM_TEXT(WINDOW_HANDLES.HXRAY_REFINE_PAGE, IDC_XRR_CELL_A),
            REFINE_IN_PATH,
            REFINE_OUT_PATH,
            TRIM(ITEM_TEXT(WINDOW_HANDLES.HXRAY_PEAKED_PAGE, IDC_PE_LOCATION)),
            TRIM(ITEM_TEXT(WINDOW_HANDLES.HXRAY_PEAKED_PAGE, IDC_PE_H)),
            TRIM(STATUS(4))};
}

// A road that makes another spectrum primary: the slot made primary before the work, what
// the user does, and the name of the primary spectrum after it (none: nothing is left).
struct PRIMARY_ROAD {
    const char* road;
    int primary_before;
    void (*take)(PrimaryRoads& app);
    const char* primary_after;
};
void PrintTo(const PRIMARY_ROAD& r, std::ostream* out) { *out << r.road; }

const PRIMARY_ROAD ROADS[] = {
    {"File > Open", 1, [](PrimaryRoads& app) {
         FileDialogUser user(OPEN_DIALOG_TITLE, EXAMPLE("quartz_halite_xray.zirvo"));
         app.COMMAND(IDM_OPEN);
     }, "quartz_halite_xray"},
    // the list's first entry is the first file this run added to it: the same file
    // opened again is another spectrum
    {"recent file", 1, [](PrimaryRoads& app) { app.COMMAND(IDM_RECENT_FIRST); }, "quartz_xray"},
    {"dropped file", 1, [](PrimaryRoads& app) {
         SendMessageA(app.main_, WM_DROPFILES, reinterpret_cast<WPARAM>(MAKE_DROP(EXAMPLE("quartz_raman.zirvo"))), 0);
     }, "quartz_raman"},
    {"command line", 1, [](PrimaryRoads& app) {
         WORK_FILE = EXAMPLE("quartz_halite_xray.zirvo");
         MODE_FLAGS.STARTUP_FILE = true;
         InvalidateRect(app.main_, nullptr, TRUE);
         UpdateWindow(app.main_);
     }, "quartz_halite_xray"},
    {"popup Delete of the primary", 1, [](PrimaryRoads& app) { app.POPUP(IDM_DELETE_SPECTRUM, 1); }, "quartz_halite_xray"},
    {"popup Delete below the primary", 2, [](PrimaryRoads& app) { app.POPUP(IDM_DELETE_SPECTRUM, 1); }, "calcite_raman"},
    {"File Manager Delete button", 1, [](PrimaryRoads&) {
         PrimaryRoads::SELECT_ROW(1);
         PrimaryRoads::PAGE_COMMAND(IDC_FM_DELETE);
     }, "quartz_halite_xray"},
    {"File Manager Delete key", 3, [](PrimaryRoads&) {
         PrimaryRoads::SELECT_ROW(3);
         PrimaryRoads::LIST_KEY(VK_DELETE);
     }, "quartz_xray"},
    {"File Manager Backspace on slot 1", 1, [](PrimaryRoads&) {
         PrimaryRoads::SELECT_ROW(1);
         PrimaryRoads::LIST_KEY(VK_BACK);
     }, "quartz_halite_xray"},
    {"Raman hit opened again: removed", 1, [](PrimaryRoads& app) {   // a hit whose reference is the primary spectrum
         SEARCH_RESULTS = SEARCH_RESULTS_RECORD{};
         SEARCH_RESULTS.MI_FILENAMES = {"quartz_xray.txt"};
         SEARCH_RESULTS.MI_SORTINDEXPERCENTS = SEARCH_RESULTS.MI_SORTINDEXID = {1};
         OPEN_LIBRARY_HIT(0, app.folder_);
         SEARCH_RESULTS = SEARCH_RESULTS_RECORD{};
     }, "quartz_halite_xray"},
    {"File Manager Make Primary", 1, [](PrimaryRoads&) {
         PrimaryRoads::SELECT_ROW(3);
         PrimaryRoads::PAGE_COMMAND(IDC_FM_MAKE_PRIMARY);
     }, "calcite_raman"},
    {"popup Make Primary", 1, [](PrimaryRoads& app) { app.POPUP(IDM_MAKE_PRIMARY, 2); }, "quartz_halite_xray"},
    {"the last spectrum deleted", 1, [](PrimaryRoads& app) {
         for (int k = 0; k < 3; ++k) app.POPUP(IDM_DELETE_SPECTRUM, 1);
     }, nullptr},
};

// Each road from a fresh start of the program.
class PrimaryRoad : public PrimaryRoads, public ::testing::WithParamInterface<PRIMARY_ROAD> {};

TEST_P(PrimaryRoad, NoPageShowsTheFormerPrimarySpectrumsWork) {
    const PRIMARY_ROAD& r = GetParam();
    SCOPED_TRACE(r.road);
    THREE_SPECTRA();
    MAKE_PRIMARY(r.primary_before);
    WORK_ON_PRIMARY();
    if (HasFatalFailure()) return;
    ANSWER_QUESTIONS();
    SetCursorPos(1279, 799);   // off the plot: no mouse move brings a reading of the new spectrum
    r.take(*this);
    PUMP();
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
    if (r.primary_after) {
        ASSERT_GE(NUM_SPECTRA, 1);
        EXPECT_EQ(SPECDATA.NAME[SLOT(PRIMARY_SPEC)], r.primary_after);
    } else {
        EXPECT_EQ(NUM_SPECTRA, 0);
    }
    const XRAY_SHOWN s = SHOWN_NOW();
    EXPECT_EQ(s.peaks, 0);
    EXPECT_EQ(s.rows, 0);
    EXPECT_EQ(s.cell_a.find('('), std::string::npos) << s.cell_a;
    EXPECT_EQ(s.input, "");
    EXPECT_EQ(s.listing, "");
    EXPECT_EQ(s.location, "");
    EXPECT_EQ(s.h, "");
    EXPECT_EQ(s.part4, "");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(WINDOW_HANDLES.HXRAY_REFINE_PAGE, IDC_XRR_RETUNE)));
}

// The test's name carries its road: "File > Open" runs as .../FileOpen.
std::string ROAD_NAME(const ::testing::TestParamInfo<PRIMARY_ROAD>& info) {
    std::string name;
    for (const char* c = info.param.road; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}
INSTANTIATE_TEST_SUITE_P(Roads, PrimaryRoad, ::testing::ValuesIn(ROADS), ROAD_NAME);

// Adding a spectrum, deleting one above the primary, hiding one and choosing the primary
// one again leave the primary spectrum and so its work.
TEST_F(PrimaryRoads, RoadsThatKeepThePrimarySpectrumKeepItsWork) {
    const struct {
        const char* road;
        std::function<void()> take;
    } roads[] = {
        {"Open Another", [&] { OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 4); }},
        {"a spectrum above the primary deleted", [&] { POPUP(IDM_DELETE_SPECTRUM, 3); }},
        {"another spectrum hidden", [&] { POPUP(IDM_MAKE_INVISIBLE, 2); }},
        {"the primary spectrum chosen again", [&] {
             SELECT_ROW(1);
             PAGE_COMMAND(IDC_FM_MAKE_PRIMARY);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        THREE_SPECTRA();
        WORK_ON_PRIMARY();
        if (HasFatalFailure()) return;
        const XRAY_SHOWN before = SHOWN_NOW();
        r.take();
        PUMP();
        EXPECT_EQ(SPECDATA.NAME[SLOT(PRIMARY_SPEC)], "quartz_xray");
        const XRAY_SHOWN s = SHOWN_NOW();
        EXPECT_EQ(s.peaks, before.peaks);
        EXPECT_EQ(s.rows, before.rows);
        EXPECT_EQ(s.cell_a, before.cell_a);
        EXPECT_EQ(s.input, before.input);
        EXPECT_EQ(s.listing, before.listing);
        EXPECT_EQ(s.location, before.location);
    }
}

// The d-spacing readout belongs to an X-ray primary spectrum: with a Raman spectrum
// primary, moving the mouse over the plot shows none, also after one was shown.
TEST_F(PrimaryRoads, RamanPrimarySpectrumShowsNoDSpacing) {
    THREE_SPECTRA();
    const PIXEL_BOX b = MAIN_RGN_BOX;
    const PIXEL_POINT middle{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    DISPLAY_SBXRAY(middle);
    ASSERT_EQ(STATUS(4).rfind("d-space: ", 0), 0u) << STATUS(4);
    PRIMARY_SPEC = 3;   // no road at all: only the readout's own rule
    DISPLAY_SBXRAY(middle);
    EXPECT_EQ(TRIM(STATUS(4)), "");
}
}  // namespace
