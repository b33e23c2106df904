// The X-Ray page of the main panel and its preferences page on the real main window,
// driven with messages: tabs and pages, the peak list, deleting peaks, Save Project, the
// X-ray options and closing the panel.
#include "xray/XrayDialogBoxWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "refine-tab/XrayRefineDialogRoutines.h"
#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataFileExportWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "xray-peaks/AutoPeakFunctions.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray-peaks/XrayPeakDataManagerWin.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayPrefDialogRoutines.h"
#include "xray/XrayPrefDialogRoutinesWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// The row travels in wParam and the column in iSubItem. The buffer starts empty, so a row that
// does not exist reads as an empty string.
std::string ROW_TEXT(HWND list, int row, int column) {
    char text[64] = "";
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}
int ROWS(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }
// The message returns just the state bits named in its mask, so any nonzero answer means selected.
bool SELECTED(HWND list, int row) {
    return SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
}
bool FOCUSED(HWND list, int row) {
    return SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) != 0;
}
// The old selection is cleared first, through index -1 for all rows, so an empty list of rows
// means nothing selected. The chosen rows are selected without receiving the focus.
void SELECT_ROWS(HWND list, std::initializer_list<int> rows) {
    LVITEMA clear{};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    for (int r : rows) {
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    }
}
// NUM_PEAKS, not the size of the container, says how many entries are peaks.
std::vector<float> POSITIONS() {
    const auto& s = X_RAY_PEAK_STORE;
    return std::vector<float>(s.PEAK_LOCS.begin(), s.PEAK_LOCS.begin() + s.NUM_PEAKS);
}

// Null means no page or more than one. IsWindowVisible also looks at the parents, so a hidden
// X-Ray page gives null whatever the state of its sub-pages.
HWND VISIBLE_SUBPAGE() {
    const auto& w = WINDOW_HANDLES;
    HWND found = nullptr;
    for (HWND p : {w.HXRAY_REFINE_PAGE, w.HXRAY_PEAKED_PAGE, w.HXRAY_IMPORT_PAGE, w.HXRAY_PREF_PAGE})
        if (IsWindowVisible(p)) {
            if (found) return nullptr;   // two at once is wrong too
            found = p;
        }
    return found;
}

