// The page's controls come with the X-ray pages; until then it is only made and destroyed
// with the X-Ray page, and its set-up keeps only the option that holds without a page.
#include "xray/XrayPrefDialogRoutinesWin.h"

INT_PTR CALLBACK xrayprefproc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

void SET_UP_XRAY_PREF_BOX(HWND) {
    if (PRIMARY_SPEC < 1 || PRIMARY_SPEC > NUM_SPECTRA || SLOT(PRIMARY_SPEC) >= SPECDATA.DTYPE.size()) return;
    if (SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)] == DTYPE_XRAY_ENERGY) PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
}
