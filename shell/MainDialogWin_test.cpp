// The main panel, its pages, the plot layout and the File Manager page on the real main
// window, driven with messages.
#include "shell/MainDialogWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/MainWindowArrangementWin.h"
#include "shell/MainWindowScrollingWin.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "spectra/SpecDataManager.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Loaded spectra read from bytes: names "s1", "s2", ... at paths C:\data\s<k>.txt.
void FAKE_SPECTRA(int n) {
    // Releasing comes first and is skipped when nothing is loaded. The count and the primary
    // number are then zeroed by hand, so the spectra read below are numbered from 1 again. With n
    // = 0 the loop does not run, which makes FAKE_SPECTRA(0) the way to empty the store.
    if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
    NUM_SPECTRA = 0;
    PRIMARY_SPEC = 0;
    for (int i = 1; i <= n; ++i)
        LOAD_SPECTRUM_BYTES("0 1\n50 5\n100 2\n", "C:\\data\\s" + std::to_string(i) + ".txt", false);
}

std::vector<std::string> NAMES() {
    std::vector<std::string> v;
    // Spectra are numbered from 1, as PRIMARY_SPEC is, while the SPECDATA arrays start at 0; SLOT
    // leads from one to the other. Where a test indexes the arrays directly, SPECDATA.ACTIVE[2]
    // therefore belongs to s3.
    for (int i = 1; i <= NUM_SPECTRA; ++i) v.push_back(SPECDATA.NAME[SLOT(i)]);
    return v;
}

// Rows and columns count from 0. The text starts empty, so a row that does not exist reads as "",
// and a text longer than 63 characters comes back cut.
std::string ROW_TEXT(HWND list, int row, int column) {
    char text[64] = "";
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Makes the selection exactly the given rows. Item index -1 addresses the whole list, so the old
// selection is cleared first; an empty list of rows thus leaves nothing selected. The order of the
// numbers has no effect: {2, 1} selects the same rows as {1, 2}.
void SELECT_ROWS(HWND list, std::initializer_list<int> rows) {
    LVITEMA clear{};
    clear.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    for (int r : rows) {
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    }
}

// The tests share global records with the program, so this fixture puts them back to their
// defaults before the window is set up and empties the spectrum store on both sides of a test. A
// test that changes PREFERENCES or MAIN_VIEW_STATE need not restore them.
class Panel : public AppTest {
  protected:
    Panel() : AppTest("vx_panel_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        FAKE_SPECTRA(0);
        AppTest::SetUp();
        // A failed ASSERT inside the base set-up leaves that function but not this one; without
        // this check the lines below would go on with a main window that may not exist.
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 10, 10, 1000, 700, SWP_NOZORDER);
        PUMP();
    }
    void TearDown() override {
        // The base class tears down first, while the spectra are still loaded; they are released
        // afterwards.
        AppTest::TearDown();
        FAKE_SPECTRA(0);
    }
    void COMMAND(int id) {
        SendMessageA(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PUMP();
    }
    // Looked up afresh at each use, because the page and its list are made anew with every panel
    // and destroyed with it.
    HWND LIST() { return GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST); }
    // Sends the page the notice a click would cause, without touching the button. A disabled
    // button does not stop it, and no check mark changes by itself: a mark that differs afterwards
    // was set by the page's own code.
    void PAGE_COMMAND(int id) {
        SendMessageA(WINDOW_HANDLES.HFILEMANAGER_PAGE, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        PUMP();
    }
};

// IsWindowVisible also asks the parents, so a page marked visible in a hidden panel does not
// count. The pages are tried in tab order and the first hit is returned.
HWND VISIBLE_PAGE() {
    for (HWND p : {WINDOW_HANDLES.HFILEMANAGER_PAGE, WINDOW_HANDLES.HSPECEDIT_PAGE, WINDOW_HANDLES.HSEARCH_PAGE,
                   WINDOW_HANDLES.HXRAY_PAGE})
        if (IsWindowVisible(p)) return p;
    return nullptr;
}
}  // namespace