// The panel open on the X-Ray page with an X-ray spectrum of the examples loaded.
class XrayPage : public AppTest {
  protected:
    XrayPage() : AppTest("vx_xraypage_") {}
    // The program's state is global and outlives a test within one process. It is put back to
    // defaults before the base set-up runs, so that the window starts from them.
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        PEAK_SORT_COLUMN = 0;
        PEAK_SORT_DESCENDING = {};
        HKL_TOL = 1.0f;
        PEAK_SEARCH_TOL = 0.0f;
        WAVE_BUFF1.clear();
        WAVE_BUFF2.clear();
        AppTest::SetUp();
        // A fatal assertion in the base set-up leaves just that function, so it has to be asked
        // for here before main_ is used.
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 10, 10, 1000, 700, SWP_NOZORDER);
        PUMP();
        // The spectrum is loaded before the X-ray mode is chosen, so the page has a primary
        // spectrum when it is first shown.
        OPEN(EXAMPLE("quartz_xray.zirvo"));
        COMMAND(IDM_MODE_XRAY);
        ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    }
    void TearDown() override {
        // The hook is global too and would otherwise answer the file dialog in a later test.
        SAVEAS_DIALOG_HOOK = nullptr;
        AppTest::TearDown();
    }
    // The path is handed over through the global WORK_FILE. A failed assertion here ends this
    // helper but not the test that called it.
    void OPEN(const std::string& path) {
        WORK_FILE = path;
        READ_SPECDATA_FILE(3);
        PUMP();
        ASSERT_GE(NUM_SPECTRA, 1) << path;
    }
    void COMMAND(int id) {
        AppTest::COMMAND(id);
        PUMP();
    }
    // Setting the selection by message sends no TCN_SELCHANGE, so the notice that a user's click
    // would cause is sent by hand.
    void XRAY_TAB(int index) {
        TabCtrl_SetCurSel(WINDOW_HANDLES.HXRAY_TAB, index);
        NMHDR note{WINDOW_HANDLES.HXRAY_TAB, IDC_XP_TAB, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(WINDOW_HANDLES.HXRAY_PAGE, WM_NOTIFY, IDC_XP_TAB, reinterpret_cast<LPARAM>(&note));
        PUMP();
    }
    // The same for the outer tab of the panel, where index 0 is the file manager and index 3 the
    // X-Ray page.
    void PANEL_TAB(int index) {
        TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, index);
        NMHDR note{WINDOW_HANDLES.HPANEL_TAB, IDC_PANEL_TAB, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(WINDOW_HANDLES.HPANEL, WM_NOTIFY, IDC_PANEL_TAB, reinterpret_cast<LPARAM>(&note));
        PUMP();
    }
    // A notification of the peak list to the X-Ray page.
    void LIST_NOTIFY(NMHDR& header, UINT code) {
        // The header is the first member of a larger notification structure, and the page casts
        // its address back to that structure. The caller must therefore pass the header of the
        // type that belongs to the code.
        header.hwndFrom = LIST();
        header.idFrom = IDC_XP_PEAK_LIST;
        header.code = code;
        SendMessageA(WINDOW_HANDLES.HXRAY_PAGE, WM_NOTIFY, IDC_XP_PEAK_LIST, reinterpret_cast<LPARAM>(&header));
        PUMP();
    }
    void COLUMN_CLICK(int column) {
        NMLISTVIEW note{};
        // A column click concerns no row, which the list view reports as -1.
        note.iItem = -1;
        note.iSubItem = column;
        LIST_NOTIFY(note.hdr, LVN_COLUMNCLICK);
    }
    void KEY(WORD key) {
        NMLVKEYDOWN note{};
        note.wVKey = key;
        LIST_NOTIFY(note.hdr, LVN_KEYDOWN);
    }
    // Peaks at the given positions (width 0.1), in store order, listed.
    void FILL_PEAKS(const std::vector<float>& positions) {
        MANAGE_PEAK_INFO(PEAKS_CREATE);
        // The position is the third of the four values. The double-click test counts on the width
        // of 0.1 for its view range.
        for (float x : positions) MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
        UPDATE_REFINE_PEAK_LISTVIEW();
    }
    // The handle is read on each call, so it also fits a page that has been made again.
    HWND LIST() { return WINDOW_HANDLES.HXRAY_PEAK_LIST; }
    HWND PREF() { return WINDOW_HANDLES.HXRAY_PREF_PAGE; }
    std::string FIELD(int id) {
        char t[64] = "";
        GetDlgItemTextA(PREF(), id, t, sizeof t);
        return t;
    }
    // Builds the message a control sends to its parent: the id in the low word, the notification
    // code in the high word and the control's handle in lparam.
    void PREF_COMMAND(int id, int code = BN_CLICKED) {
        SendMessageA(PREF(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(PREF(), id)));
        PUMP();
    }
    void RADIO(int id) {
        SendMessageA(GetDlgItem(PREF(), id), BM_CLICK, 0, 0);   // an automatic radio button: its group follows
        PUMP();
    }
    bool CHECKED(int id) { return IsDlgButtonChecked(PREF(), id) == BST_CHECKED; }
};

