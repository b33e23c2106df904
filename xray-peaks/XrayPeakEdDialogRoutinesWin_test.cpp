// The peak editor page on the running application, driven with messages: a pending fit
// accepted or refused, and a stored peak edited after it was picked in the peak list.
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <filesystem>
#include <string>

#include "refine-tab/XrayRefineDialogRoutines.h"
#include "refine-tab/XrayRefineDialogRoutinesWin.h"
#include "resources/XrayPage.h"
#include "resources/resource.h"
#include "shell/VeldrimaxWin.h"
#include "tests/WinTestSupport.h"
#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataManagerWin.h"
#include "xray-peaks/XrayPeakEdDialogRoutines.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray-peaks/XrayPeakDataManagerWin.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

namespace {

// The buffer starts out empty, so a window that gives no text yields an empty string. Text beyond
// 299 characters is cut off.
std::string TEXT_OF(HWND w) {
    char t[300] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

// Counts the calls of the page's UPDATE_PEAK_LIST hook, so a test can tell whether an action asked
// for the list to be refilled. It is a global because the hook is a lambda without captures; SetUp
// sets it back to 0.
int LIST_REFILLS = 0;

// The page with stand-ins for what the X-Ray page gives it: its tab control, the peak
// list and the refinement page.
class PeakEditorPage : public AppTest {
  protected:
    PeakEditorPage() : AppTest("vx_peaked_") {}
    void SetUp() override {
        // Preferences, mode flags and page hooks are globals that outlive a test, so they are put
        // back to their defaults before the application starts.
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        LIST_REFILLS = 0;
        XRAY_PAGE.UPDATE_PEAK_LIST = [] { ++LIST_REFILLS; };
        AppTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the code below would go on without a working main window.
        if (HasFatalFailure()) return;
        // the quartz-like example pattern as the primary spectrum: "Fit Peak(s)" fits in it
        std::string example = std::string(VX_SOURCE_DIR) + "/examples/quartz_xray.zirvo";
        // Turns the source path into a drive path: /a/b becomes Z:\a\b. This relies on drive Z:
        // standing for the root the source path starts from.
        std::replace(example.begin(), example.end(), '/', '\\');
        WORK_FILE = "Z:" + example;
        READ_SPECDATA_FILE(3);
        ASSERT_EQ(NUM_SPECTRA, 1);
        int zero = 0;
        bool ok = false;
        // No pattern is loaded or current, so hkl edits go to the store's last column and the page
        // has no pattern to offer for association.
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_CREATE);

        HINSTANCE inst = WINDOW_HANDLES.HINSTANCE_MAIN;
        tab_ = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 30, main_, nullptr, inst, nullptr);
        // The order matters: tab index 0 is Refinement and index 1 the Peak Editor, and
        // EXPECT_BACK_ON_REFINE_PAGE checks for index 0.
        for (const char* t : {"Refinement", "Peak Editor", "Imported Files", "Preferences"}) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(t);
            // Inserting at the present item count appends, which keeps the tabs in the order of
            // the loop.
            SendMessageA(tab_, TCM_INSERTITEMA, SendMessageA(tab_, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
        }
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 40, 300, 100, main_, nullptr,
                                inst, nullptr);
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.cx = 100;
        c.pszText = const_cast<char*>("Peak Location:");
        SendMessageA(list_, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&c));
        // A popup has an owner and not a parent, so IsWindowVisible on it does not depend on the
        // main window being shown. It starts hidden.
        refine_ = CreateWindowExA(0, "STATIC", "refine", WS_POPUP, 0, 0, 50, 50, main_, nullptr, inst, nullptr);
        // The handles are set before the dialog is created, so its procedure can already find them
        // while it initializes.
        WINDOW_HANDLES.HXRAY_TAB = tab_;
        WINDOW_HANDLES.HXRAY_PEAK_LIST = list_;
        WINDOW_HANDLES.HXRAY_REFINE_PAGE = refine_;
        page_ = CreateDialogParamA(inst, MAKEINTRESOURCEA(IDD_XRAY_PEAKED_PAGE), main_, xraypeakedproc, 0);
        ASSERT_TRUE(page_);
        PUMP();
    }
    void TearDown() override {
        AppTest::TearDown();
        // These handles are globals too; left set, they would point the next test at windows of
        // this one.
        WINDOW_HANDLES.HXRAY_TAB = WINDOW_HANDLES.HXRAY_PEAK_LIST = WINDOW_HANDLES.HXRAY_REFINE_PAGE = nullptr;
        MANAGE_PEAK_INFO(PEAKS_FREE);
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        DEAL_WITH_FIT_PEAK(4);
    }
    HWND ITEM(int id) { return GetDlgItem(page_, id); }
    // shown on the page, whether or not the page itself is visible
    bool SHOWN(int id) { return (GetWindowLongA(ITEM(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    // Sends the page the command a button would send, with notification code 0 (BN_CLICKED). The
    // button itself is bypassed, so this does not toggle a check box; tests tick one with
    // CheckDlgButton first.
    void CLICK(int id) {
        SendMessageA(page_, WM_COMMAND, static_cast<WPARAM>(id), 0);
        PUMP();
    }
    // "Fit Peak(s)" with the main view from xmin to xmax: the refinement page's own fit,
    // which brings this page up with the fit pending.
    PEAK_RECORD FIT(float xmin, float xmax) {
        MAIN_RGN_WINDOW.XMIN = xmin;
        MAIN_RGN_WINDOW.XMAX = xmax;
        // Starting with the refinement page shown and the editor hidden makes the visibility check
        // below prove that the fit itself switched pages.
        ShowWindow(refine_, SW_SHOW);
        ShowWindow(page_, SW_HIDE);
        DEAL_WITH_FIT_PEAK(1);
        PUMP();
        // These are EXPECTs because gtest's fatal assertions need a function returning void. The
        // tab control has to be disabled while the fit waits for an answer.
        EXPECT_TRUE(PENDING_FIT_ON());
        EXPECT_TRUE(IsWindowVisible(page_));
        EXPECT_FALSE(IsWindowEnabled(tab_));
        return PENDING_FIT_PEAK();
    }
    void SELECT_PEAK_ROW(int row) {
        // Rebuilds the list with one placeholder row per stored peak, in store order. Rows count
        // from 0 and peaks from 1, so row 1 stands for peak 2.
        SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
        for (int r = 0; r < X_RAY_PEAK_STORE.NUM_PEAKS; ++r) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = r;
            item.pszText = const_cast<char*>("peak");
            SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        }
        LVITEMA sel{};
        sel.stateMask = LVIS_SELECTED;
        sel.state = LVIS_SELECTED;
        SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sel));
    }
    // The state expected after Accept, Reject or OK. The tab selection counts from 0 and
    // XRAY_PAGE_NO from 1, so 0 and 1 both mean the refinement page here.
    void EXPECT_BACK_ON_REFINE_PAGE() {
        EXPECT_FALSE(IsWindowVisible(page_));
        EXPECT_TRUE(IsWindowVisible(refine_));
        EXPECT_EQ(SendMessageA(tab_, TCM_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(IsWindowEnabled(tab_));
        EXPECT_EQ(WINDOW_HANDLES.XRAY_PAGE_NO, 1);
    }
    HWND page_ = nullptr, tab_ = nullptr, list_ = nullptr, refine_ = nullptr;
};

TEST_F(PeakEditorPage, FreshPageIsBlankWithoutButtons) {
    for (int id : {IDC_PE_LOCATION, IDC_PE_INTENSITY, IDC_PE_WIDTH, IDC_PE_DSPACING, IDC_PE_BACKGROUND})
        EXPECT_EQ(TEXT_OF(ITEM(id)), " ") << id;
    for (int id : {IDC_PE_ACCEPT, IDC_PE_REJECT, IDC_PE_OK}) EXPECT_FALSE(SHOWN(id)) << id;
    for (int id : {IDC_PE_H, IDC_PE_K, IDC_PE_L, IDC_PE_ASSOCIATE, IDC_PE_CONSTRAIN})
        EXPECT_FALSE(IsWindowEnabled(ITEM(id))) << id;
    ShowWindow(page_, SW_SHOW);
    // There is no PUMP before this check, so the page number has to be set while ShowWindow is
    // still running.
    EXPECT_EQ(WINDOW_HANDLES.XRAY_PAGE_NO, 2);
}

TEST_F(PeakEditorPage, RefusedFitLeavesTheStoreAndReturnsToRefinement) {
    // The record holds intensity, width, position and background, in that order. This peak lies
    // about 1.6 from the coming fit, and the count must still be 1 after the refusal.
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {10.0f, 0.1f, 25.0f, 1.0f});
    const PEAK_RECORD fit = FIT(26.0f, 27.3f);   // the strongest reflection, at 26.64
    EXPECT_NEAR(fit[2], 26.64f, 0.02f);
    EXPECT_TRUE(SHOWN(IDC_PE_ACCEPT));
    EXPECT_TRUE(SHOWN(IDC_PE_REJECT));
    EXPECT_FALSE(SHOWN(IDC_PE_OK));
    EXPECT_FALSE(IsWindowEnabled(ITEM(IDC_PE_ASSOCIATE)));
    EXPECT_FALSE(IsWindowEnabled(ITEM(IDC_PE_CONSTRAIN)));
    // every decimal of the fit's values; the width as twice its size
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_LOCATION)), PEAK_VALUE_TEXT(fit[2], -1));
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_INTENSITY)), PEAK_VALUE_TEXT(fit[0], -1));
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_WIDTH)), PEAK_VALUE_TEXT(2.0f * std::fabs(fit[1]), -1));
    // Bragg's law at 26.64: 1.540562 / (2 sin 13.32°) = 3.343. The 0.02 allowed for the position
    // moves this by about 0.0025, so the first four characters hold.
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_DSPACING)).substr(0, 4), "3.34");   // quartz (101)

    CLICK(IDC_PE_REJECT);
    EXPECT_FALSE(PENDING_FIT_ON());
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 1);
    EXPECT_EQ(LIST_REFILLS, 0);   // the store and the list are not touched
    EXPECT_FALSE(SHOWN(IDC_PE_ACCEPT));
    EXPECT_FALSE(SHOWN(IDC_PE_REJECT));
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_LOCATION)), PEAK_VALUE_TEXT(fit[2], -1));   // the values stay
    EXPECT_BACK_ON_REFINE_PAGE();
}

