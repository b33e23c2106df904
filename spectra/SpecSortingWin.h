// Choosing the primary spectrum (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Makes the spectrum of a slot (from 1) the primary spectrum.
void MAKE_PRIMARY(int slot);