// Looks at the state straight after the fixture's set-up, before any tab or peak has been touched.
TEST_F(XrayPage, OpensWithItsTabsPagesListAndStores) {
    const auto& w = WINDOW_HANDLES;
    EXPECT_TRUE(IsWindowVisible(w.HXRAY_PAGE));
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_XRAY);
    EXPECT_TRUE(X_RAY_PEAK_STORE.MADE);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 0);
    for (HWND p : {w.HXRAY_REFINE_PAGE, w.HXRAY_PREF_PAGE, w.HXRAY_PEAKED_PAGE, w.HXRAY_IMPORT_PAGE}) {
        EXPECT_TRUE(IsWindow(p));
        EXPECT_EQ(GetParent(p), w.HXRAY_PAGE);   // child windows: they stay in the X-Ray page
        EXPECT_TRUE(GetWindowLongA(p, GWL_STYLE) & WS_CHILD);
    }
    ASSERT_EQ(TabCtrl_GetItemCount(w.HXRAY_TAB), 4);
    const char* tabs[] = {"Refinement", "Peak Editor", "Imported Files", "Preferences"};
    for (int i = 0; i < 4; ++i) {
        char text[32] = "";
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(w.HXRAY_TAB, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(text, tabs[i]);
    }
    EXPECT_EQ(w.XRAY_PAGE_NO, 1);
    EXPECT_EQ(VISIBLE_SUBPAGE(), w.HXRAY_REFINE_PAGE);

    HWND header = reinterpret_cast<HWND>(SendMessageA(LIST(), LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 8);
    RECT client{};
    GetClientRect(LIST(), &client);
    const int W = client.right;
    // Widths are whole-number fractions of the list's client width. For 300 pixels they are 100,
    // 30, 30, 30, 100, 75, 100 and 75, together 540, so the columns reach beyond the visible part.
    const struct { const char* text; int width; } columns[] = {
        {"Peak Location:", W / 3}, {"h:", W / 10}, {"k:", W / 10}, {"l:", W / 10},
        {"2Theta Error:", W / 3}, {"Peak Width:", W / 4}, {"Peak Intensity:", W / 3}, {"d spacing:", W / 4}};
    for (int i = 0; i < 8; ++i) {
        char text[32] = "";
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = text;
        c.cchTextMax = sizeof text;
        SendMessageA(LIST(), LVM_GETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
        EXPECT_STREQ(text, columns[i].text);
        EXPECT_EQ(c.cx, columns[i].width) << i;
    }
    EXPECT_TRUE(SendMessageA(LIST(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_HEADERDRAGDROP);
}

TEST_F(XrayPage, TabsSwitchPagesAndTheLastOneComesBack) {
    const auto& w = WINDOW_HANDLES;
    // (where the keyboard focus goes is not checked: test programs share one desktop)
    const struct { int tab; HWND page; int page_no; } cases[] = {
        {1, w.HXRAY_PEAKED_PAGE, 2}, {2, w.HXRAY_IMPORT_PAGE, 3}, {3, w.HXRAY_PREF_PAGE, 4}, {0, w.HXRAY_REFINE_PAGE, 1}};
    // The refinement page comes last because it is already visible at the start, where a switch to
    // it would prove nothing.
    for (const auto& c : cases) {
        XRAY_TAB(c.tab);
        EXPECT_EQ(VISIBLE_SUBPAGE(), c.page) << c.tab;
        EXPECT_EQ(w.XRAY_PAGE_NO, c.page_no);
        // the page lies over the tab control, 10 pixels below its centre line
        RECT t{}, p{};
        GetWindowRect(w.HXRAY_TAB, &t);
        GetWindowRect(c.page, &p);
        EXPECT_EQ(p.left, t.left + ((t.right - t.left) - (p.right - p.left)) / 2);
        // For a tab control 200 pixels high and a page of 160, the page starts 20 + 10 = 30 pixels
        // below the control's top.
        EXPECT_EQ(p.top, t.top + ((t.bottom - t.top) - (p.bottom - p.top)) / 2 + 10);
    }
    // A page other than the first is left open, so that its return shows the number was kept and
    // not reset.
    XRAY_TAB(2);
    PANEL_TAB(0);   // File Manager: the X-Ray page and all its pages go
    EXPECT_FALSE(IsWindowVisible(w.HXRAY_PAGE));
    EXPECT_EQ(VISIBLE_SUBPAGE(), nullptr);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_FILE_MANAGER);
    PANEL_TAB(3);
    EXPECT_EQ(VISIBLE_SUBPAGE(), w.HXRAY_IMPORT_PAGE);
    // The tab's selection is checked apart from the page, since the two are separate states that
    // must agree.
    EXPECT_EQ(TabCtrl_GetCurSel(w.HXRAY_TAB), 2);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_XRAY);
}

TEST_F(XrayPage, ShowingThePageClaimsTheSpectrumAsXrayData) {
    const struct { const char* file; int before, after; } cases[] = {
        {"quartz_raman.zirvo", DTYPE_RAMAN, DTYPE_XRAY_ANGLE},
        {"garnet_edx.txt", DTYPE_XRAY_ENERGY, DTYPE_XRAY_ENERGY},
    };
    for (const auto& c : cases) {
        // Showing the page is what changes the type, so the page has to be hidden while the file
        // is opened and its own type is checked.
        PANEL_TAB(0);
        OPEN(EXAMPLE(c.file));
        ASSERT_EQ(SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)], c.before) << c.file;
        PANEL_TAB(3);
        EXPECT_EQ(SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)], c.after) << c.file;
    }
}

