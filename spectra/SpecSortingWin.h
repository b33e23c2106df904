// Choosing the primary spectrum (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Makes the spectrum of a slot (from 1) the primary spectrum; nothing for a slot that
// names no loaded spectrum.
void MAKE_PRIMARY(int slot);

// When the primary spectrum is another one than last time (PRIMARY_SPECTRUM_CHANGED),
// nothing of the former one stays on show: ON_PRIMARY_SPECTRUM_CHANGED is called. Every
// road that opens, deletes or chooses spectra ends with it.
void FOLLOW_PRIMARY_SPECTRUM();
// Set by the main window at start: the X-ray work starts afresh, the peak editor is blank
// and the status bar's d-spacing goes.
inline void (*ON_PRIMARY_SPECTRUM_CHANGED)() = nullptr;