// Each round opens a new panel, so the start page is chosen in WM_INITDIALOG from PANEL_MODE and
// not by a tab change. The expected mode is the one found after opening, which can differ from the
// one the command asked for: Raman Search ends in PANEL_MODE_RAMAN_LIST.
TEST_F(Panel, OpensOnTheStartPageOfEachModeCommand) {
    FAKE_SPECTRA(2);
    ANSWER_QUESTIONS();   // Raman Search in an empty library folder says where references go
    const struct { int command; int tab; int mode; } cases[] = {
        {IDM_MODE_FILE_MANAGER, 0, PANEL_MODE_FILE_MANAGER},
        {IDM_MODE_EDIT_SPECTRUM, 1, PANEL_MODE_MANCRE},   // the SpecEdit page writes its own mode
        {IDM_MODE_RAMAN_SEARCH, 2, PANEL_MODE_RAMAN_LIST},
        {IDM_MODE_RAMAN_LIBRARY, 2, PANEL_MODE_RAMAN_LIST},
        {IDM_MODE_XRAY, 3, PANEL_MODE_XRAY},
    };
    for (const auto& c : cases) {
        COMMAND(c.command);
        ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE) << c.command;
        ASSERT_TRUE(IsWindowVisible(WINDOW_HANDLES.HPANEL)) << c.command;
        EXPECT_EQ(TabCtrl_GetCurSel(WINDOW_HANDLES.HPANEL_TAB), c.tab) << c.command;
        const HWND pages[] = {WINDOW_HANDLES.HFILEMANAGER_PAGE, WINDOW_HANDLES.HSPECEDIT_PAGE,
                              WINDOW_HANDLES.HSEARCH_PAGE, WINDOW_HANDLES.HXRAY_PAGE};
        // The array above is in tab order, so the tab index picks the page that must be showing.
        EXPECT_EQ(VISIBLE_PAGE(), pages[c.tab]) << c.command;
        EXPECT_EQ(MODE_FLAGS.PANEL_MODE, c.mode) << c.command;
        EXPECT_TRUE(IsWindowEnabled(WINDOW_HANDLES.HPANEL_TAB));
        EXPECT_FALSE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_MODE_FILE_MANAGER, 0));
        // Destroying the window passes by ON_FINISH and its message box, but WM_DESTROY still runs
        // ON_DESTROY, which clears PANEL_OPEN and refreshes the toolbar. The next round depends on
        // that to get a fresh panel.
        DestroyWindow(WINDOW_HANDLES.HPANEL);   // no question on this road
        PUMP();
        EXPECT_EQ(MODE_FLAGS.PANEL_OPEN, 0);
        EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_MODE_FILE_MANAGER, 0));
    }
}

