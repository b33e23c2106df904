// The page's list and buttons come with the Raman search; until then the page only takes
// its part in the panel: shown, it refills the library list and sets the panel's mode.
#include "raman-search/SearchMatchDialogWin.h"

#include "raman-search/CreateLibraryFileWin.h"

INT_PTR CALLBACK search_match_dlg_proc(HWND, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_SHOWWINDOW:
        if (!wparam) return FALSE;
        if (MODE_FLAGS.PANEL_MODE == PANEL_MODE_MANCRE && (MODE_FLAGS.MANCRE_LEFT_SET || MODE_FLAGS.MANCRE_RIGHT_SET))
            InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
        MODE_FLAGS.PANEL_MODE = PANEL_MODE_RAMAN_LIST;
        CREATE_SEARCH_LIB(7);
        return FALSE;
    default: return FALSE;
    }
}
