// Cursor shapes over the plot.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

enum : int { CURSOR_ZOOM = 1, CURSOR_MOVE = 2 };
// The zoom or the hand cursor (the arrow when its file could not be loaded).
void SET_PLOT_CURSOR(int which);