TEST_F(Panel, TabsAreDisabledWithoutSpectraAndChoosingATabShowsItsPage) {
    COMMAND(IDM_MODE_RAMAN_LIBRARY);   // the only road to the panel with nothing loaded
    ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    EXPECT_FALSE(IsWindowEnabled(WINDOW_HANDLES.HPANEL_TAB));
    FAKE_SPECTRA(1);
    // The tabs follow NUM_SPECTRA as it stands at the moment of this call; opening the panel made
    // the same call with a count of 0.
    ENABLE_MAINDLG_TAB();
    EXPECT_TRUE(IsWindowEnabled(WINDOW_HANDLES.HPANEL_TAB));

    // The handles are read after the panel is open, since its pages exist only from then on. The
    // panel starts on tab 2, so beginning with 3 and ending with 2 makes each step a real change
    // of page.
    const struct { int tab; HWND page; int mode; } cases[] = {
        {3, WINDOW_HANDLES.HXRAY_PAGE, PANEL_MODE_XRAY},
        {0, WINDOW_HANDLES.HFILEMANAGER_PAGE, PANEL_MODE_FILE_MANAGER},
        {1, WINDOW_HANDLES.HSPECEDIT_PAGE, PANEL_MODE_MANCRE},
        {2, WINDOW_HANDLES.HSEARCH_PAGE, PANEL_MODE_RAMAN_LIST},
    };
    for (const auto& c : cases) {
        // Setting the selection by message sends no TCN_SELCHANGE, so the notice is made by hand.
        // The panel reads the tab index from the control and not from the notice, which is why the
        // selection must be set first.
        TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, c.tab);
        NMHDR note{WINDOW_HANDLES.HPANEL_TAB, IDC_PANEL_TAB, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(WINDOW_HANDLES.HPANEL, WM_NOTIFY, IDC_PANEL_TAB, reinterpret_cast<LPARAM>(&note));
        EXPECT_EQ(VISIBLE_PAGE(), c.page) << c.tab;
        EXPECT_EQ(MODE_FLAGS.PANEL_MODE, c.mode) << c.tab;
    }
    // Pages lie over the tab control, 10 pixels below its centre line.
    RECT t{}, p{};
    GetWindowRect(WINDOW_HANDLES.HPANEL_TAB, &t);
    GetWindowRect(WINDOW_HANDLES.HFILEMANAGER_PAGE, &p);
    EXPECT_EQ(p.left, t.left + ((t.right - t.left) - (p.right - p.left)) / 2);
    // The same whole-number division as in CENTERTABS: a tab control 400 high with a page 360 high
    // puts the page 20 + 10 = 30 pixels below the control's top. This holds while that place is
    // not above the lower edge of the tab headers, where CENTERTABS would move the page down.
    EXPECT_EQ(p.top, t.top + ((t.bottom - t.top) - (p.bottom - p.top)) / 2 + 10);
}

