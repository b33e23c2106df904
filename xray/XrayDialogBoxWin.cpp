// The page's tabs, lists and stores come with the X-ray panel; until then the page only
// takes its part in the main panel: shown, it sets the panel's mode.
#include "xray/XrayDialogBoxWin.h"

INT_PTR CALLBACK xray_dialog_proc(HWND, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_SHOWWINDOW:
        if (!wparam) return FALSE;
        if (MODE_FLAGS.PANEL_MODE == PANEL_MODE_MANCRE && (MODE_FLAGS.MANCRE_LEFT_SET || MODE_FLAGS.MANCRE_RIGHT_SET))
            InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
        MODE_FLAGS.PANEL_MODE = PANEL_MODE_XRAY;
        return FALSE;
    default: return FALSE;
    }
}
