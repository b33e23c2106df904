// The import page and the Theoretical Spectrum dialog on the running application, driven
// with messages: importing the three test patterns, clicks, keys, sorting, the popup menu.
#include "xray/XrayImportDialogRoutinesWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "tests/WinTestSupport.h"
#include "spectra/SpecDataFileExportWin.h"
#include "spectra/SpecDataManager.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"
#include "xray/XrayImportDialogRoutines.h"

namespace fs = std::filesystem;

namespace {

// Turns an absolute Unix path into the form Windows calls take under Wine, where drive Z: is by
// default the file system root: "/src/a.txt" becomes "Z:\src\a.txt".
std::string WINE_PATH(std::string p) {
    std::replace(p.begin(), p.end(), '/', '\\');
    return "Z:" + p;
}

// Returns at most 299 characters, and an empty string when the window has no text or does not
// exist.
std::string TEXT_OF(HWND w) {
    char t[300] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

std::string ROW_TEXT(HWND list, int row, int column) {
    char text[300] = "";
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Sets the control's own selection, which the key handler and Save read; the store's selected
// flags stay as they are. Row -1 addresses every item, so the first message clears the whole list
// before one row, counted from 0, is selected. The focus is not moved.
void SELECT_ONLY(HWND list, int row) {
    LVITEMA clear{};
    clear.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Runs the page on a real main window with empty stores. Spectra, patterns, peaks and the page
// interface are globals, so SetUp and TearDown both reset them and no test sees what another left.
// The helpers send messages straight to the page: the list control does not see those clicks and
// keys, and its own selection changes only through SELECT_ONLY or the code under test.
class ImportPage : public AppTest {
  protected:
    ImportPage() : AppTest("vx_imp_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        PREFERENCES.WAVELENGTH2 = 1.544390f;
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        // Released while NUM_SPECTRA still tells that there is something to release; zeroing the
        // count first would skip this.
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = PRIMARY_SPEC = 0;
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        AppTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the failure is
        // checked before its main window is used.
        if (HasFatalFailure()) return;
        int zero = 0;
        bool ok = false;
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_CREATE);
        pattern_file_ = WINE_PATH(std::string(VX_SOURCE_DIR) + "/xray/testdata/patterns.txt");
        // Installed before the page is created, since WM_INITDIALOG fills only an empty chooser.
        // The lambda reads pattern_file_ when it is called, so a test can switch files between
        // imports.
        XRAY_PAGE.CHOOSE_DIFFRACTION_FILE = [this](std::string& path) {
            path = pattern_file_;
            return true;
        };
        page_ = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDD_XRAY_IMPORT_PAGE), main_,
                                   xrayimpproc, 0);
        ASSERT_TRUE(page_);
        ShowWindow(page_, SW_SHOW);
        list_ = GetDlgItem(page_, IDC_IMP_LIST);
        PUMP();
    }
    void TearDown() override {
        // The hook is global and would otherwise still answer the save dialogs of later tests.
        SAVEAS_DIALOG_HOOK = nullptr;
        // The windows go first, while the stores their handlers use still exist; the arrays are
        // freed after that.
        AppTest::TearDown();   // the page and its dialogs go with the main window
        int zero = 0;
        bool ok = false;
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_FREE);
        // Also drops the chooser, whose captured pointer to this fixture would dangle after the
        // test.
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = PRIMARY_SPEC = 0;
    }
    // The bare identifier means notification code 0, as from a button click or a menu choice.
    // SendMessageA returns after the handler has finished; PUMP then delivers what was posted
    // meanwhile.
    void PAGE_COMMAND(WPARAM id) {
        SendMessageA(page_, WM_COMMAND, id, 0);
        PUMP();
    }
    // The item counts from 0, and -1 stands for a click beside the rows. Only the fields the page
    // reads need values.
    void NOTIFY_ROW(UINT code, int item) {
        NMITEMACTIVATE n{};
        n.hdr.hwndFrom = list_;
        n.hdr.idFrom = IDC_IMP_LIST;
        n.hdr.code = code;
        n.iItem = item;
        SendMessageA(page_, WM_NOTIFY, IDC_IMP_LIST, reinterpret_cast<LPARAM>(&n));
        PUMP();
    }
    // As the control never receives the key, its selection does not move along; a test sees just
    // what the page's handler did.
    void KEY(WORD vk) {
        NMLVKEYDOWN n{};
        n.hdr.hwndFrom = list_;
        n.hdr.idFrom = IDC_IMP_LIST;
        n.hdr.code = LVN_KEYDOWN;
        n.wVKey = vk;
        SendMessageA(page_, WM_NOTIFY, IDC_IMP_LIST, reinterpret_cast<LPARAM>(&n));
        PUMP();
    }
    // A header click belongs to no row, hence item -1; the column is carried in iSubItem.
    void COLUMN_CLICK(int column) {
        NMLISTVIEW n{};
        n.hdr.hwndFrom = list_;
        n.hdr.code = LVN_COLUMNCLICK;
        n.iItem = -1;
        n.iSubItem = column;
        SendMessageA(page_, WM_NOTIFY, IDC_IMP_LIST, reinterpret_cast<LPARAM>(&n));
        PUMP();
    }
    int ROWS() { return static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0)); }
    std::vector<std::string> COLUMN(int c) {
        std::vector<std::string> v;
        for (int r = 0; r < ROWS(); ++r) v.push_back(ROW_TEXT(list_, r, c));
        return v;
    }
    // Meant for an empty store, because imports append and the count must be 3. The ASSERT ends
    // this helper and not the calling test.
    void IMPORT() {
        PAGE_COMMAND(IDC_IMP_IMPORT);
        ASSERT_EQ(NUM_DIFF_FILES, 3);
    }
    std::string pattern_file_;
    HWND page_ = nullptr, list_ = nullptr;
};