TEST_F(Panel, FinishedAsksAndOnlyYesClosesThePanel) {
    FAKE_SPECTRA(1);
    COMMAND(IDM_MODE_FILE_MANAGER);
    HWND panel = WINDOW_HANDLES.HPANEL;
    {
        // The answerer must stand ready before the command is sent: the message box is modal, so
        // SendMessageA does not return until the box has been answered.
        BoxAnswerer no("Finish", IDNO);
        SendMessageA(panel, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(no.answered());
    }
    PUMP();
    EXPECT_TRUE(IsWindow(panel));
    EXPECT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    {
        BoxAnswerer yes("Finish", IDYES);
        // IDCANCEL takes the same branch as IDOK, so the close box asks the same question as the
        // button.
        SendMessageA(panel, WM_COMMAND, IDCANCEL, 0);   // the close box
        EXPECT_TRUE(yes.answered());
    }
    PUMP();
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_EQ(MODE_FLAGS.PANEL_OPEN, 0);
}

TEST_F(Panel, DockingMakesRoomAndADoubleClickOnTheFrameToggles) {
    FAKE_SPECTRA(1);
    RECT client{};
    GetClientRect(main_, &client);
    PIXEL_BOX standard_main, standard_strip;
    PLOT_FRAMES(client.right, client.bottom, false, 0, standard_main, standard_strip);
    EXPECT_EQ(CURRENT_PLOT_LAYOUT().MAIN_FRAME.right, standard_main.right);

    // Set before the panel opens, so that HOLD_PANEL, called at the end of ON_INIT, already turns
    // it into a child of the main window.
    PREFERENCES.PANEL_DOCKED = true;
    COMMAND(IDM_MODE_FILE_MANAGER);
    HWND panel = WINDOW_HANDLES.HPANEL;
    RECT pc{}, pw{}, mw{};
    GetClientRect(panel, &pc);
    PIXEL_BOX docked_main, docked_strip;
    // The plot gives up room by the panel's client width, not its outer width, so the expected
    // frames are computed from pc.right.
    PLOT_FRAMES(client.right, client.bottom, true, pc.right, docked_main, docked_strip);
    EXPECT_EQ(CURRENT_PLOT_LAYOUT().MAIN_FRAME.left, docked_main.left);
    EXPECT_EQ(CURRENT_PLOT_LAYOUT().MAIN_FRAME.right, docked_main.right);
    EXPECT_LT(docked_main.right, standard_main.right);
    RECT box{};
    GetRgnBox(MAIN_RGN, &box);
    EXPECT_EQ(box.right, docked_main.right - 2);
    GetWindowRect(panel, &pw);
    GetWindowRect(main_, &mw);
    EXPECT_EQ(GetParent(panel), main_);   // docked: a child, which cannot come under the main window
    EXPECT_EQ(pw.right, mw.right - 4);   // at the main window's right edge
    POINT frame_top{0, CURRENT_PLOT_LAYOUT().MAIN_FRAME.top};
    ClientToScreen(main_, &frame_top);
    EXPECT_EQ(pw.top, frame_top.y);   // level with the main plot frame

    // Dragged away, a docked panel snaps back.
    SetWindowPos(panel, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The move sends WM_MOVE, and while PANEL_DOCKED is set its handler calls DOCK_SPECEDIT_DLG,
    // which puts the panel back at the edge.
    PUMP();
    GetWindowRect(panel, &pw);
    EXPECT_EQ(pw.right, mw.right - 4);

    SendMessageA(panel, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    PUMP();
    EXPECT_FALSE(PREFERENCES.PANEL_DOCKED);
    EXPECT_EQ(CURRENT_PLOT_LAYOUT().MAIN_FRAME.right, standard_main.right);
    GetWindowRect(panel, &pw);
    // One pixel of tolerance, because halving odd widths rounds.
    EXPECT_NEAR((pw.left + pw.right) / 2, (mw.left + mw.right) / 2, 1);   // floats centred over the main window
    // GetParent returns the owner for a pop-up, so it would name the main window here too;
    // GA_PARENT gives the true parent and GW_OWNER the owner.
    EXPECT_EQ(GetAncestor(panel, GA_PARENT), GetDesktopWindow());   // a pop-up owned by the main window
    EXPECT_EQ(GetWindow(panel, GW_OWNER), main_);
    // The handler does not look at the hit code, so a double click on the border toggles just as
    // one on the caption does.
    SendMessageA(panel, WM_NCLBUTTONDBLCLK, HTBORDER, 0);
    PUMP();
    EXPECT_TRUE(PREFERENCES.PANEL_DOCKED);
    EXPECT_EQ(CURRENT_PLOT_LAYOUT().MAIN_FRAME.right, docked_main.right);
    GetWindowRect(panel, &pw);
    EXPECT_EQ(GetParent(panel), main_);
    EXPECT_EQ(pw.right, mw.right - 4);

    // PANEL_DOCKED is still true here. The plot gets its full width back because ON_DESTROY clears
    // PANEL_OPEN before it calls ORGANIZE_WINDOWS.
    DestroyWindow(panel);
    PUMP();
    EXPECT_EQ(CURRENT_PLOT_LAYOUT().MAIN_FRAME.right, standard_main.right);
}

TEST_F(Panel, FileManagerListsTheSpectraWithTheirStateAndCount) {
    FAKE_SPECTRA(3);
    // The primary number counts from 1 and ACTIVE from 0, so s2 becomes primary and s3 hidden,
    // giving the three states expected below.
    PRIMARY_SPEC = 2;
    SPECDATA.ACTIVE[2] = 0;
    COMMAND(IDM_MODE_FILE_MANAGER);
    HWND list = LIST();
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
    const char* states[] = {"Visible", "Primary", "Invisible"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(ROW_TEXT(list, r, 0), states[r]);
        EXPECT_EQ(ROW_TEXT(list, r, 1), "s" + std::to_string(r + 1));
    }
    char count[16] = "";
    GetDlgItemTextA(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_COUNT, count, sizeof count);
    EXPECT_STREQ(count, "3");
    HWND page = WINDOW_HANDLES.HFILEMANAGER_PAGE;
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_FM_PILE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_FM_VERT_SCALE), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FM_GLIMPSE)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FM_ZOOM_OUT)));

    // Starts at a value that is neither expected answer, so the -1 for no selection must have been
    // written by the call.
    int position = 0;
    GET_LV_ITEM(page, IDC_FM_LIST, position);
    EXPECT_EQ(position, -1);
    SELECT_ROWS(list, {2, 1});
    GET_LV_ITEM(page, IDC_FM_LIST, position);
    EXPECT_EQ(position, 2);   // counted from 1, the first selected row

    // Visibility: the primary spectrum's is never changed.
    PAGE_COMMAND(IDC_FM_VISIBLE);
    // Rows 1 and 2 are still selected, that is s2 and s3. The hidden s3 is switched to visible,
    // while s2 stays visible as the primary one.
    EXPECT_TRUE(SPECDATA.ACTIVE[2]);
    EXPECT_TRUE(SPECDATA.ACTIVE[1]);
    EXPECT_EQ(ROW_TEXT(list, 2, 0), "Visible");

    // Make Primary takes the first selected row; with none selected nothing changes.
    SELECT_ROWS(list, {2, 0});
    PAGE_COMMAND(IDC_FM_MAKE_PRIMARY);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(ROW_TEXT(list, 0, 0), "Primary");
    EXPECT_EQ(ROW_TEXT(list, 1, 0), "Visible");
    SELECT_ROWS(list, {});
    PAGE_COMMAND(IDC_FM_MAKE_PRIMARY);
    EXPECT_EQ(PRIMARY_SPEC, 1);
}

