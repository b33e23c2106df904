// The cross-hair of the main plot.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Places the cross-hair at the data point nearest to the point, or removes it outside
// the main plot.
void CROSSHAIR_DBLCLICK(const PIXEL_POINT& mouse);
// 1 one data point back, 2 one data point on.
void CROSSHAIR_MOVE(int direction);