TEST_F(XrayPage, AutomaticPeakSearchFillsTheListAndHeadersSortIt) {
    AUTO_FIND_XRAY_PEAKS();
    PUMP();
    const int n = X_RAY_PEAK_STORE.NUM_PEAKS;
    ASSERT_GE(n, 3);
    ASSERT_EQ(ROWS(LIST()), n);
    // Reads the positions back from the displayed text. Text that is no number becomes -1, which
    // matches no peak position and so fails the comparison.
    auto listed = [&] {
        std::vector<float> v;
        for (int r = 0; r < ROWS(LIST()); ++r) v.push_back(PARSE_REAL(ROW_TEXT(LIST(), r, 0)).value_or(-1.0f));
        return v;
    };
    // the list shows the store's positions, ascending by position after the search
    std::vector<float> rows = listed();
    // The list shows four decimals, so the text can differ from the stored value by rounding.
    for (int r = 0; r < n; ++r) EXPECT_NEAR(rows[static_cast<std::size_t>(r)], POSITIONS()[static_cast<std::size_t>(r)], 1e-4f);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    COLUMN_CLICK(0);   // first click: descending
    rows = listed();
    // Ascending when read backwards means descending from the top.
    EXPECT_TRUE(std::is_sorted(rows.rbegin(), rows.rend()));
    EXPECT_EQ(ROWS(LIST()), n);
    // A second click on the same header turns the order round.
    COLUMN_CLICK(0);
    rows = listed();
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    const DWORD style = static_cast<DWORD>(SendMessageA(LIST(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // Masking first lets the list carry further style bits without failing the test.
    EXPECT_EQ(style & 0x831u, 0x831u);
}

TEST_F(XrayPage, DeleteKeyRemovesTheSelectedPeaks) {
    FILL_PEAKS({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    ASSERT_EQ(ROWS(LIST()), 5);
    // Rows 1 and 3 hold 20 and 40. Once 20 is gone, 40 sits in row 2, so going on with the old row
    // number 3 would delete 50 instead.
    SELECT_ROWS(LIST(), {1, 3});
    KEY('A');   // other keys change nothing
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 5);
    KEY(VK_DELETE);
    EXPECT_EQ(POSITIONS(), (std::vector<float>{10.0f, 30.0f, 50.0f}));
    ASSERT_EQ(ROWS(LIST()), 3);
    // Store and list are changed by separate calls, so the list's text is checked as well as the
    // store's positions.
    EXPECT_EQ(ROW_TEXT(LIST(), 1, 0), "30.0000");
    EXPECT_TRUE(SELECTED(LIST(), 2));   // the row that followed the last deleted one
    EXPECT_TRUE(FOCUSED(LIST(), 2));
    EXPECT_FALSE(SELECTED(LIST(), 0));
    SELECT_ROWS(LIST(), {2});
    KEY(VK_BACK);   // the last row: the new last row is selected
    // Three rows with the last one deleted leave two, so the selection is held back to index 1.
    EXPECT_EQ(POSITIONS(), (std::vector<float>{10.0f, 30.0f}));
    EXPECT_TRUE(SELECTED(LIST(), 1));
    SELECT_ROWS(LIST(), {});
    KEY(VK_DELETE);   // nothing selected: nothing deleted
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 2);
    // Neighbouring rows test that the handler looks at the same index again after a deletion: the
    // second row becomes row 0 once the first is gone, and stepping on would leave it behind.
    SELECT_ROWS(LIST(), {0, 1});
    KEY(VK_DELETE);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 0);
    EXPECT_EQ(ROWS(LIST()), 0);
}

TEST_F(XrayPage, DoubleClickOpensThePeakInThePeakEditor) {
    FILL_PEAKS({20.0f, 26.6f, 36.5f});
    NMITEMACTIVATE note{};
    // The notification's own row field is 0 in both double clicks; what differs is the selection
    // in the list, and that is what the page goes by.
    SELECT_ROWS(LIST(), {});
    LIST_NOTIFY(note.hdr, NM_DBLCLK);   // no row: no page change
    EXPECT_EQ(VISIBLE_SUBPAGE(), WINDOW_HANDLES.HXRAY_REFINE_PAGE);
    SELECT_ROWS(LIST(), {1});
    // Row 1 counted from 0 is the second peak, at 26.6.
    LIST_NOTIFY(note.hdr, NM_DBLCLK);
    EXPECT_EQ(VISIBLE_SUBPAGE(), WINDOW_HANDLES.HXRAY_PEAKED_PAGE);
    EXPECT_EQ(TabCtrl_GetCurSel(WINDOW_HANDLES.HXRAY_TAB), 1);
    EXPECT_EQ(WINDOW_HANDLES.XRAY_PAGE_NO, 2);
    // the main view moves onto the peak: +/- max(4 x 0.1, 0.5)
    EXPECT_FLOAT_EQ(MAIN_RGN_WINDOW.XMIN, 26.1f);
    // Four widths make 0.4, less than the minimum of 0.5, so the view runs from 26.6 - 0.5 to 26.6
    // + 0.5.
    EXPECT_FLOAT_EQ(MAIN_RGN_WINDOW.XMAX, 27.1f);
    // and the peak editor holds that peak for editing
    HWND editor = WINDOW_HANDLES.HXRAY_PEAKED_PAGE;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(editor, IDC_PE_OK)));
    char location[64] = {};
    GetDlgItemTextA(editor, IDC_PE_LOCATION, location, sizeof location);
    // Searching for the digits keeps the test independent of how many decimals the field shows.
    EXPECT_NE(std::string(location).find("26.6"), std::string::npos) << location;
    PANEL_TAB(0);
    PANEL_TAB(3);   // hidden and shown again: the peak editor comes back
    EXPECT_EQ(VISIBLE_SUBPAGE(), WINDOW_HANDLES.HXRAY_PEAKED_PAGE);
}

