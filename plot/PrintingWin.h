// Printing the main plot.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 1 print with the print dialog, 2 print setup.
void PRINTOUTMAINSCREEN(int mode);
