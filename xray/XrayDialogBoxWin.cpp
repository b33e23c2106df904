/*
 * Drives the X-Ray page with messages: set-up creates the peak store and the four sub-pages, and
 * notifications from the tab control and the peak list then become calls on the store, the list
 * and the pages. Handles and the current page number are shared through WINDOW_HANDLES, so the
 * number outlives a hidden page and the same sub-page comes back. Tab changes, double clicks and
 * showing the page pass through SHOW_XRAY_SUBPAGE, which keeps number, visible page and selected
 * tab in step. Row r of the list must stay peak r of the store, so sorting and deleting change
 * both.
 */
#include "xray/XrayDialogBoxWin.h"

#include <array>

#include "refine-tab/XrayRefineDialogRoutinesWin.h"
#include "resources/resource.h"
#include "shell/MainDialogWin.h"
#include "shell/MainWindowArrangementWin.h"
#include "shell/MainWindowToolBarWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray-peaks/XrayPeakDataManagerWin.h"
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"
#include "xray/ProjectFilesWin.h"
#include "xray/XrayDialogBox.h"
#include "xray/XrayDlgSetUpRoutinesWin.h"
#include "xray/XrayImportDialogRoutinesWin.h"
#include "xray/XrayPrefDialogRoutinesWin.h"

namespace {
// The pages by XRAY_PAGE_NO (1 to 4).
std::array<HWND, 4> SUBPAGES() {
    // The array is built afresh on each call, so it holds the handles of the moment. Its order
    // must follow the XRAY_PAGE numbers, because SHOW_XRAY_SUBPAGE indexes it by page number.
    const auto& w = WINDOW_HANDLES;
    return {w.HXRAY_REFINE_PAGE, w.HXRAY_PEAKED_PAGE, w.HXRAY_IMPORT_PAGE, w.HXRAY_PREF_PAGE};
}

// Refinement, preferences, peak editor, import: the order of creation and placement.
void PLACE_SUBPAGES() {
    const auto& w = WINDOW_HANDLES;
    // WM_MOVE can arrive while a page or the tab control does not exist, hence both tests.
    for (HWND p : {w.HXRAY_REFINE_PAGE, w.HXRAY_PREF_PAGE, w.HXRAY_PEAKED_PAGE, w.HXRAY_IMPORT_PAGE})
        if (IsWindow(p) && IsWindow(w.HXRAY_TAB)) CENTERTABS(p, w.HXRAY_TAB);
}

// XRAY_PAGE_NO is left alone here; ON_XRAY_PAGE_SHOWN reads it to bring the same sub-page back.
void HIDE_SUBPAGES() {
    for (HWND p : SUBPAGES())
        if (IsWindow(p)) ShowWindow(p, SW_HIDE);
}

void FOCUS_PEAK_LIST() {
    if (IsWindow(WINDOW_HANDLES.HXRAY_PEAK_LIST)) SetFocus(WINDOW_HANDLES.HXRAY_PEAK_LIST);
}

// What the X-ray core asks of the pages ("Refine" is the refinement page's own).
void INSTALL_XRAY_PAGE_INTERFACE() {
    // These functions look up the window handles when they are called, so they can be installed
    // before the sub-pages exist.
    XRAY_PAGE.UPDATE_WAVELENGTHS = [] { GET_INPUT_XRAY_WAVELENGTHS(2, nullptr); };
    XRAY_PAGE.SEARCH_TOLERANCE_POSITION = [] { return XRAY_PEAK_TOL_POSITION(WINDOW_HANDLES.HXRAY_PREF_PAGE); };
    XRAY_PAGE.SORT_PEAK_LIST = [](int column) { SORT_PEAK_LISTVIEW(column); };
    XRAY_PAGE.UPDATE_PEAK_LIST = [] { UPDATE_REFINE_PEAK_LISTVIEW(); };
    XRAY_PAGE.SHOW_WAIT_CURSOR = [](bool waiting) {
        SetCursor(waiting ? WINDOW_HANDLES.HCURSOR_WAIT : WINDOW_HANDLES.HCURSOR_ARROW);
    };
    XRAY_PAGE.INVALIDATE_MAIN_WINDOW = [] {
        if (IsWindow(WINDOW_HANDLES.HWND_MAIN)) InvalidateRect(WINDOW_HANDLES.HWND_MAIN, nullptr, TRUE);
    };
}

void ON_XRAY_PAGE_INIT(HWND page) {
    WINDOW_HANDLES.XRAY_PAGE_NO = XRAY_PAGE_REFINE;
    INSTALL_XRAY_PAGE_INTERFACE();
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    ON_XRAY_RETUNE(RETUNE_SET_UP);   // sized from the peak store's pattern columns
    WINDOW_HANDLES.HXRAY_TAB = GetDlgItem(page, IDC_XP_TAB);
    TCITEMA item{};
    SET_UP_XRAY_TAB_CONTROL(WINDOW_HANDLES.HXRAY_TAB, item);
    WINDOW_HANDLES.HXRAY_REFINE_PAGE = MAKE_TAB_PAGE<xrayrefineproc>(page, IDD_XRAY_REFINE_PAGE);
    WINDOW_HANDLES.HXRAY_PREF_PAGE = MAKE_TAB_PAGE<xrayprefproc>(page, IDD_XRAY_PREF_PAGE);
    WINDOW_HANDLES.HXRAY_PEAKED_PAGE = MAKE_TAB_PAGE<xraypeakedproc>(page, IDD_XRAY_PEAKED_PAGE);
    WINDOW_HANDLES.HXRAY_IMPORT_PAGE = MAKE_TAB_PAGE<xrayimpproc>(page, IDD_XRAY_IMPORT_PAGE);
    PLACE_SUBPAGES();
    // the list's handle is taken only now: the pages' own set-up must not fill it
    WINDOW_HANDLES.HXRAY_PEAK_LIST = GetDlgItem(page, IDC_XP_PEAK_LIST);
    LVCOLUMNA column{};
    SET_UP_XRAY_LISTVIEW_CONTROL(WINDOW_HANDLES.HXRAY_PEAK_LIST, column);
}

void ON_XRAY_PAGE_SHOWN() {
    SHOW_XRAY_SUBPAGE(WINDOW_HANDLES.XRAY_PAGE_NO);
    // This must come before PANEL_MODE is set below, because it asks which mode is being left.
    if (MODE_FLAGS.PANEL_MODE == PANEL_MODE_MANCRE && (MODE_FLAGS.MANCRE_LEFT_SET || MODE_FLAGS.MANCRE_RIGHT_SET))
        InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);   // the manual preview goes
    // PRIMARY_SPEC counts from 1, so 0 or a number beyond NUM_SPECTRA leaves the types untouched.
    if (PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA && SLOT(PRIMARY_SPEC) < SPECDATA.DTYPE.size()) {
        int& type = SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)];
        // The reference writes into the spectrum's own record: Raman data becomes angle data here,
        // and hiding the page does not undo it.
        if (type < DTYPE_XRAY_ANGLE) type = DTYPE_XRAY_ANGLE;   // energy-dispersive data stays 3
    }
    MODE_FLAGS.PANEL_MODE = PANEL_MODE_XRAY;
    FOCUS_PEAK_LIST();
}

