// The refresh and the paint sequence of the main window.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

enum : int { REPAINT_ALL = 1, REPAINT_MAIN = 2, REPAINT_STRIP = 3 };
// Draws the whole picture; called only from the paint message, with DCs of its own.
void ORGANIZE_PAINTING();
// The refresh after a change of spectra or view: bands, strip window, highlight, zoom
// history and cross-hair readout brought up to date, then REPAINTRGNS(mode). With no
// spectrum left the view returns to its start (no cross-hair, zone, history or readouts)
// and the whole window is repainted.
void AFTERUPDATESP(int mode);
// Mode 1 invalidates the whole client area, 2 GAP_RGN and MAIN_FRAME_RGN, 3 SEC_FRAME_RGN,
// other modes nothing; always with erasing.
void REPAINTRGNS(int mode);
// Black frame round the main plot, red round the overview strip.
void COLOR_FRAMES();
