// The refinement page: its procedure only dispatches to the refinement routines, which
// reach the page's controls through the callbacks installed here.
#include "refine-tab/XrayRefineDialogRoutinesWin.h"

#include <commctrl.h>

#include <string>

#include "resources/XrayRefinePage.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "xray-peaks/AutoPeakFunctions.h"
#include "xray-peaks/XrayPainterWin.h"
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"
#include "xray/XrayDialogBox.h"

namespace {

// Controls of the other X-ray pages that "Fit Peak(s)" sets (peak editor page and the
// X-Ray page's tab control).
constexpr int PEAKED_ASSOCIATE = 1035;   // "Associate Current Diffraction File"
constexpr int PEAKED_ACCEPT = 1037;
constexpr int PEAKED_DONT_ACCEPT = 1044;
constexpr int PEAKED_CONSTRAIN_HKL = 1086;   // "Constrain hkl Values"
constexpr int TAB_PEAK_EDITOR = 1;

HWND TARGET_PAGE = nullptr;   // the page the portable routines act on

void SET_CONTROL_TEXT(int control, const std::string& text) {
    SetDlgItemTextA(TARGET_PAGE, control, text.c_str());
}
void ENABLE_CONTROL(int control, bool enabled) {
    EnableWindow(GetDlgItem(TARGET_PAGE, control), enabled ? TRUE : FALSE);
}
int SELECTED_SYM() {
    return static_cast<int>(SendDlgItemMessageA(TARGET_PAGE, IDC_XRR_CRYSTAL_SYSTEM, CB_GETCURSEL, 0, 0));
}
void INVALIDATE_MAIN_FRAME() {
    if (WINDOW_HANDLES.HWND_MAIN) InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
}

void BIND(HWND page) { TARGET_PAGE = page; }

// The page's controls for the portable routines, and its "Refine" button for the peak
// routines' PREPARE_REFINE_BUTTON.
void INSTALL_REFINE_PAGE(HWND page) {
    BIND(page);
    REFINE_PAGE.SET_TEXT = SET_CONTROL_TEXT;
    REFINE_PAGE.ENABLE = ENABLE_CONTROL;
    REFINE_PAGE.SYM_SELECTION = SELECTED_SYM;
    REFINE_PAGE.INVALIDATE_PLOT = INVALIDATE_MAIN_FRAME;
    XRAY_PAGE.ENABLE_REFINE_BUTTON = [page](bool enabled) {
        EnableWindow(GetDlgItem(page, IDC_XRR_REFINE), enabled ? TRUE : FALSE);
    };
}

void UNINSTALL_REFINE_PAGE(HWND page) {
    if (TARGET_PAGE != page) return;
    TARGET_PAGE = nullptr;
    REFINE_PAGE = REFINE_PAGE_INTERFACE{};
    XRAY_PAGE.ENABLE_REFINE_BUTTON = nullptr;
}

void SET_WAIT_CURSOR(bool waiting) {
    HCURSOR c = waiting ? WINDOW_HANDLES.HCURSOR_WAIT : WINDOW_HANDLES.HCURSOR_ARROW;
    if (!c) c = LoadCursorA(nullptr, waiting ? MAKEINTRESOURCEA(32514) : MAKEINTRESOURCEA(32512));
    SetCursor(c);
}

// The pending fit is drawn at once, outside the paint message, by the fitted-peak painter.
void DRAW_FITTED_PEAK(const PEAK_RECORD& peak) { DRAW_PEAKS(peak); }
// The peak editor fills its fields from the fit and offers "Accept" and "Don't Accept".
void SHOW_FIT_IN_PEAK_EDITOR(const PEAK_RECORD& fit) { SETUP_PEAKED_DLG(2, fit); }

// One fit of the peak in view, offered on the peak editor page with "Accept" and "Don't
// Accept"; the tab control stays disabled until the user answers.
void FIT_ONE_PEAK() {
    SET_WAIT_CURSOR(true);
    const bool ok = FIT_PEAK_IN_VIEW();
    SET_WAIT_CURSOR(false);
    if (!ok) return;
    DRAW_FITTED_PEAK(PENDING_FIT_PEAK());
    const HWND editor = WINDOW_HANDLES.HXRAY_PEAKED_PAGE;
    EnableWindow(GetDlgItem(editor, PEAKED_CONSTRAIN_HKL), FALSE);
    if (editor) ShowWindow(editor, SW_SHOW);
    if (WINDOW_HANDLES.HXRAY_REFINE_PAGE) ShowWindow(WINDOW_HANDLES.HXRAY_REFINE_PAGE, SW_HIDE);
    if (WINDOW_HANDLES.HXRAY_TAB) SendMessageA(WINDOW_HANDLES.HXRAY_TAB, TCM_SETCURSEL, TAB_PEAK_EDITOR, 0);
    ShowWindow(GetDlgItem(editor, PEAKED_ACCEPT), SW_SHOW);
    ShowWindow(GetDlgItem(editor, PEAKED_DONT_ACCEPT), SW_SHOW);
    EnableWindow(GetDlgItem(editor, PEAKED_ASSOCIATE), FALSE);
    if (WINDOW_HANDLES.HXRAY_TAB) EnableWindow(WINDOW_HANDLES.HXRAY_TAB, FALSE);
    SHOW_FIT_IN_PEAK_EDITOR(PENDING_FIT_PEAK());
}

void FIT_PEAKS_COMMAND() {
    const HWND page = WINDOW_HANDLES.HXRAY_REFINE_PAGE;
    if (page && IsDlgButtonChecked(page, IDC_XRR_AUTO_FIND) == BST_CHECKED) {
        CheckDlgButton(page, IDC_XRR_AUTO_FIND, BST_UNCHECKED);   // one press only
        const bool ask = PREFERENCES.PEAK_ACCEPT_ASK;
        PREFERENCES.PEAK_ACCEPT_ASK = false;
        AUTO_FIND_XRAY_PEAKS();
        PREFERENCES.PEAK_ACCEPT_ASK = ask;
        return;
    }
    FIT_ONE_PEAK();
}

// One message for a Refine that gave no cell, or a cell without its zero-shift correction.
void TELL_REFINE_OUTCOME(const REFINE_OUTCOME& outcome) {
    const REFINE_MESSAGE m = REFINE_OUTCOME_MESSAGE(outcome);
    if (!m.TEXT.empty()) CALLMESSAGEBOX(m.TEXT, m.TITLE, MB_OK | MB_ICONEXCLAMATION);
}

bool ON_PAGE_COMMAND(HWND page, int control, int code, HWND sender) {
    switch (control) {
    case IDC_XRR_REFINE: ON_REFINE(1, page); return true;   // records the history itself
    case IDC_XRR_RETUNE:
    case IDC_XRR_EARLIER_RESULT:
    case IDC_XRR_LATER_RESULT:
        BIND(page);
        ON_RETUNE_COMMAND(control);
        return true;
    case IDC_XRR_PREV_PATTERN: FLIP_THROUGH_ACTIVE_DIFF_FILES(page, 1); return true;
    case IDC_XRR_NEXT_PATTERN: FLIP_THROUGH_ACTIVE_DIFF_FILES(page, 2); return true;
    case IDC_XRR_OUTPUT_FILE: DISPLAY_FILE_IN_NOTEPAD(REFINE_OUT_PATH); return true;
    case IDC_XRR_INPUT_FILE: ON_REFINE(2, page); return true;
    case IDC_XRR_FIT_PEAKS: DEAL_WITH_FIT_PEAK(1); return true;
    default: break;
    }
    if (code == CBN_SELCHANGE && sender && sender == GetDlgItem(page, IDC_XRR_CRYSTAL_SYSTEM)) {
        GET_NEW_SYM(page);
        PREPARE_REFINE_BUTTON();
    }
    return true;
}

}  // namespace