using Names = std::vector<std::string>;

// Follows the state column and CURRENT_DIFF through an import, single clicks and double clicks,
// and checks that clicks outside the rows change nothing.
TEST_F(ImportPage, ImportListsThePatternsAndClicksChangeTheirState) {
    char header[32] = "";
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = header;
    c.cchTextMax = sizeof header;
    SendMessageA(list_, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&c));
    EXPECT_STREQ(header, "File Name:");
    EXPECT_EQ(IsDlgButtonChecked(page_, IDC_IMP_ALL_PEAKS), BST_CHECKED);
    EXPECT_EQ(TEXT_OF(GetDlgItem(page_, IDC_IMP_TOLERANCE)), ".2");
    EXPECT_EQ(WINDOW_HANDLES.HXRAY_IMPORT_LIST, list_);

    IMPORT();
    EXPECT_EQ(COLUMN(1), (Names{"Quartz", "Monoclinic test phase", "Halite"}));
    EXPECT_EQ(COLUMN(0), (Names{"Active", "Not Active", "Not Active"}));   // the new best pattern shown
    EXPECT_EQ(CURRENT_DIFF, 1);
    const auto ex = SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    // 0x39 is the sum of grid lines (0x01), track select (0x08), header drag and drop (0x10) and
    // full row select (0x20), the four styles set when the list is filled.
    EXPECT_EQ(ex & 0x39, 0x39);

    // Flags the third row first, so that the next click has a "Visible" to take away as well as
    // one to set.
    NOTIFY_ROW(NM_CLICK, 2);
    NOTIFY_ROW(NM_CLICK, 1);   // the second of three: only it is "Visible"
    EXPECT_EQ(COLUMN(0), (Names{"Active", "Visible", "Not Active"}));
    NOTIFY_ROW(NM_DBLCLK, 1);
    EXPECT_EQ(COLUMN(0), (Names{"Active", "Active", "Not Active"}));
    EXPECT_EQ(CURRENT_DIFF, 1);
    NOTIFY_ROW(NM_DBLCLK, 0);   // hiding the current pattern leaves none current ...
    EXPECT_EQ(COLUMN(0), (Names{"Not Active", "Active", "Not Active"}));
    EXPECT_EQ(CURRENT_DIFF, 0);
    KEY(VK_HOME);               // ... until the next settling takes the first shown one
    EXPECT_EQ(CURRENT_DIFF, 2);
    NOTIFY_ROW(NM_CLICK, -1);   // outside the rows: nothing
    // Item 5 is row 6 while three patterns exist, which tests the upper bound; -1 above tests the
    // lower one.
    NOTIFY_ROW(NM_DBLCLK, 5);
    EXPECT_EQ(COLUMN(0), (Names{"Not Active", "Active", "Not Active"}));

    // a second import appends, and the refill clears every "Visible"
    NOTIFY_ROW(NM_CLICK, 2);
    // Three more patterns join the three loaded ones, and the third row was flagged just before,
    // so a flag that survived the refill would be counted below.
    PAGE_COMMAND(IDC_IMP_IMPORT);
    EXPECT_EQ(NUM_DIFF_FILES, 6);
    EXPECT_EQ(ROWS(), 6);
    const Names states = COLUMN(0);
    EXPECT_EQ(std::count(states.begin(), states.end(), "Visible"), 0);
}

