/*
 * Runs the peak editor page as a dialog with two uses: offering a fresh fit to accept or refuse,
 * and editing a stored peak. SETUP_PEAKED_DLG prepares the first and
 * SET_UP_PEAKED_TAB_TO_ADJUST_PEAK the second; button clicks arrive through xraypeakedproc. Window
 * handles and the current page number are shared through WINDOW_HANDLES, while the peak being
 * edited is remembered by the hold functions. A completed action returns to the refinement page.
 */
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"

#include <commctrl.h>

#include <string>

#include "refine-tab/XrayRefineDialogRoutines.h"
#include "refine-tab/XrayRefineDialogRoutinesWin.h"
#include "resources/resource.h"
#include "shell/WindowsFunctionsWin.h"
#include "xray-peaks/XrayPeakEdDialogRoutines.h"
#include "xray/XrayDialogBox.h"

namespace {

constexpr int XRAY_PAGE_REFINE = 1, XRAY_PAGE_PEAKED = 2;
constexpr const char* TXT_HELD_PEAK_GONE = "The peak shown here is no longer in the peak list. Nothing was changed.";
constexpr const char* TTL_PEAK_EDITOR = "Peak Editor";

// Null until WM_INITDIALOG has stored the handle and again after WM_DESTROY, so the entry points
// test it before they touch controls.
HWND PAGE() { return WINDOW_HANDLES.HXRAY_PEAKED_PAGE; }
HWND ITEM(int id) { return GetDlgItem(PAGE(), id); }
void SHOW(int id, bool shown) { ShowWindow(ITEM(id), shown ? SW_SHOW : SW_HIDE); }
void ENABLE(int id, bool enabled) { EnableWindow(ITEM(id), enabled ? TRUE : FALSE); }
void CHECK(int id, bool checked) { CheckDlgButton(PAGE(), id, checked ? BST_CHECKED : BST_UNCHECKED); }
bool CHECKED(int id) { return IsDlgButtonChecked(PAGE(), id) == BST_CHECKED; }
void SET_TEXT(int id, const std::string& text) { SetDlgItemTextA(PAGE(), id, text.c_str()); }

// The X-Ray page's tab control, while the X-Ray page exists.
HWND XRAY_TAB() { return IsWindow(WINDOW_HANDLES.HXRAY_TAB) ? WINDOW_HANDLES.HXRAY_TAB : nullptr; }

// Only marks the region as needing paint; the drawing happens later, when the main window handles
// WM_PAINT.
void REPAINT_PLOT() {
    if (WINDOW_HANDLES.HWND_MAIN) InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
}

void DROP_PENDING_FIT() { DEAL_WITH_FIT_PEAK(4); }

void SHOW_VALUES(const PEAK_EDITOR_VIEW& v) {
    SET_TEXT(IDC_PE_INTENSITY, v.INTENSITY);
    SET_TEXT(IDC_PE_WIDTH, v.WIDTH);
    SET_TEXT(IDC_PE_LOCATION, v.LOCATION);
    SET_TEXT(IDC_PE_DSPACING, v.DSPACING);
    SET_TEXT(IDC_PE_BACKGROUND, v.BACKGROUND);
}

void BLANK_VALUES() {
    for (int id : {IDC_PE_LOCATION, IDC_PE_INTENSITY, IDC_PE_WIDTH, IDC_PE_DSPACING, IDC_PE_BACKGROUND}) SET_TEXT(id, " ");
}

// Disables the fields but leaves their texts and ticks alone.
void LOCK_FIELDS() {
    for (int id : {IDC_PE_ASSOCIATE, IDC_PE_H, IDC_PE_K, IDC_PE_L, IDC_PE_CONSTRAIN}) ENABLE(id, false);
}

void SET_UP_PAGE(HWND page) {
    // Must come first: the helpers below reach the controls through PAGE(), which reads this
    // handle.
    WINDOW_HANDLES.HXRAY_PEAKED_PAGE = page;
    for (int id : {IDC_PE_ACCEPT, IDC_PE_REJECT, IDC_PE_OK}) SHOW(id, false);
    LOCK_FIELDS();
    BLANK_VALUES();
}

// Back to the refinement page with tab 0 chosen (no change notification).
void SHOW_REFINE_PAGE() {
    ShowWindow(PAGE(), SW_HIDE);
    if (WINDOW_HANDLES.HXRAY_REFINE_PAGE) ShowWindow(WINDOW_HANDLES.HXRAY_REFINE_PAGE, SW_SHOW);
    // Since the tab control sends no notification for this message, the pages and the page number
    // have to be switched by hand here.
    if (HWND tab = XRAY_TAB()) SendMessageA(tab, TCM_SETCURSEL, 0, 0);
    WINDOW_HANDLES.XRAY_PAGE_NO = XRAY_PAGE_REFINE;
}

// Both list callbacks may be unset, hence the tests. Sorting can move peaks to other indices, so
// an index taken before this call must be looked up again, as HELD_PEAK does.
void REFRESH_PEAK_LIST() {
    if (XRAY_PAGE.SORT_PEAK_LIST) XRAY_PAGE.SORT_PEAK_LIST(-99);
    if (XRAY_PAGE.UPDATE_PEAK_LIST) XRAY_PAGE.UPDATE_PEAK_LIST();
    PREPARE_REFINE_BUTTON();
}

// "Accept" and "Don't Accept" end alike: focus to the main window, tabs usable again.
void LEAVE_FITTED_STATE() {
    // Focus moves away before the buttons are hidden, so it is not left on an invisible control.
    if (WINDOW_HANDLES.HWND_MAIN) SetFocus(WINDOW_HANDLES.HWND_MAIN);
    if (HWND tab = XRAY_TAB()) EnableWindow(tab, TRUE);
    SHOW(IDC_PE_ACCEPT, false);
    SHOW(IDC_PE_REJECT, false);
}

void ON_ACCEPT() {
    ON_ACCEPT_PEAK(IDC_PE_ACCEPT);
    LEAVE_FITTED_STATE();
    // Comes last because ON_ACCEPT_PEAK still has to fetch the pending fit; dropping it earlier
    // would leave nothing to store.
    DROP_PENDING_FIT();
}

void ON_REJECT() {
    DROP_PENDING_FIT();   // first, so that the repaint no longer draws it
    ON_ACCEPT_PEAK(IDC_PE_REJECT);
    LEAVE_FITTED_STATE();
}

// The edits go to the peak the page shows, whichever row is selected by now.
void ON_OK() {
    const int peak = HELD_PEAK();
    if (peak == 0) {
        CALLMESSAGEBOX(TXT_HELD_PEAK_GONE, TTL_PEAK_EDITOR, MB_OK | MB_ICONEXCLAMATION);
        // Leaves the page open with the typed texts intact.
        return;
    }
    // The edits go in before the refresh, while the index just looked up is still valid.
    ON_ACCEPT_XRAY_PEAK_CHANGES(peak);
    REFRESH_PEAK_LIST();
    for (HWND p : {WINDOW_HANDLES.HXRAY_IMPORT_PAGE, WINDOW_HANDLES.HXRAY_PREF_PAGE})
        if (p) ShowWindow(p, SW_HIDE);
    SHOW_REFINE_PAGE();
    if (WINDOW_HANDLES.HWND_MAIN) SetFocus(WINDOW_HANDLES.HWND_MAIN);
}

bool ON_COMMAND(WPARAM wparam) {
    switch (wparam) {   // the whole of wParam: a click carries notification 0
    case IDC_PE_ACCEPT: ON_ACCEPT(); return true;
    case IDC_PE_REJECT: ON_REJECT(); return true;
    case IDC_PE_OK: ON_OK(); return true;
    default: return false;
    }
}

}  // namespace