TEST_F(XrayPage, SaveProjectMakesTheFolderOfTheChosenName) {
    // The folder's name contains a dot, so cutting the path at its first dot would yield "my"
    // instead of the project's folder.
    fs::create_directories(folder_ + "my.data");
    // Being static, the string can be used by the lambda without a capture. It is assigned on a
    // line of its own because a static initialiser would run just once if the test were repeated.
    static std::string chosen;
    chosen = folder_ + "my.data\\proj.zirvo";
    SAVEAS_DIALOG_HOOK = [](std::string& name) {
        name = chosen;
        return true;
    };
    SendMessageA(WINDOW_HANDLES.HXRAY_PAGE, WM_COMMAND, MAKEWPARAM(IDC_XP_SAVE_PROJECT, BN_CLICKED), 0);
    PUMP();
    EXPECT_TRUE(fs::is_directory(folder_ + "my.data\\proj"));
    EXPECT_FALSE(fs::exists(folder_ + "my"));
    // The chosen name serves to name the folder; no file of that name is written.
    EXPECT_FALSE(fs::exists(chosen));
}

TEST_F(XrayPage, ClosingThePanelEmptiesTheDiffractionStore) {
    const auto bytes = READ_FILE_BYTES(EXAMPLE("patterns.out"));
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(IMPORT_DIFF_BYTES(*bytes));
    ASSERT_GE(NUM_DIFF_FILES, 1);
    // The answer tells whether a history exists: 1 while the page holds one, 0 after it has been
    // freed.
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_RECORD), 1);   // the page made a refinement history
    // The preferences page is left open so that the return of XRAY_PAGE_NO to 1 below is a real
    // change.
    XRAY_TAB(3);
    // Destroying the panel destroys its child windows as well, which brings WM_DESTROY to the
    // X-Ray page and starts its clean-up.
    DestroyWindow(WINDOW_HANDLES.HPANEL);
    PUMP();
    EXPECT_EQ(ON_XRAY_RETUNE(RETUNE_RECORD), 0);   // and freed it
    EXPECT_EQ(NUM_DIFF_FILES, 0);
    EXPECT_EQ(CURRENT_DIFF, 0);
    EXPECT_FALSE(DIFF_FILE_ARRAYS.MADE);
    EXPECT_EQ(MODE_FLAGS.PANEL_OPEN, 0);
    EXPECT_EQ(WINDOW_HANDLES.XRAY_PAGE_NO, 1);
    // the options still work without the page
    SET_UP_XRAY_PREF_BOX(WINDOW_HANDLES.HXRAY_PREF_PAGE);
    // The imported patterns must not reappear with the new panel.
    COMMAND(IDM_MODE_FILE_MANAGER);   // a new panel: an empty store again
    EXPECT_EQ(NUM_DIFF_FILES, 0);
    EXPECT_TRUE(X_RAY_PEAK_STORE.MADE);
}