TEST_F(ImportPage, AFileWithoutPatternsIsReportedAndTheListStays) {
    IMPORT();
    const std::string empty = folder_ + "nothing.txt";
    ASSERT_TRUE(WRITE_TEXT_LINES(empty, {"no pattern here"}));
    pattern_file_ = empty;
    {
        // The answerer must exist before the command is sent: the message box is modal, and the
        // command does not return until something closes it.
        BoxAnswerer box(TTL_DIFF_READ_FAILED, IDOK);
        PAGE_COMMAND(IDC_IMP_IMPORT);
        box.WAIT();
        ASSERT_EQ(box.answered(), 1);
        EXPECT_EQ(box.seen()[0].text, TXT_DIFF_READ_FAILED);
    }
    EXPECT_EQ(NUM_DIFF_FILES, 3);
    EXPECT_EQ(ROWS(), 3);
    // a cancelled file dialog reports the same
    XRAY_PAGE.CHOOSE_DIFFRACTION_FILE = [](std::string&) { return false; };
    BoxAnswerer box(TTL_DIFF_READ_FAILED, IDOK);
    PAGE_COMMAND(IDC_IMP_IMPORT);
    box.WAIT();
    EXPECT_EQ(box.answered(), 1);
    EXPECT_EQ(ROWS(), 3);
}

TEST_F(ImportPage, AFileCutInsideATableIsToldWhatWasImported) {
    // the example file cut in the middle of a row of its first pattern's table
    const std::string whole = READ_FILE_BYTES(std::string(VX_SOURCE_DIR) + "/examples/patterns.out").value_or("");
    // Finds the end of the table's heading line; the next two line ends then close two complete
    // rows, which is why the note speaks of 2 reflections.
    const std::size_t row = whole.find("\n", whole.find("2-THETA") + 1);
    const std::size_t cut_at = whole.find("\n", whole.find("\n", row + 1) + 1) + 20;   // inside the third row
    // Makes sure that the cut lies before the text that follows the table; otherwise the table
    // would be whole and the test would prove nothing.
    ASSERT_LT(cut_at, whole.find("For reference"));
    pattern_file_ = folder_ + "cut.out";
    ASSERT_TRUE(WRITE_TEXT_LINES(pattern_file_, {whole.substr(0, cut_at)}));
    ANSWER_QUESTIONS();
    PAGE_COMMAND(IDC_IMP_IMPORT);
    ASSERT_EQ(QUESTIONS.size(), 1u);   // told once, and what there is stays imported
    EXPECT_EQ(QUESTIONS[0].text, "The file ends inside the reflection table of Quartz: 1 pattern imported, Quartz with 2 reflections.");
    EXPECT_EQ(QUESTIONS[0].title, TTL_DIFF_READ_FAILED);
    EXPECT_EQ(NUM_DIFF_FILES, 1);
    EXPECT_EQ(ROWS(), 1);
    // a whole file says nothing
    pattern_file_ = WINE_PATH(std::string(VX_SOURCE_DIR) + "/examples/patterns.out");
    PAGE_COMMAND(IDC_IMP_IMPORT);
    // Still the one question from the cut file, so the whole file added none; its two patterns
    // bring the count from 1 to 3.
    EXPECT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(NUM_DIFF_FILES, 3);
}

