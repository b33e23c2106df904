/*
 * Runs the SpecEdit page: its dialog procedure passes messages to small handlers, which set the
 * panel mode, start a removal or ask for a repaint. The chosen mode lives in SPECEDIT_PAGE and
 * outlasts the window, while the zone marks are shared globals dropped when the page is destroyed.
 * Apply reads the radio buttons, so these must agree with the stored mode, and UPDATE_SPECEDIT_DLG
 * sets them from it.
 */
#include "edit/SpecEditDialogWin.h"

#include <commctrl.h>

#include "edit/CREfuncsWin.h"
#include "resources/resource.h"

namespace {

// Repaint request for the main plot's outer region (the zone preview lives there).
void REPAINT_PLOT_FRAME() { InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE); }

// One mark is enough, because a single mark is painted too.
bool ZONE_MARKED() { return MODE_FLAGS.MANCRE_LEFT_SET || MODE_FLAGS.MANCRE_RIGHT_SET; }

// The mode is set again on every show, since another page of the panel may have put its own there
// meanwhile.
void ON_SHOW() {
    if (SPECEDIT_PAGE.AUTO_CRE_MODE) {
        MODE_FLAGS.PANEL_MODE = PANEL_MODE_AUTOCRE;
        return;
    }
    MODE_FLAGS.PANEL_MODE = PANEL_MODE_MANCRE;
    if (ZONE_MARKED()) REPAINT_PLOT_FRAME();   // the preview shows again
}

// A radio button: the panel's mode always, the page only when the choice changes.
void CHOOSE_MODE(HWND page, bool automatic) {
    MODE_FLAGS.PANEL_MODE = automatic ? PANEL_MODE_AUTOCRE : PANEL_MODE_MANCRE;
    if (SPECEDIT_PAGE.AUTO_CRE_MODE == automatic) return;
    SPECEDIT_PAGE.AUTO_CRE_MODE = automatic;
    UPDATE_SPECEDIT_DLG(page, automatic);
    if (ZONE_MARKED()) REPAINT_PLOT_FRAME();
}

// The order matters: the manual removal needs the marks, so they are dropped last. Putting the
// controls back to 0 leaves MANCRE_NOISE alone, so the amplitude holds until the next Noise Level
// notification.
void ON_APPLY(HWND page) {
    DEAL_WITH_ACCEPT_CRE(page);
    INI_SPECEDIT_DLG(page, SPECEDIT_PAGE.AUTO_CRE_MODE);
    SPECEDIT_AFTER_APPLY();
}

void ON_COMMAND(HWND page, WPARAM wparam) {
    switch (wparam) {   // the whole wParam: a click, notification code 0
    case IDC_SE_AUTO_CRE: CHOOSE_MODE(page, true); break;
    case IDC_SE_MANUAL_CRE: CHOOSE_MODE(page, false); break;
    case IDC_SE_APPLY: ON_APPLY(page); break;
    case IDC_SE_CLEAR: CLEARCRE(); break;
    default: break;
    }
}

// Asks the control itself for a signed 32-bit position, so values below 0 arrive intact.
int POSITION(HWND updown) {
    BOOL failed = FALSE;
    return static_cast<int>(SendMessageA(updown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
}

void ON_VSCROLL(HWND page, HWND control) {
    // A scroll message from a window's own scroll bar carries no control handle.
    if (control == nullptr) return;
    if (control == GetDlgItem(page, IDC_SE_NOISE_LEVEL)) {
        // The amplitude is set on every notification; the repaint follows only when the position
        // differs from the last one.
        if (SPECEDIT_NOISE_MOVED(POSITION(control))) REPAINT_PLOT_FRAME();
    } else if (control == GetDlgItem(page, IDC_SE_SLOPE_ADJUST)) {
        if (SPECEDIT_SLOPE_MOVED(POSITION(control))) REPAINT_PLOT_FRAME();
    }
}

void ON_DESTROY(HWND page) {
    MANCRE_ZONE = {0.0f, 0.0f};
    MODE_FLAGS.MANCRE_RIGHT_SET = false;
    MODE_FLAGS.MANCRE_LEFT_SET = false;
    EndDialog(page, 1);
}

}  // namespace

INT_PTR CALLBACK specedit_dlg_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        INI_SPECEDIT_DLG(page, SPECEDIT_PAGE.AUTO_CRE_MODE);
        SPECEDIT_START_PAGE();
        return TRUE;
    case WM_SHOWWINDOW:
        // wparam is zero when the page is being hidden; the panel mode and the marks then stay as
        // they are.
        if (wparam) ON_SHOW();
        return FALSE;
    case WM_COMMAND: ON_COMMAND(page, wparam); return FALSE;
    case WM_VSCROLL: ON_VSCROLL(page, reinterpret_cast<HWND>(lparam)); return FALSE;
    case WM_DESTROY: ON_DESTROY(page); return FALSE;
    default: return FALSE;   // WM_NOTIFY too: the up-downs' position changes go ahead
    }
}

void INI_SPECEDIT_DLG(HWND page, bool auto_cre_mode) {
    for (int id : {IDC_SE_NOISE_LEVEL, IDC_SE_SLOPE_ADJUST}) {
        HWND updown = GetDlgItem(page, id);
        SendMessageA(updown, UDM_SETRANGE32, static_cast<WPARAM>(SPECEDIT_POS_MIN), SPECEDIT_POS_MAX);
        SendMessageA(updown, UDM_SETPOS32, 0, 0);
    }
    UPDATE_SPECEDIT_DLG(page, auto_cre_mode);
}

void UPDATE_SPECEDIT_DLG(HWND page, bool auto_cre_mode) {
    SendDlgItemMessageA(page, IDC_SE_AUTO_CRE, BM_SETCHECK, auto_cre_mode ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessageA(page, IDC_SE_MANUAL_CRE, BM_SETCHECK, auto_cre_mode ? BST_UNCHECKED : BST_CHECKED, 0);
    EnableWindow(GetDlgItem(page, IDC_SE_NOISE_LEVEL), !auto_cre_mode);
    EnableWindow(GetDlgItem(page, IDC_SE_SLOPE_ADJUST), !auto_cre_mode);
}

// With neither button checked it returns before the repaint. Otherwise the window is repainted
// even when the removal changed no point, which also clears a preview whose marks ON_APPLY drops
// right after.
void DEAL_WITH_ACCEPT_CRE(HWND page) {
    // The state also carries the focus and pushed bits: only the checked bit counts.
    auto checked = [page](int id) { return (SendDlgItemMessageA(page, id, BM_GETSTATE, 0, 0) & BST_CHECKED) != 0; };
    if (checked(IDC_SE_AUTO_CRE)) RUN_AUTO_CRE();
    else if (checked(IDC_SE_MANUAL_CRE)) RUN_MANUAL_CRE();
    else return;
    InvalidateRect(WINDOW_HANDLES.HWND_MAIN, nullptr, TRUE);
}
