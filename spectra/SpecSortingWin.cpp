/*
 * Carries a choice of primary spectrum to the window: PRIMARY_SPEC is set first, so that the
 * refreshes after it already work with the new slot.
 */
#include "spectra/SpecSortingWin.h"

#include "plot/SecRgnViewer.h"
#include "spectra/FileManagerDialogWin.h"
#include "spectra/SpecSorting.h"

void MAKE_PRIMARY(int slot) {
    if (!CHOOSE_PRIMARY_SPEC(slot)) return;   // -1: no row was selected
    HANDLE_FILEMANAGER_LISTVIEW();
    SET_UP_FILEMANAGER_BUTTONS();
    SEC_SCREEN_SETUP();
    FOLLOW_PRIMARY_SPECTRUM();
    if (WINDOW_HANDLES.HWND_MAIN) InvalidateRect(WINDOW_HANDLES.HWND_MAIN, nullptr, TRUE);
}

void FOLLOW_PRIMARY_SPECTRUM() {
    // The question stands before the test of the handler, so a change is remembered even while no
    // handler is set.
    if (PRIMARY_SPECTRUM_CHANGED() && ON_PRIMARY_SPECTRUM_CHANGED) ON_PRIMARY_SPECTRUM_CHANGED();
}