TEST_F(ImportPage, KeysDeleteAndColumnsSort) {
    IMPORT();
    COLUMN_CLICK(1);
    EXPECT_EQ(COLUMN(1), (Names{"Halite", "Monoclinic test phase", "Quartz"}));
    COLUMN_CLICK(0);   // shown patterns first
    EXPECT_EQ(COLUMN(1), (Names{"Quartz", "Monoclinic test phase", "Halite"}));

    SELECT_ONLY(list_, 1);
    // The control keeps its selection on the second row while the store flags the third, which
    // shows that the two states are separate.
    KEY(VK_DOWN);   // flags the row below the selected one
    EXPECT_EQ(COLUMN(0), (Names{"Active", "Not Active", "Visible"}));

    SELECT_ONLY(list_, 1);
    // Deletion goes by the control's selection: the second row, "Monoclinic test phase", goes, and
    // the flagged third row, Halite, stays.
    KEY(VK_DELETE);
    EXPECT_EQ(COLUMN(1), (Names{"Quartz", "Halite"}));
    EXPECT_EQ(NUM_DIFF_FILES, 2);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAK_FILES, 3);
    // The row after the deleted one moves up into its place, so index 1 is both selected and
    // focused.
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);

    // Removes the two remaining rows, one with each deletion key, down to the empty list.
    SELECT_ONLY(list_, 0);
    KEY(VK_BACK);
    SELECT_ONLY(list_, 0);
    KEY(VK_DELETE);
    EXPECT_EQ(ROWS(), 0);
    EXPECT_EQ(NUM_DIFF_FILES, 0);
    EXPECT_EQ(CURRENT_DIFF, 0);
    KEY(VK_DELETE);   // nothing loaded: ignored
    COLUMN_CLICK(1);
    EXPECT_EQ(ROWS(), 0);
}

TEST_F(ImportPage, PopupMenuOpensAtThePageCornerOnlyOverARow) {
    IMPORT();
    POINT origin{0, 0};
    ClientToScreen(page_, &origin);
    NOTIFY_ROW(NM_RCLICK, -1);   // below the rows: no menu
    EXPECT_EQ(IMPORT_POPUP_ROW, 0);
    RECT menu_rect{};
    {
        // The watcher has to be ready before the right click, because TrackPopupMenu holds the
        // call until the menu closes; the posted Escape closes it. "#32768" is the window class
        // Windows gives to menus.
        WindowWatcher menu("#32768", nullptr, [&](HWND w) {
            GetWindowRect(w, &menu_rect);
            PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        NOTIFY_ROW(NM_RCLICK, 1);
        EXPECT_TRUE(menu.seen());
    }
    // Item 1 is row 2. The value outlasts the closed menu, and the command sent below relies on
    // it.
    EXPECT_EQ(IMPORT_POPUP_ROW, 2);
    EXPECT_EQ(menu_rect.left, origin.x);
    EXPECT_EQ(menu_rect.top, origin.y);

    // "Open Original..." shows the right-clicked pattern's copy in Notepad
    const std::string copy = DIFF_FILE_ARRAYS.PATH[1];
    ASSERT_TRUE(fs::exists(copy));
    const std::string copy_name = fs::path(copy).filename().string();
    PAGE_COMMAND(IDM_IMP_OPEN_ORIGINAL);
    HWND notepad = nullptr;
    // Notepad is a separate process whose window appears some time after the command returns, so
    // the top-level windows are searched repeatedly for the pattern's name in a title.
    PUMP_UNTIL([&] {
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                char t[300] = "";
                GetWindowTextA(w, t, sizeof t);
                // Returning TRUE goes on to the next window; FALSE ends the enumeration once the
                // handle has been stored.
                if (std::string(t).find("Monoclinic test phase") == std::string::npos) return TRUE;
                *reinterpret_cast<HWND*>(p) = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&notepad));
        return notepad != nullptr;
    }, 120000);   // Notepad starts slowly on a loaded machine
    ASSERT_TRUE(notepad) << copy_name;
    PostMessageA(notepad, WM_CLOSE, 0, 0);
}

