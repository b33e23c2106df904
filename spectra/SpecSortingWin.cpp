#include "spectra/SpecSortingWin.h"

#include "plot/SecRgnViewer.h"
#include "spectra/FileManagerDialogWin.h"

void MAKE_PRIMARY(int slot) {
    if (slot < 1 || slot > NUM_SPECTRA) return;   // -1: no row was selected
    PRIMARY_SPEC = slot;
    HANDLE_FILEMANAGER_LISTVIEW();
    SET_UP_FILEMANAGER_BUTTONS();
    SEC_SCREEN_SETUP();
    if (WINDOW_HANDLES.HWND_MAIN) InvalidateRect(WINDOW_HANDLES.HWND_MAIN, nullptr, TRUE);
}
