// Limits of the main view (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// The y limits of the piled and the stacked display over the visible spectra.
void RESET_YVALS();