TEST_F(PeakEditorPage, AcceptedFitReplacesANearPeakOrIsAdded) {
    // 26.60 is about 0.04 from the reflection at 26.64, so the accepted fit takes over this peak's
    // slot and the count stays at 1.
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {10.0f, 0.1f, 26.60f, 1.0f});
    const PEAK_RECORD fit = FIT(26.0f, 27.3f);
    CLICK(IDC_PE_ACCEPT);
    ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 1);   // within 0.1: replaced
    EXPECT_EQ(X_RAY_PEAK_STORE.PEAK_LOCS[0], fit[2]);
    EXPECT_EQ(X_RAY_PEAK_STORE.PEAK_INTS[0], fit[0]);
    EXPECT_FALSE(PENDING_FIT_ON());
    EXPECT_EQ(LIST_REFILLS, 1);
    EXPECT_BACK_ON_REFINE_PAGE();

    // Nearly 6 away from the stored peak, so this fit is appended as peak 2, at index 1.
    const PEAK_RECORD second = FIT(20.3f, 21.4f);   // the reflection at 20.86, far from the first
    CLICK(IDC_PE_ACCEPT);
    ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 2);
    EXPECT_EQ(X_RAY_PEAK_STORE.PEAK_LOCS[1], second[2]);
    EXPECT_BACK_ON_REFINE_PAGE();
}

