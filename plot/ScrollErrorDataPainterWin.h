// The primary spectrum drawn in the overview strip.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

// The whole primary spectrum in black through the strip's window, visible or not.
void PAINT_MAIN_SCROLLERRORDATA();