// TRUE from WM_INITDIALOG lets the system set the initial focus. For the other messages the result
// tells the dialog manager whether the page dealt with them.
INT_PTR CALLBACK xraypeakedproc(HWND page, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: SET_UP_PAGE(page); return TRUE;
    case WM_SHOWWINDOW:
        // wParam is nonzero when the window is being shown, so the number is recorded whichever
        // code shows the page.
        if (wparam) WINDOW_HANDLES.XRAY_PAGE_NO = XRAY_PAGE_PEAKED;
        return FALSE;
    case WM_COMMAND: return ON_COMMAND(wparam) ? TRUE : FALSE;
    case WM_DESTROY:
        // Compared first, so that an old page being destroyed does not wipe the handle of a newer
        // one.
        if (WINDOW_HANDLES.HXRAY_PEAKED_PAGE == page) WINDOW_HANDLES.HXRAY_PEAKED_PAGE = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

void SETUP_PEAKED_DLG(int mode, const PEAK_RECORD& fit) {
    if (!PAGE()) return;
    RELEASE_HELD_PEAK();   // the page shows a fit now, no stored peak
    for (int id : {IDC_PE_ACCEPT, IDC_PE_REJECT, IDC_PE_OK}) SHOW(id, false);
    LOCK_FIELDS();
    for (int id : {IDC_PE_LOCATION, IDC_PE_INTENSITY, IDC_PE_WIDTH, IDC_PE_BACKGROUND}) SET_TEXT(id, " ");
    // Any other mode ends here, with the buttons hidden and the fields locked.
    if (mode != 2) return;
    SHOW_VALUES(FITTED_PEAK_VIEW(fit));
    SHOW(IDC_PE_ACCEPT, true);
    SHOW(IDC_PE_REJECT, true);
}

// Can be called without a click on the page. It does not drop the pending fit itself; ON_ACCEPT
// and ON_REJECT do that, one after and the other before this call.
void ON_ACCEPT_PEAK(int id) {
    if (id == IDC_PE_ACCEPT) {
        PEAK_RECORD fit{};
        DEAL_WITH_FIT_PEAK(2, fit);
        // With no fit waiting nothing is stored, but the list is still refreshed and the page
        // still left.
        if (PENDING_FIT_ON()) {
            int stored = 0;
            if (STORE_ACCEPTED_PEAK(fit, &stored)) REPAINT_PLOT();
            // Held before the refresh below, while the index still fits the list; after sorting
            // the peak is found by its values. An index of 0 holds nothing.
            HOLD_PEAK_FOR_EDITING(stored);   // the page now shows that stored peak
        }
        REFRESH_PEAK_LIST();
    } else if (id == IDC_PE_REJECT) {
        REPAINT_PLOT();
    } else {
        return;
    }
    SHOW_REFINE_PAGE();
    // Lifts any confinement of the mouse pointer to a rectangle.
    ClipCursor(nullptr);
}

void SET_UP_PEAKED_TAB_TO_ADJUST_PEAK(int i) {
    PEAK_EDITOR_VIEW v;
    // The view is read before anything changes, so a refused peak leaves the page, the pending fit
    // and the held peak as they were.
    if (!PAGE() || !STORED_PEAK_VIEW(i, v)) return;
    if (PENDING_FIT_ON()) {   // editing a stored peak gives up the waiting fit
        DROP_PENDING_FIT();
        if (HWND tab = XRAY_TAB()) EnableWindow(tab, TRUE);
        REPAINT_PLOT();
    }
    SHOW_VALUES(v);
    SHOW(IDC_PE_ACCEPT, false);
    SHOW(IDC_PE_REJECT, false);
    // Without a current pattern the box is hidden and disabled, yet it still gets its tick below,
    // because the edits read it later.
    const bool current = CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES;
    SHOW(IDC_PE_ASSOCIATE, current);
    ENABLE(IDC_PE_ASSOCIATE, current);
    for (int id : {IDC_PE_H, IDC_PE_K, IDC_PE_L, IDC_PE_CONSTRAIN}) ENABLE(id, true);
    CHECK(IDC_PE_ASSOCIATE, v.ASSOCIATE);
    SET_TEXT(IDC_PE_H, v.H);
    SET_TEXT(IDC_PE_K, v.K);
    SET_TEXT(IDC_PE_L, v.L);
    CHECK(IDC_PE_CONSTRAIN, v.HOLD);
    SHOW(IDC_PE_OK, true);
    HOLD_PEAK_FOR_EDITING(i);
}

// Only collects the raw texts and ticks; reading the numbers and checking the index are left to
// APPLY_PEAK_EDITS.
void ON_ACCEPT_XRAY_PEAK_CHANGES(int i) {
    if (!PAGE()) return;
    PEAK_EDITS e;
    e.ASSOCIATE = CHECKED(IDC_PE_ASSOCIATE);   // a hidden box counts with the tick it was given
    e.H = GET_WINDOW_TEXT(ITEM(IDC_PE_H));
    e.K = GET_WINDOW_TEXT(ITEM(IDC_PE_K));
    e.L = GET_WINDOW_TEXT(ITEM(IDC_PE_L));
    e.HOLD = CHECKED(IDC_PE_CONSTRAIN);
    APPLY_PEAK_EDITS(i, e);
}

void CLEAR_PEAK_EDITOR() {
    // Done before the page test, so the held peak is forgotten even when the page does not exist.
    RELEASE_HELD_PEAK();
    if (!PAGE()) return;
    if (HWND tab = XRAY_TAB()) EnableWindow(tab, TRUE);
    for (int id : {IDC_PE_ACCEPT, IDC_PE_REJECT, IDC_PE_OK}) SHOW(id, false);
    LOCK_FIELDS();
    BLANK_VALUES();
    for (int id : {IDC_PE_H, IDC_PE_K, IDC_PE_L}) SET_TEXT(id, "");
    CHECK(IDC_PE_ASSOCIATE, false);
    CHECK(IDC_PE_CONSTRAIN, false);
}
