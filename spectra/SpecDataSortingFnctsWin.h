// Showing a spectrum's data file (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Shows the data file of the spectrum of a slot (from 1) in Notepad.
void EDIT_SPECDATA_FILE(int slot);
