// Saving the primary spectrum (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 1 Save As (file dialog), 2 Save.
void ORGANIZE_SAVEFILE(int mode);