// ---- The preferences page ----------------------------------------------------------------

TEST_F(XrayPage, PreferencesShowTheOptionsAndSetTheWavelengths) {
    XRAY_TAB(3);
    EXPECT_TRUE(CHECKED(IDC_XPREF_CU));
    EXPECT_FALSE(CHECKED(IDC_XPREF_MO));
    EXPECT_EQ(FIELD(IDC_XPREF_WAVE1), "1.540562");
    EXPECT_EQ(FIELD(IDC_XPREF_WAVE2), "1.544390");
    EXPECT_TRUE(CHECKED(IDC_XPREF_DOUBLET));
    EXPECT_TRUE(CHECKED(IDC_XPREF_GAUSS));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(PREF(), IDC_XPREF_PSEUDO_VOIGT)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(PREF(), IDC_XPREF_ED)));
    EXPECT_EQ(FIELD(IDC_XPREF_HKL_TOL), "1.0");
    HWND slider = GetDlgItem(PREF(), IDC_XPREF_TOL_SLIDER);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), -85);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 60);
    // The slider's position agrees with the search tolerance of 0 that the fixture set.
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 0);

    // Pressing the radio button stores nothing by itself; the wavelengths change with the Set that
    // follows.
    RADIO(IDC_XPREF_MO);
    PREF_COMMAND(IDC_XPREF_SET_WAVE);
    EXPECT_EQ(PREFERENCES.WAVE_CHOICE, 2);
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, 0.70927f);
    EXPECT_EQ(PREFERENCES.WAVELENGTH2, 0.71359f);
    EXPECT_EQ(FIELD(IDC_XPREF_WAVE1), "0.7092700");

    // focus on the first field clears "Cu" and "Mo": the Set takes the typed values
    PREF_COMMAND(IDC_XPREF_WAVE1, EN_SETFOCUS);
    EXPECT_FALSE(CHECKED(IDC_XPREF_CU));
    EXPECT_FALSE(CHECKED(IDC_XPREF_MO));
    SetDlgItemTextA(PREF(), IDC_XPREF_WAVE1, "1.7");
    SetDlgItemTextA(PREF(), IDC_XPREF_WAVE2, "1.71");
    PREF_COMMAND(IDC_XPREF_SET_WAVE);
    // The choice is 1 for copper, 2 for molybdenum and 3 for typed values.
    EXPECT_EQ(PREFERENCES.WAVE_CHOICE, 3);
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, 1.7f);
    EXPECT_EQ(PREFERENCES.WAVELENGTH2, 1.71f);

    // a text that is no number falls back to the copper pair, shown with "Cu"
    SetDlgItemTextA(PREF(), IDC_XPREF_WAVE1, "abc");
    PREF_COMMAND(IDC_XPREF_SET_WAVE);
    EXPECT_EQ(PREFERENCES.WAVELENGTH1, 1.540562f);
    // The choice stays 3 although the values are copper's, so the "Cu" mark on the page does not
    // follow WAVE_CHOICE alone.
    EXPECT_EQ(PREFERENCES.WAVE_CHOICE, 3);
    EXPECT_TRUE(CHECKED(IDC_XPREF_CU));
}

