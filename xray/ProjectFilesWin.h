// "Save Project" of the X-Ray page (Win32 half of the project folders).
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

// Asks for a name with the spectrum save dialog and makes the project folder from it (see
// SAVE_XRAY_PROJECT_AS); nothing without a loaded spectrum or an X-ray peak store. Silent.
void SAVE_XRAY_PROJECT();