TEST_F(ImportPage, TheoreticalSpectrumDialogSavesAndLoadsTheSpectrum) {
    IMPORT();
    PAGE_COMMAND(IDM_IMP_CREATE_SPECTRUM);
    // Kept at once, because the next command overwrites the shared handle with the newer dialog.
    HWND first = WINDOW_HANDLES.HTHEO_SPECTRUM_DLG;
    PAGE_COMMAND(IDM_IMP_CREATE_SPECTRUM);
    HWND second = WINDOW_HANDLES.HTHEO_SPECTRUM_DLG;
    ASSERT_TRUE(IsWindow(first));
    ASSERT_TRUE(IsWindow(second));
    EXPECT_NE(first, second);   // every use makes a further dialog
    EXPECT_EQ(TEXT_OF(first), "Theoretical Spectrum:");
    EXPECT_EQ(GetWindow(first, GW_OWNER), GetAncestor(page_, GA_ROOT));   // the page is a child window
    EXPECT_EQ(TEXT_OF(GetDlgItem(first, IDC_THEO_WIDTH)), ".02");
    EXPECT_EQ(TEXT_OF(GetDlgItem(first, IDC_THEO_LOWER)), "5.");
    EXPECT_EQ(TEXT_OF(GetDlgItem(first, IDC_THEO_UPPER)), "90.");

    // Cancel closes without anything made
    SendMessageA(second, WM_COMMAND, IDCANCEL, 0);
    PUMP();
    EXPECT_FALSE(IsWindow(second));

    // Save with no row selected: nothing asked, nothing added, the dialog closes
    static int asked = 0;
    static std::string target;
    asked = 0;
    target = folder_ + "theo.txt";
    SAVEAS_DIALOG_HOOK = [](std::string& name) {
        ++asked;
        name = target;
        return true;
    };
    PAGE_COMMAND(IDM_IMP_CREATE_SPECTRUM);
    HWND third = WINDOW_HANDLES.HTHEO_SPECTRUM_DLG;
    // The import left no row selected, so Save returns before it asks for a name; asked stays 0
    // and the dialog still closes.
    SendMessageA(third, WM_COMMAND, IDOK, 0);
    PUMP();
    EXPECT_FALSE(IsWindow(third));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(NUM_SPECTRA, 0);

    // Save of Halite (third row) from 27 to a typed "28,5" read as 28, an empty width 0.02
    SELECT_ONLY(list_, 2);
    SetDlgItemTextA(first, IDC_THEO_LOWER, "27");
    SetDlgItemTextA(first, IDC_THEO_UPPER, "28,5");
    SetDlgItemTextA(first, IDC_THEO_WIDTH, "");
    SendMessageA(first, WM_COMMAND, IDOK, 0);
    PUMP();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(asked, 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(target, lines));
    // The points run in steps of 0.01 from 27 up to but not including 28, which makes 100 lines.
    ASSERT_EQ(lines.size(), 100u);   // 27.00 to 27.99
    EXPECT_EQ(lines.front(), "27.00000,0.00000000000");   // 0.37 from the (111) reflection
    EXPECT_EQ(lines.back().substr(0, 9), "27.99000,");
    // the (111) reflection of the cell, 2-theta 27.366, intensity 13, rises to near 13
    float top = 0.0f;
    for (const auto& l : lines) top = std::max(top, *PARSE_REAL(l.substr(l.find(',') + 1)));
    // The grid point nearest to the reflection is 27.37, 0.004 away from 27.366, so the highest
    // value lies close to 13 but need not reach it.
    EXPECT_GT(top, 12.0f);
    EXPECT_LT(top, 13.5f);
    ASSERT_EQ(NUM_SPECTRA, 1);       // opened at once as an added spectrum
    EXPECT_EQ(SPECDATA.NUMDATA[0], 100);
}

}  // namespace