TEST_F(XrayPage, PreferencesSetPeakOptionsAndTheHklTolerance) {
    XRAY_TAB(3);
    RADIO(IDC_XPREF_SINGLET);
    RADIO(IDC_XPREF_LORENTZ);
    PREF_COMMAND(IDC_XPREF_SET_PEAK);
    EXPECT_EQ(PREFERENCES.DOUBLET_MODE, 1);
    EXPECT_EQ(PREFERENCES.PEAK_SHAPE, 1000);
    // A singlet needs one wavelength, so the second field is closed to input.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(PREF(), IDC_XPREF_WAVE2)));
    EXPECT_TRUE(CHECKED(IDC_XPREF_LORENTZ));
    EXPECT_FALSE(CHECKED(IDC_XPREF_GAUSS));
    // "Mo" chosen but the peak options' Set pressed: the stored choice comes back
    RADIO(IDC_XPREF_MO);
    PREF_COMMAND(IDC_XPREF_SET_PEAK);
    // This Set fills the page again from the stored options, and a radio choice that was never set
    // is lost.
    EXPECT_TRUE(CHECKED(IDC_XPREF_CU));
    EXPECT_EQ(PREFERENCES.WAVE_CHOICE, 1);

    SetDlgItemTextA(PREF(), IDC_XPREF_HKL_TOL, "0.5");
    PREF_COMMAND(IDC_XPREF_SET_HKL);
    EXPECT_EQ(HKL_TOL, 0.5f);
    SetDlgItemTextA(PREF(), IDC_XPREF_HKL_TOL, "");
    PREF_COMMAND(IDC_XPREF_SET_HKL);
    // An empty field falls back to the default tolerance of 1.
    EXPECT_EQ(HKL_TOL, 1.0f);
    EXPECT_EQ(FIELD(IDC_XPREF_HKL_TOL), "");   // the page is not set up again

    // the slider is what the automatic peak search reads
    SendMessageA(GetDlgItem(PREF(), IDC_XPREF_TOL_SLIDER), TBM_SETPOS, TRUE, 60);
    GET_XRAY_TOL();
    // The slider counts in hundredths, so position 60 gives 0.6.
    EXPECT_FLOAT_EQ(PEAK_SEARCH_TOL, 0.6f);
}

TEST_F(XrayPage, EnergyDataSwitchesThePreferencesToEdAndTwoTheta) {
    OPEN(EXAMPLE("garnet_edx.txt"));
    SET_UP_XRAY_PREF_BOX(PREF());   // as opening a spectrum file does
    XRAY_TAB(3);
    // Energy data forces the singlet, and the doublet's button is disabled with it.
    EXPECT_EQ(PREFERENCES.DOUBLET_MODE, 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(PREF(), IDC_XPREF_DOUBLET)));
    EXPECT_TRUE(CHECKED(IDC_XPREF_SINGLET));
    EXPECT_TRUE(CHECKED(IDC_XPREF_2T));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(PREF(), IDC_XPREF_ED)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(PREF(), IDC_XPREF_CU)));
    // For energy data WAVE_INFO holds the spectrum's diffraction angle, which the page shows in
    // the second wavelength field.
    const float angle = SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)];
    ASSERT_GT(angle, 0.0f);
    // The angle is known to be positive here, so the -1 given for unreadable text cannot pass as
    // equal.
    EXPECT_EQ(PARSE_REAL(FIELD(IDC_XPREF_WAVE2)).value_or(-1.0f), angle);

    SetDlgItemTextA(PREF(), IDC_XPREF_WAVE2, "10");
    PREF_COMMAND(IDC_XPREF_SET_WAVE);
    EXPECT_EQ(SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)], 10.0f);
    // With this button chosen, the Set reads the first field as a product of energy and spacing
    // and works out the angle from it.
    RADIO(IDC_XPREF_ED);
    SetDlgItemTextA(PREF(), IDC_XPREF_WAVE1, "62");
    PREF_COMMAND(IDC_XPREF_SET_WAVE);
    // By Bragg's law, with energy in keV and spacing in angstroms, the angle is 2 asin(12.398 / (2
    // x 62)) = 2 asin(0.09999), about 11.477 degrees.
    EXPECT_NEAR(SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)], 11.4768f, 2e-3f);

    OPEN(EXAMPLE("quartz_xray.zirvo"));   // angle data again: the singlet stays
    SET_UP_XRAY_PREF_BOX(PREF());
    EXPECT_EQ(PREFERENCES.DOUBLET_MODE, 1);
    // The doublet can be chosen again, but going back to angle data does not choose it by itself.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(PREF(), IDC_XPREF_DOUBLET)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(PREF(), IDC_XPREF_CU)));
}

}  // namespace
