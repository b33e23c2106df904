// The refresh and the paint sequence of the main window.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Draws the whole picture; called only from the paint message, with DCs of its own.
void ORGANIZE_PAINTING();
// The refresh after a change of spectra or view; mode 1 invalidates the whole client
// area, 2 GAP_RGN and MAIN_FRAME_RGN, 3 SEC_FRAME_RGN, other modes nothing.
void AFTERUPDATESP(int mode);