TEST_F(PeakEditorPage, StoredPeakIsEditedAndOkStoresItsHkl) {
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {10.0f, 0.1f, 25.0f, 1.0f});
    // The negative width is deliberate input: the page shows twice its size, 2 × 0.05 = 0.1000.
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {20.0f, -0.05f, 31.0f, 2.0f});
    // a fit still waiting is given up when a stored peak is picked
    FIT(26.0f, 27.3f);
    SELECT_PEAK_ROW(1);
    // The argument is a peak number counted from 1: peak 2 is the one at 31.0, in row 1.
    SET_UP_PEAKED_TAB_TO_ADJUST_PEAK(2);
    PUMP();
    EXPECT_FALSE(PENDING_FIT_ON());
    EXPECT_TRUE(IsWindowEnabled(tab_));
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_LOCATION)), "31.0000");
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_WIDTH)), "0.1000");
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_H)), " ");
    EXPECT_TRUE(SHOWN(IDC_PE_OK));
    EXPECT_FALSE(SHOWN(IDC_PE_ACCEPT));
    EXPECT_FALSE(SHOWN(IDC_PE_ASSOCIATE));   // no current pattern
    EXPECT_TRUE(IsWindowEnabled(ITEM(IDC_PE_H)));
    EXPECT_TRUE(IsWindowEnabled(ITEM(IDC_PE_CONSTRAIN)));

    SetDlgItemTextA(page_, IDC_PE_H, "1");
    SetDlgItemTextA(page_, IDC_PE_K, "1");
    SetDlgItemTextA(page_, IDC_PE_L, "0");
    // Sets the tick without sending the page a command, so OK has to read the box's state itself.
    CheckDlgButton(page_, IDC_PE_CONSTRAIN, BST_CHECKED);
    CLICK(IDC_PE_OK);
    // Without a current pattern the edits land in the last column. SLOT turns its number, counted
    // from 1, into an index.
    const std::size_t last = SLOT(X_RAY_PEAK_STORE.NUM_PEAK_FILES);
    EXPECT_EQ(X_RAY_PEAK_STORE.HKL[last][1], (std::array<int, 3>{1, 1, 0}));
    EXPECT_TRUE(IS_HELD(X_RAY_PEAK_STORE.HOLD_HKL[last][1]));
    EXPECT_EQ(X_RAY_PEAK_STORE.HKL[last][0], (std::array<int, 3>{0, 0, 0}));   // only the selected row's peak
    EXPECT_EQ(LIST_REFILLS, 1);
    EXPECT_BACK_ON_REFINE_PAGE();
    EXPECT_TRUE(SHOWN(IDC_PE_OK));   // the editing state stays

    // reopened, it shows what was stored
    SET_UP_PEAKED_TAB_TO_ADJUST_PEAK(2);
    EXPECT_EQ(TEXT_OF(ITEM(IDC_PE_H)) + TEXT_OF(ITEM(IDC_PE_K)) + TEXT_OF(ITEM(IDC_PE_L)), "110");
    EXPECT_EQ(IsDlgButtonChecked(page_, IDC_PE_CONSTRAIN), BST_CHECKED);

    // the page's peak, not the selection: OK with no row selected edits it all the same
    SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
    // H alone is retyped; K and L still hold the 1 and 0 shown on reopening, which gives 3 1 0.
    SetDlgItemTextA(page_, IDC_PE_H, "3");
    CLICK(IDC_PE_OK);
    EXPECT_EQ(X_RAY_PEAK_STORE.HKL[last][1], (std::array<int, 3>{3, 1, 0}));
    EXPECT_EQ(X_RAY_PEAK_STORE.HKL[last][0], (std::array<int, 3>{0, 0, 0}));
    EXPECT_BACK_ON_REFINE_PAGE();
}

