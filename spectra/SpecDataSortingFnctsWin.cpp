/*
 * Connects changes of the collection to the main window: opening a spectrum's source file, showing
 * slot 1's name in the title, and the steps that follow a change of primary spectrum.
 */
#include "spectra/SpecDataSortingFnctsWin.h"

#include "edit/SpecUNDOWin.h"
#include "plot/PaintingWin.h"
#include "raman-search/CreateLibraryFileWin.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "spectra/SpecSortingWin.h"

void EDIT_SPECDATA_FILE(int slot) {
    if (slot < 1 || slot > NUM_SPECTRA || !SPECDATA_MADE()) return;
    DISPLAY_FILE_IN_NOTEPAD(CLEAN_PATH(SPECDATA.PATH[SLOT(slot)]));
}

void SET_TITLE_FROM_SLOT_1() {
    if (!WINDOW_HANDLES.HWND_MAIN || NUM_SPECTRA < 1 || SPECDATA.NAME.empty()) return;
    const std::string title = TITLE_PREFIX + TRIM_RIGHT(SPECDATA.NAME[0]);
    SetWindowTextA(WINDOW_HANDLES.HWND_MAIN, title.c_str());
}

void MAKE_SPECDATA_PRIMARY(int n) {
    // The data must trade places first, since the title is read from slot 1. A refused exchange
    // leaves no undo record.
    if (!EXCHANGE_INTO_SLOT_1(n)) return;
    CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);
    SET_TITLE_FROM_SLOT_1();
    CREATE_SEARCH_LIB(7);
    FOLLOW_PRIMARY_SPECTRUM();   // the spectrum in the primary slot may be another one now
}

void SHOW_EMPTY_COLLECTION() {
    // Does nothing while a spectrum is still loaded, so the plain title appears only for an empty
    // collection.
    if (NUM_SPECTRA > 0 || !WINDOW_HANDLES.HWND_MAIN) return;
    SetWindowTextA(WINDOW_HANDLES.HWND_MAIN, MAIN_TITLE);
    AFTERUPDATESP(REPAINT_ALL);
}
