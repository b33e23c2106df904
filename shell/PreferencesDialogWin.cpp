/*
 * Runs the Preferences dialog, which edits two pen widths directly in PREFERENCES, so each change
 * shows at the next paint. pref_dlg_proc saves both widths, then puts a child page over the tab
 * control; the page's spin controls send WM_VSCROLL to prefxray_dlg_proc, which stores the new
 * width and repaints. OK merely closes the dialog, while Cancel first puts the saved pair back.
 * The handles sit in file-level variables from WM_INITDIALOG to WM_DESTROY, so this code serves
 * one open dialog at a time.
 */
#include "shell/PreferencesDialogWin.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "resources/resource.h"
#include "shell/MainDialogWin.h"

namespace {
HWND PREF_DIALOG = nullptr, PREF_TAB = nullptr, PREF_PAGE = nullptr;
// Overwritten at each opening by GRAB_INI_PREF_VALS(1); these initial numbers count only if mode 2
// ran before any mode 1.
int SAVED_HKL_PEN = 1, SAVED_PEAK_PEN = 2;

// Limits the text alone: a stored width of 9 shows as 5, while PREFERENCES still holds 9.
void SHOW_PEN(HWND page, int static_id, int pen) {
    SetDlgItemTextA(page, static_id, std::to_string(std::clamp(pen, 1, 5)).c_str());
}

void REPAINT_PLOT() { InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE); }
}  // namespace

HWND PREFERENCES_DIALOG() { return PREF_DIALOG; }
HWND PREFERENCES_XRAY_PAGE() { return PREF_PAGE; }

void SET_UP_PREF_TAB(HWND tab) {
    char text[] = "X-ray";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void GRAB_INI_PREF_VALS(int mode) {
    if (mode == 1) {
        SAVED_HKL_PEN = PREFERENCES.HKL_PEN_SIZE;
        SAVED_PEAK_PEN = PREFERENCES.PEAK_PEN_SIZE;
    } else if (mode == 2) {
        PREFERENCES.HKL_PEN_SIZE = SAVED_HKL_PEN;
        PREFERENCES.PEAK_PEN_SIZE = SAVED_PEAK_PEN;
    }
}

void INI_PREFXRAY_DLG(HWND page) {
    const struct { int spin, number, pen; } rows[] = {
        {IDC_PREF_PEAK_SPIN, IDC_PREF_PEAK_SIZE, PREFERENCES.PEAK_PEN_SIZE},
        {IDC_PREF_HKL_SPIN, IDC_PREF_HKL_SIZE, PREFERENCES.HKL_PEN_SIZE},
    };
    for (const auto& r : rows) {
        // The range must come first, because the control limits a position to it: with 1 to 5 set,
        // a width of 9 puts the spin at 5.
        SendDlgItemMessageA(page, r.spin, UDM_SETRANGE32, 1, 5);
        SendDlgItemMessageA(page, r.spin, UDM_SETPOS32, 0, r.pen);
        SHOW_PEN(page, r.number, r.pen);
    }
}

// The overlays are drawn with the pens at the next paint; repainting when none is drawn
// costs only the paint.
void ON_XRAY_PREF_SPIN(HWND page, int static_id, int position, int& pen) {
    // pen refers to the field in PREFERENCES itself; a scroll message that leaves the position
    // unchanged ends here without a repaint.
    if (position == pen) return;
    pen = position;
    SHOW_PEN(page, static_id, pen);
    REPAINT_PLOT();
}

INT_PTR CALLBACK prefxray_dlg_proc(HWND page, UINT message, WPARAM, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: INI_PREFXRAY_DLG(page); return TRUE;
    case WM_VSCROLL: {
        HWND spin = reinterpret_cast<HWND>(lparam);
        // lparam is null when the message comes from a window's own scroll bar rather than from a
        // control.
        if (!spin) return FALSE;
        const int position = static_cast<int>(SendMessageA(spin, UDM_GETPOS32, 0, 0));
        const int id = GetDlgCtrlID(spin);
        if (id == IDC_PREF_PEAK_SPIN) ON_XRAY_PREF_SPIN(page, IDC_PREF_PEAK_SIZE, position, PREFERENCES.PEAK_PEN_SIZE);
        else if (id == IDC_PREF_HKL_SPIN) ON_XRAY_PREF_SPIN(page, IDC_PREF_HKL_SIZE, position, PREFERENCES.HKL_PEN_SIZE);
        return FALSE;
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK pref_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        GRAB_INI_PREF_VALS(1);   // first: a Cancel after a failed start puts back these values
        PREF_DIALOG = dialog;
        PREF_TAB = GetDlgItem(dialog, IDC_PREF_TAB);
        SET_UP_PREF_TAB(PREF_TAB);
        PREF_PAGE = MAKE_TAB_PAGE<prefxray_dlg_proc>(dialog, IDD_PREF_XRAY_PAGE);
        // If the page could not be made, PREF_PAGE is null and the dialog opens without it, hence
        // the tests in the other cases.
        if (PREF_PAGE) CENTERTABS(PREF_PAGE, PREF_TAB);
        return TRUE;
    case WM_MOVE:
        if (PREF_PAGE) CENTERTABS(PREF_PAGE, PREF_TAB);
        return TRUE;
    case WM_SHOWWINDOW:
        if (PREF_PAGE) ShowWindow(PREF_PAGE, wparam ? SW_SHOW : SW_HIDE);
        return FALSE;
    case WM_COMMAND:
        // The whole wparam is compared, so the notification code in its high word must be 0, as
        // for a button click, Enter or Escape.
        if (wparam == IDOK) {
            DestroyWindow(dialog);
        } else if (wparam == IDCANCEL) {
            GRAB_INI_PREF_VALS(2);
            DestroyWindow(dialog);
            REPAINT_PLOT();
        }
        return TRUE;
    case WM_DESTROY:
        if (PREF_PAGE) DestroyWindow(PREF_PAGE);
        // Cleared so that PREFERENCES_DIALOG() and PREFERENCES_XRAY_PAGE() report no open dialog
        // instead of a dead handle.
        PREF_PAGE = nullptr;
        PREF_TAB = nullptr;
        PREF_DIALOG = nullptr;
        return FALSE;
    default: return FALSE;
    }
}