TEST_F(Panel, StackAndPileSwitchOnlyFromTheOtherMode) {
    FAKE_SPECTRA(2);
    COMMAND(IDM_MODE_FILE_MANAGER);
    HWND page = WINDOW_HANDLES.HFILEMANAGER_PAGE;
    MAIN_VIEW_STATE.STACK_YMIN = 0.0f;
    MAIN_VIEW_STATE.STACK_YMAX = 9999.0f;
    PAGE_COMMAND(IDC_FM_STACK);
    EXPECT_TRUE(MAIN_VIEW_STATE.STACK_MODE);
    EXPECT_EQ(MAIN_RGN_WINDOW.YMAX, 9999.0f);
    // A marker value: a second switch to stack mode would load STACK_YMAX again and overwrite the
    // 5 with 9999.
    MAIN_RGN_WINDOW.YMAX = 5.0f;
    PAGE_COMMAND(IDC_FM_STACK);   // already stacked: nothing happens
    EXPECT_EQ(MAIN_RGN_WINDOW.YMAX, 5.0f);
    PAGE_COMMAND(IDC_FM_PILE);
    EXPECT_FALSE(MAIN_VIEW_STATE.STACK_MODE);
    SET_UP_FILEMANAGER_BUTTONS();
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_FM_PILE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_FM_STACK), BST_UNCHECKED);
}

TEST_F(Panel, ScrollingMovesTheMainViewByAThird) {
    FAKE_SPECTRA(1);
    // Set by hand after loading, since the fake data end at x = 100; a range of 300 leaves the
    // view of 90 room to move. A third of the view is 30, so XMIN goes from 0 to 30 and, with the
    // axis reversed, back to 0.
    MAIN_VIEW_STATE.DATA_XMIN = 0.0f;
    MAIN_VIEW_STATE.DATA_XMAX = 300.0f;
    MAIN_RGN_WINDOW.XMIN = 0.0f;
    MAIN_RGN_WINDOW.XMAX = 90.0f;
    PREFERENCES.X_DIRECTION = 1;
    COMMAND(IDM_SCROLL_RIGHT);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 30.0f);
    PREFERENCES.X_DIRECTION = 2;   // reversed axis: Scroll Right shows smaller x
    COMMAND(IDM_SCROLL_RIGHT);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 0.0f);
    EXPECT_FALSE(SCROLL_SCREEN(2));
    PREPARE_TOOLBAR(TOOLBAR_REFRESH);
    EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_SCROLL_LEFT, 0));
}

