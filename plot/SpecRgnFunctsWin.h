// Bands of the stacked display.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Starts a second copy of the program with the file of the spectrum of a slot.
void OPEN_NEW_SPECRGN(int slot);