void INITIALIZE_XRAY_REFINE(HWND page) {
    BIND(page);
    INITIALIZE_XRAY_REFINE();
}

void INITIALIZE_XRAY_REFINE_COMBO(HWND page) {
    for (const char* name : XRAY_REFINE_SYM_TABLE)
        SendDlgItemMessageA(page, IDC_XRR_CRYSTAL_SYSTEM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendDlgItemMessageA(page, IDC_XRR_CRYSTAL_SYSTEM, CB_SETCURSEL, 0, 0);
}

void INITIALIZE_MULTIPLET_COMBO(HWND page) {
    const HWND combo = GetDlgItem(page, IDC_XRR_MULTIPLET);
    if (!combo) return;   // the page offers no multiplet choice
    for (const char* name : {"Automatic", "Manual"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

void UPDATE_XRAY_REFINE_TAB(HWND page) {
    BIND(page);
    UPDATE_XRAY_REFINE_TAB();
}

void LIST_CELL_EDGES(HWND page) {
    BIND(page);
    LIST_CELL_EDGES();
}

void GET_NEW_SYM(HWND page) {
    BIND(page);
    GET_NEW_SYM(SELECTED_SYM());
}

void FLIP_THROUGH_ACTIVE_DIFF_FILES(HWND page, int direction) {
    BIND(page);
    FLIP_THROUGH_ACTIVE_DIFF_FILES(direction);
}

void ON_REFINE(int action, HWND page) {
    BIND(page);
    if (action == 1) TELL_REFINE_OUTCOME(ON_REFINE(1));
    else if (action == 2) DISPLAY_FILE_IN_NOTEPAD(REFINE_IN_PATH);   // nothing when the file is missing
}

void DEAL_WITH_FIT_PEAK(int mode) {
    PEAK_RECORD unused{};
    switch (mode) {
    case 1: FIT_PEAKS_COMMAND(); return;
    case 3:
        if (PENDING_FIT_ON()) DRAW_FITTED_PEAK(PENDING_FIT_PEAK());
        return;
    default: DEAL_WITH_FIT_PEAK(mode, unused); return;
    }
}

INT_PTR CALLBACK xrayrefineproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        INSTALL_REFINE_PAGE(page);
        INITIALIZE_XRAY_REFINE(page);
        INITIALIZE_XRAY_REFINE_COMBO(page);
        INITIALIZE_MULTIPLET_COMBO(page);
        return TRUE;
    case WM_SHOWWINDOW:
        if (wparam) {
            WINDOW_HANDLES.XRAY_PAGE_NO = 1;
            if (WINDOW_HANDLES.HXRAY_PEAK_LIST) SetFocus(WINDOW_HANDLES.HXRAY_PEAK_LIST);
        }
        return FALSE;
    case WM_COMMAND:
        return ON_PAGE_COMMAND(page, LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam)) ? TRUE : FALSE;
    case WM_DESTROY:
        UNINSTALL_REFINE_PAGE(page);
        return FALSE;
    default: return FALSE;
    }
}