TEST_F(PeakEditorPage, AcceptedFitIsThePeakThePageHolds) {
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {10.0f, 0.1f, 20.0f, 1.0f});
    SET_UP_PEAKED_TAB_TO_ADJUST_PEAK(1);
    EXPECT_EQ(HELD_PEAK(), 1);
    FIT(26.0f, 27.3f);
    EXPECT_EQ(HELD_PEAK(), 0);   // the page shows the fit now
    CLICK(IDC_PE_ACCEPT);
    // The fit near 26.64 is far from the peak at 20.0, so it is appended as peak 2. The page must
    // then hold that new peak, not peak 1 from before the fit.
    ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 2);
    EXPECT_EQ(HELD_PEAK(), 2);
}

// The whole X-Ray page of the real panel: its peak list, its double click and the peak
// editor it brings up, with the user's clicks as messages.
class PeakEditorOnXrayPage : public AppTest {
  protected:
    PeakEditorOnXrayPage() : AppTest("vx_peaked_xp_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        // The sort settings are globals as well. The tests address peaks by row and count on rows
        // 0, 1 and 2 being 20.86, 26.62 and 42.43.
        PEAK_SORT_COLUMN = 0;
        PEAK_SORT_DESCENDING = {};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        std::string example = std::string(VX_SOURCE_DIR) + "/examples/quartz_xray.zirvo";
        std::replace(example.begin(), example.end(), '/', '\\');
        WORK_FILE = "Z:" + example;
        READ_SPECDATA_FILE(3);
        ASSERT_EQ(NUM_SPECTRA, 1);
        // The mode switch has to come before the peaks are listed: it brings up the page that owns
        // the peak list.
        COMMAND(IDM_MODE_XRAY);
        PUMP();
        ASSERT_TRUE(WINDOW_HANDLES.HXRAY_PEAK_LIST);
        MANAGE_PEAK_INFO(PEAKS_CREATE);
        for (float x : {20.86f, 26.62f, 42.43f}) MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f});
        UPDATE_REFINE_PEAK_LISTVIEW();
        PUMP();
    }
    HWND LIST() { return WINDOW_HANDLES.HXRAY_PEAK_LIST; }
    HWND EDITOR() { return WINDOW_HANDLES.HXRAY_PEAKED_PAGE; }
    void SELECT_ROW(int row) {
        LVITEMA clear{};
        clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Item -1 addresses all rows. Clearing them first leaves the requested row as the one
        // selected.
        SendMessageA(LIST(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
        LVITEMA item{};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(LIST(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        PUMP();
    }
    // The header is passed by reference because it is the first member of a larger notification
    // structure: the receiver casts the address back to read fields such as the row or the key.
    void LIST_NOTIFY(NMHDR& header, UINT code) {
        header.hwndFrom = LIST();
        header.idFrom = IDC_XP_PEAK_LIST;
        header.code = code;
        SendMessageA(WINDOW_HANDLES.HXRAY_PAGE, WM_NOTIFY, IDC_XP_PEAK_LIST, reinterpret_cast<LPARAM>(&header));
        PUMP();
    }
    // A double click on a row: the first click selects it, the list tells the X-Ray page.
    void DOUBLE_CLICK_ROW(int row) {
        SELECT_ROW(row);
        NMITEMACTIVATE note{};
        note.iItem = row;
        LIST_NOTIFY(note.hdr, NM_DBLCLK);
    }
    // Unlike a bare WM_COMMAND, BM_CLICK goes through the button, so a check box changes its tick
    // and the page is notified as with a real click.
    void PRESS(int id) {
        SendMessageA(GetDlgItem(EDITOR(), id), BM_CLICK, 0, 0);
        PUMP();
    }
    // Index of the stored peak at x (0 when there is none).
    static int PEAK_AT(float x) {
        const auto& s = X_RAY_PEAK_STORE;
        // Exact comparison works because the tests pass the same float literals the peaks were
        // stored with.
        for (int i = 1; i <= s.NUM_PEAKS; ++i)
            if (s.PEAK_LOCS[SLOT(i)] == x) return i;
        return 0;
    }
    // Precondition: a peak is stored at x. The result of PEAK_AT is used without checking for 0.
    static std::array<int, 3> HKL_OF(float x) {
        const auto& s = X_RAY_PEAK_STORE;
        return s.HKL[SLOT(s.NUM_PEAK_FILES)][SLOT(PEAK_AT(x))];
    }
    static bool HELD_AT(float x) {
        const auto& s = X_RAY_PEAK_STORE;
        return IS_HELD(s.HOLD_HKL[SLOT(s.NUM_PEAK_FILES)][SLOT(PEAK_AT(x))]);
    }
};

TEST_F(PeakEditorOnXrayPage, OkEditsTheDoubleClickedPeakWhateverRowIsSelected) {
    DOUBLE_CLICK_ROW(1);   // 26.62
    ASSERT_TRUE(IsWindowVisible(EDITOR()));
    EXPECT_EQ(TEXT_OF(GetDlgItem(EDITOR(), IDC_PE_LOCATION)), "26.6200");
    // Moves the selection away from the edited peak. An OK that followed the selection would write
    // 1 0 1 to 42.43 instead of 26.62.
    SELECT_ROW(2);         // then a click on 42.43
    SetDlgItemTextA(EDITOR(), IDC_PE_H, "1");
    SetDlgItemTextA(EDITOR(), IDC_PE_K, "0");
    SetDlgItemTextA(EDITOR(), IDC_PE_L, "1");
    PRESS(IDC_PE_CONSTRAIN);
    PRESS(IDC_PE_OK);
    EXPECT_EQ(HKL_OF(26.62f), (std::array<int, 3>{1, 0, 1}));
    EXPECT_TRUE(HELD_AT(26.62f));
    EXPECT_TRUE(IS_PEAK_ASSIGNED(PEAK_AT(26.62f), X_RAY_PEAK_STORE.NUM_PEAK_FILES));
    EXPECT_EQ(HKL_OF(42.43f), (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(HELD_AT(42.43f));
    EXPECT_FALSE(IS_PEAK_ASSIGNED(PEAK_AT(42.43f), X_RAY_PEAK_STORE.NUM_PEAK_FILES));
    EXPECT_TRUE(IsWindowVisible(WINDOW_HANDLES.HXRAY_REFINE_PAGE));
    EXPECT_FALSE(IsWindowVisible(EDITOR()));
}

TEST_F(PeakEditorOnXrayPage, OkOnADeletedPeakSaysSoAndChangesNothing) {
    DOUBLE_CLICK_ROW(1);   // 26.62
    ASSERT_TRUE(IsWindowVisible(EDITOR()));
    // Delete acts on the selected row, which the double click above left at row 1, the peak at
    // 26.62.
    NMLVKEYDOWN key{};
    key.wVKey = VK_DELETE;
    LIST_NOTIFY(key.hdr, LVN_KEYDOWN);   // Delete on the selected row: the peak goes
    ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 2);
    ASSERT_EQ(PEAK_AT(26.62f), 0);
    SELECT_ROW(1);   // 42.43 now sits in the row the peak had
    SetDlgItemTextA(EDITOR(), IDC_PE_H, "2");
    SetDlgItemTextA(EDITOR(), IDC_PE_K, "0");
    SetDlgItemTextA(EDITOR(), IDC_PE_L, "0");
    // Has to come before OK is pressed, so that the message is answered and recorded in QUESTIONS
    // instead of waiting for a user.
    ANSWER_QUESTIONS();
    PRESS(IDC_PE_OK);
    // Fatal, because the checks below read QUESTIONS[0].
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, "Peak Editor");
    EXPECT_EQ(QUESTIONS[0].text, "The peak shown here is no longer in the peak list. Nothing was changed.");
    // Had OK gone by the old row or peak number, 2 0 0 would have landed on 42.43, which moved up
    // into that place.
    for (float x : {20.86f, 42.43f}) {
        EXPECT_EQ(HKL_OF(x), (std::array<int, 3>{0, 0, 0})) << x;
        EXPECT_FALSE(HELD_AT(x)) << x;
    }
    EXPECT_TRUE(IsWindowVisible(EDITOR()));   // nothing changed: the page stays too
}

}  // namespace