void ON_XRAY_TAB_CHANGE() {
    const int index = TabCtrl_GetCurSel(WINDOW_HANDLES.HXRAY_TAB);
    switch (index) {
    case 0:
        SHOW_XRAY_SUBPAGE(XRAY_PAGE_REFINE);
        UPDATE_XRAY_REFINE_TAB(WINDOW_HANDLES.HXRAY_REFINE_PAGE);
        // The sort comes before the refill, so that the rows take up the sorted order.
        SORT_PEAK_LISTVIEW(-99);
        UPDATE_REFINE_PEAK_LISTVIEW();
        LIST_CELL_EDGES(WINDOW_HANDLES.HXRAY_REFINE_PAGE);
        FOCUS_PEAK_LIST();
        break;
    case 1:
        SHOW_XRAY_SUBPAGE(XRAY_PAGE_PEAKED);
        FOCUS_PEAK_LIST();
        break;
    case 2:
        SHOW_XRAY_SUBPAGE(XRAY_PAGE_IMPORT);
        FOCUS_PEAK_LIST();
        break;
    case 3: SHOW_XRAY_SUBPAGE(XRAY_PAGE_PREF); break;   // the focus stays where it was
    default: break;
    }
}

// A double click opens the first selected peak in the peak editor.
void ON_PEAK_LIST_DOUBLE_CLICK(HWND page) {
    int row = -1;
    GET_LV_ITEM(page, IDC_XP_PEAK_LIST, row);
    // The preset -1 fails this test, so a double click with no row selected only returns the focus
    // to the list.
    if (row > 0) {
        SHOW_XRAY_SUBPAGE(XRAY_PAGE_PEAKED);
        TabCtrl_SetCurSel(WINDOW_HANDLES.HXRAY_TAB, 1);   // sends no change notice
        GO_TO_XRAY_PEAK(row);
        SET_UP_PEAKED_TAB_TO_ADJUST_PEAK(row);
    }
    FOCUS_PEAK_LIST();
}

