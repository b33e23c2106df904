// The page's controls come with spectrum editing; until then the page only takes its
// part in the panel: shown, it makes automatic removal the panel's mode.
#include "edit/SpecEditDialogWin.h"

INT_PTR CALLBACK specedit_dlg_proc(HWND, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_SHOWWINDOW:
        if (wparam) MODE_FLAGS.PANEL_MODE = PANEL_MODE_AUTOCRE;
        return FALSE;
    default: return FALSE;
    }
}
