/*
 * Runs the dialogs that change a spectrum's data type. Opening one stores the serial of the
 * spectrum under the mouse, and each later step turns that serial back into a slot, so the dialog
 * keeps to its spectrum when slots shift. OK writes the checked type into SPECDATA.DTYPE and
 * closes, while a timer closes a dialog whose spectrum is gone.
 */
#include "spectra/DataTypeFuncsWin.h"

#include "resources/resource.h"
#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataScaleDialogWin.h"
#include "xray/XrayPrefDialogRoutinesWin.h"

namespace {
constexpr UINT_PTR FOLLOW_TIMER = 1;
constexpr int TYPE_BUTTONS[3] = {IDC_DTYPE_RAMAN, IDC_DTYPE_XRAY_ANGLE, IDC_DTYPE_XRAY_ENERGY};   // DTYPE 1, 2, 3
}  // namespace

// Each dialog keeps the serial of its own spectrum in its user data.
int ADJTYPE_DLG_SPEC(HWND dialog) {
    return SLOT_OF_SERIAL(static_cast<unsigned>(GetWindowLongPtrA(dialog, DWLP_USER)));
}

void INITIAL_ADJTYPEDLG(HWND dialog) {
    const int slot = ADJTYPE_DLG_SPEC(dialog);
    if (slot == 0) return;
    const int type = SPECDATA.DTYPE[SLOT(slot)];
    // A type outside 1 to 3 matches no button, so all three end up unchecked.
    for (int t = 1; t <= 3; ++t) CheckDlgButton(dialog, TYPE_BUTTONS[t - 1], t == type ? BST_CHECKED : BST_UNCHECKED);
}

void ADJTYPE_SET(HWND dialog) {
    const int slot = ADJTYPE_DLG_SPEC(dialog);
    if (slot == 0) return;
    int type = DTYPE_UNTYPED;
    // Counting down lets the lowest checked button win; with none checked the type stays
    // DTYPE_UNTYPED.
    for (int t = 3; t >= 1; --t)
        if (IsDlgButtonChecked(dialog, TYPE_BUTTONS[t - 1]) == BST_CHECKED) type = t;
    SPECDATA.DTYPE[SLOT(slot)] = type;
    SET_UP_XRAY_PREF_BOX(WINDOW_HANDLES.HXRAY_PREF_PAGE);
}

INT_PTR CALLBACK adjtype_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const int slot = MAIN_VIEW_STATE.SPEC_UNDER_MOUSE;
        // The slot is checked against both the count and the array size before SERIAL is indexed;
        // otherwise 0 is stored.
        const bool ok = SPECDATA_MADE() && slot >= 1 && slot <= NUM_SPECTRA && SLOT(slot) < SPECDATA.SERIAL.size();
        SetWindowLongPtrA(dialog, DWLP_USER, ok ? static_cast<LONG_PTR>(SPECDATA.SERIAL[SLOT(slot)]) : 0);
        INITIAL_ADJTYPEDLG(dialog);
        SetTimer(dialog, FOLLOW_TIMER, SPECTRUM_FOLLOW_MS, nullptr);
        return 1;
    }
    case WM_TIMER:
        if (wparam == FOLLOW_TIMER && ADJTYPE_DLG_SPEC(dialog) == 0) DestroyWindow(dialog);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK && HIWORD(wparam) == BN_CLICKED) {
            ADJTYPE_SET(dialog);
            // The dialog is modeless, so it is closed with DestroyWindow and not EndDialog.
            DestroyWindow(dialog);
        } else if (LOWORD(wparam) == IDCANCEL) {
            DestroyWindow(dialog);
        }
        return 0;
    case WM_DESTROY: KillTimer(dialog, FOLLOW_TIMER); return 0;
    default: return 0;
    }
}