TEST_F(Panel, VerticalFitSwitchAndGlimpseFollowTheCheckBox) {
    FAKE_SPECTRA(1);
    COMMAND(IDM_MODE_FILE_MANAGER);
    HWND page = WINDOW_HANDLES.HFILEMANAGER_PAGE;
    PAGE_COMMAND(IDC_FM_VERT_SCALE);
    // The command toggles the setting, which is on after the reset in SetUp. Glimpse is enabled
    // only while the automatic vertical fit is off, so the two change in opposite ways.
    EXPECT_FALSE(MAIN_VIEW_STATE.VERT_AUTOSCALE);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_FM_VERT_SCALE), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_FM_GLIMPSE)));
    PAGE_COMMAND(IDC_FM_VERT_SCALE);
    EXPECT_TRUE(MAIN_VIEW_STATE.VERT_AUTOSCALE);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FM_GLIMPSE)));
}

TEST_F(Panel, DeleteButtonRemovesTheFirstSelectedRowOnly) {
    FAKE_SPECTRA(4);
    COMMAND(IDM_MODE_FILE_MANAGER);
    HWND list = LIST();
    // The steps work on one list, each starting from what the one before left. In the first, rows
    // 1 and 2 are s2 and s3, and s2 alone goes.
    const struct { std::initializer_list<int> rows; std::vector<std::string> left; } steps[] = {
        {{1, 2}, {"s1", "s3", "s4"}},   // a middle one; only the upper of two selected rows
        {{0}, {"s3", "s4"}},            // the first
        {{1}, {"s3"}},                  // the last
        {{}, {"s3"}},                   // none selected: nothing
        {{0}, {}},                      // the only one
    };
    for (const auto& step : steps) {
        SELECT_ROWS(list, step.rows);
        PAGE_COMMAND(IDC_FM_DELETE);
        EXPECT_EQ(NAMES(), step.left);
        // Stops the test on a wrong count, so that the loop below does not compare rows that are
        // not there.
        ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(step.left.size()));
        for (std::size_t r = 0; r < step.left.size(); ++r) EXPECT_EQ(ROW_TEXT(list, static_cast<int>(r), 1), step.left[r]);
        char count[16] = "";
        GetDlgItemTextA(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_COUNT, count, sizeof count);
        EXPECT_EQ(std::string(count), std::to_string(step.left.size()));
    }
    char title[128] = "";
    GetWindowTextA(main_, title, sizeof title);
    EXPECT_STREQ(title, "Veldrimax");   // the button leaves the title alone
}

TEST_F(Panel, DeleteKeyRemovesEverySelectedRowAndRenamesAfterTheNewFirst) {
    FAKE_SPECTRA(4);
    PRIMARY_SPEC = 3;
    SPECDATA.ACTIVE[1] = 0;   // s2, hidden, will move into slot 1
    COMMAND(IDM_MODE_FILE_MANAGER);
    HWND list = LIST();
    SELECT_ROWS(list, {0, 3});
    // The list's key notice, built by hand and sent to the page, so the test needs neither
    // keyboard focus nor a real key press.
    NMLVKEYDOWN key{};
    key.hdr = {list, IDC_FM_LIST, static_cast<UINT>(LVN_KEYDOWN)};
    key.wVKey = VK_DELETE;
    SendMessageA(WINDOW_HANDLES.HFILEMANAGER_PAGE, WM_NOTIFY, IDC_FM_LIST, reinterpret_cast<LPARAM>(&key));
    PUMP();
    // Rows 0 and 3 are s1 and s4, so both selected ones are gone and s2 moves up to number 1.
    EXPECT_EQ(NAMES(), (std::vector<std::string>{"s2", "s3"}));
    EXPECT_TRUE(SPECDATA.ACTIVE[0]);    // the new slot 1 is made visible
    EXPECT_EQ(PRIMARY_SPEC, 1);         // 3 fell beyond the two left
    char title[128] = "";
    GetWindowTextA(main_, title, sizeof title);
    EXPECT_STREQ(title, "Veldrimax: s2");
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ROW_TEXT(list, 0, 0), "Invisible");   // rows keep their old texts
    int position = 0;
    GET_LV_ITEM(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST, position);
    EXPECT_EQ(position, 2);   // where the last deleted one stood, or the last row
}