namespace {

TEST_F(ImportPage, SearchSendsAllOrTheSelectedPeaks) {
    EXPECT_EQ(VORNE_COMMAND_FOR_PAGE(), "");   // no peaks: nothing started
    // Adds five peaks in rising position, so row r of the list made below belongs to the r-th
    // position here.
    for (float x : {20.5f, 25.0f, 31.0f, 40.0f, 45.5f})
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {10.0f, 0.1f, x, 1.0f});
    EXPECT_EQ(VORNE_COMMAND_FOR_PAGE(), "");   // no primary spectrum either
    LOAD_SPECTRUM_BYTES("20 1\n30 5\n40 2\n", "C:\\data\\x.txt", false);
    ASSERT_EQ(NUM_SPECTRA, 1);
    SPECDATA.DTYPE[0] = DTYPE_XRAY_ANGLE;
    // A value unlike WAVELENGTH1, so that sending the wrong one of the two would show in the
    // option.
    SPECDATA.WAVE_INFO[0] = 9.0f;              // angle data ask with WAVELENGTH1 all the same
    // A plain list takes the place of the peak list: the command reads nothing from it but the
    // selected state of rows, so five empty rows, one per peak, are enough.
    HWND peaks = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 100, 100, main_, nullptr,
                                 WINDOW_HANDLES.HINSTANCE_MAIN, nullptr);
    for (int r = 0; r < 5; ++r) {
        LVITEMA item{};
        item.iItem = r;
        SendMessageA(peaks, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    WINDOW_HANDLES.HXRAY_PEAK_LIST = peaks;
    const std::string tail = "),opt(1.540562),type(2-Theta),tolerance(.2)";
    const std::string all = "vals(20.50000,25.00000,31.00000,40.00000,45.50000" + tail;
    EXPECT_NE(VORNE_COMMAND_FOR_PAGE().find(all), std::string::npos);

    CheckRadioButton(page_, IDC_IMP_ALL_PEAKS, IDC_IMP_SELECTED_PEAKS, IDC_IMP_SELECTED_PEAKS);
    EXPECT_NE(VORNE_COMMAND_FOR_PAGE().find(all), std::string::npos);   // none selected: every peak
    SELECT_ONLY(peaks, 2);
    LVITEMA fifth{};
    fifth.stateMask = fifth.state = LVIS_SELECTED;
    // Sent directly because SELECT_ONLY would first clear the third row. Indexes 2 and 4 are the
    // positions 31 and 45.5.
    SendMessageA(peaks, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&fifth));
    // The leading blank and the word after the number must not reach the command; just 0.5 is
    // sent.
    SetDlgItemTextA(page_, IDC_IMP_TOLERANCE, " 0.5 deg");
    EXPECT_NE(VORNE_COMMAND_FOR_PAGE().find("vals(31.00000,45.50000),opt(1.540562),type(2-Theta),tolerance(0.5)"),
              std::string::npos);

    SPECDATA.DTYPE[0] = DTYPE_XRAY_ENERGY;
    // Half of 12 gives the expected option 6.000000; the angle case above sent WAVELENGTH1
    // unhalved.
    SPECDATA.WAVE_INFO[0] = 12.0f;
    EXPECT_NE(VORNE_COMMAND_FOR_PAGE().find("),opt(6.000000),type(energy),tolerance(0.5)"), std::string::npos);
    // The list goes with the main window, so the global handle is cleared before it can point to a
    // destroyed window.
    WINDOW_HANDLES.HXRAY_PEAK_LIST = nullptr;
}

}  // namespace
