// Showing a spectrum's data file and the exchange of a spectrum into slot 1 (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"
#include "spectra/SpecDataSortingFncts.h"

inline constexpr const char* TITLE_PREFIX = "Veldrimax: ";

// Shows the data file of the spectrum of a slot (from 1) in Notepad.
void EDIT_SPECDATA_FILE(int slot);
// Moves spectrum n into slot 1 (the reference of scaling and stacking): the data exchange,
// then the primary spectrum's undo history, the title naming slot 1 and the Raman Library
// list. Nothing at all unless 1 <= n <= NUM_SPECTRA.
void MAKE_SPECDATA_PRIMARY(int n);
// The main window's title: "Veldrimax: " and the name of the spectrum in slot 1.
void SET_TITLE_FROM_SLOT_1();
// After spectra were deleted: with none left the window looks as at start (title
// "Veldrimax", empty plot and strip, no readouts). Nothing while spectra remain.
void SHOW_EMPTY_COLLECTION();
