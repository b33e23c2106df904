// Trimming at the cross-hair, and the x limits of the data after a change of spectra.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 1 cuts the points left of the cross-hair, 2 those right of it.
void ORGANIZE_TRIMMING(int side);
// DATA_XMIN and DATA_XMAX over all loaded spectra, the main view's x window kept inside
// them and every slot's painting bounds laid out again. The display arrays must hold
// NUM_SPECTRA entries.
void RESET_XVALS();
