// Per-spectrum display arrays and bands (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 0 makes the display arrays at start-up; 1 grows them to NUM_SPECTRA and lays out the bands.
bool HOLD_SPECRGN_ARRAYS(int mode);
// Lays out the bands of the stacked display inside MAIN_RGN.
void RESETSTACK();