void ON_XRAY_PAGE_NOTIFY(HWND page, const NMHDR* header) {
    if (header->hwndFrom == WINDOW_HANDLES.HXRAY_TAB) {
        if (header->code == TCN_SELCHANGE) ON_XRAY_TAB_CHANGE();
        return;
    }
    if (header->hwndFrom != WINDOW_HANDLES.HXRAY_PEAK_LIST) return;
    switch (header->code) {
    case LVN_COLUMNCLICK:
        // The cast relies on NMLISTVIEW beginning with its NMHDR; iSubItem is the clicked column,
        // counted from 0.
        SORT_PEAK_LISTVIEW(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
        UPDATE_REFINE_PEAK_LISTVIEW();
        break;
    case LVN_KEYDOWN:
        HANDLE_XRAY_KEYCHANGE_ITEM(WINDOW_HANDLES.HXRAY_PEAK_LIST, reinterpret_cast<const NMLVKEYDOWN*>(header));
        break;
    case NM_DBLCLK: ON_PEAK_LIST_DOUBLE_CLICK(page); break;
    default: break;
    }
}

void ON_XRAY_PAGE_DESTROY(HWND page) {
    // the sub-pages are children, which the system would destroy only after this
    for (HWND p : SUBPAGES())
        if (IsWindow(p) && GetParent(p) == page) DestroyWindow(p);
    WINDOW_HANDLES.XRAY_PAGE_NO = XRAY_PAGE_REFINE;
    CLEAN_UP_AFTER_XRAY();
    // Cleared before the toolbar and the window layout are redone, so both run with the panel
    // already marked as closed.
    MODE_FLAGS.PANEL_OPEN = 0;
    PREPARE_TOOLBAR(TOOLBAR_REFRESH);
    ON_XRAY_RETUNE(RETUNE_FREE);
    ORGANIZE_WINDOWS();
}

bool ROW_SELECTED(HWND list, int row) {
    return (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}
}  // namespace

INT_PTR CALLBACK xray_dialog_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: ON_XRAY_PAGE_INIT(page); return TRUE;
    case WM_SHOWWINDOW:
        if (wparam)
            ON_XRAY_PAGE_SHOWN();
        else
            HIDE_SUBPAGES();
        return FALSE;
    case WM_MOVE: PLACE_SUBPAGES(); return TRUE;
    case WM_NOTIFY: ON_XRAY_PAGE_NOTIFY(page, reinterpret_cast<const NMHDR*>(lparam)); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDC_XP_SAVE_PROJECT) SAVE_XRAY_PROJECT();
        return TRUE;
    case WM_DESTROY: ON_XRAY_PAGE_DESTROY(page); return FALSE;
    default: return FALSE;
    }
}

void SHOW_XRAY_SUBPAGE(int page_no) {
    // A number outside the range changes nothing, not even the remembered page.
    if (page_no < XRAY_PAGE_REFINE || page_no > XRAY_PAGE_PREF) return;
    // Stored before the window is tested, so the choice is kept even if the page does not exist
    // yet.
    WINDOW_HANDLES.XRAY_PAGE_NO = page_no;
    const auto pages = SUBPAGES();
    HWND shown = pages[SLOT(page_no)];
    for (HWND p : pages)
        if (p != shown && IsWindow(p)) ShowWindow(p, SW_HIDE);
    if (!IsWindow(shown)) return;
    // The page is shown without being activated; callers decide where the focus goes.
    ShowWindow(shown, SW_SHOWNOACTIVATE);
    if (IsWindow(WINDOW_HANDLES.HXRAY_TAB)) {
        CENTERTABS(shown, WINDOW_HANDLES.HXRAY_TAB);
        // the tab follows the page, also when code rather than the tab showed it
        if (TabCtrl_GetCurSel(WINDOW_HANDLES.HXRAY_TAB) != page_no - 1)
            TabCtrl_SetCurSel(WINDOW_HANDLES.HXRAY_TAB, page_no - 1);
    }
}

void HANDLE_XRAY_KEYCHANGE_ITEM(HWND list, const NMLVKEYDOWN* key) {
    if (key == nullptr || (key->wVKey != VK_DELETE && key->wVKey != VK_BACK)) return;
    int row = 0, last_deleted = 0;   // last_deleted: 1-based position of the last deleted row
    // The count is asked again on each turn because deleting shortens the list. After a deletion
    // row stays put, since the next row has moved into its place: with rows 1 and 3 of five
    // selected, row 1 goes, and the old row 3 is then met at index 2.
    while (row < static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0))) {
        if (!ROW_SELECTED(list, row)) {
            ++row;
            continue;
        }
        // row r of the list is peak r of the store
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, row + 1);
        // The list row goes straight after its peak, so that rows and peaks match again before the
        // next turn.
        SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
        last_deleted = row + 1;
    }
    PREPARE_REFINE_BUTTON();
    const int remaining = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (remaining > 0 && last_deleted > 0) {
        // The row that followed the last deleted one is chosen, or the new last row. Deleting row
        // 2 of three gives last_deleted 3 and remaining 2, so min(2, 1) picks row 1.
        const int next = std::max(0, std::min(last_deleted - 1, remaining - 1));
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Index -1 addresses all rows; with state still zero, the mask clears selection and focus
        // everywhere before one row gets them.
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(next), reinterpret_cast<LPARAM>(&state));
    }
    if (IsWindow(WINDOW_HANDLES.HWND_MAIN)) InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
}
