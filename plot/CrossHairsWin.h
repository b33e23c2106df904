// The cross-hair of the main plot.
#pragma once
#include "plot/CrossHairs.h"
#include "shell/VeldrimaxglobalsWin.h"

// Places the cross-hair at the data point nearest in x to a double click in the main
// plot, or removes it after a double click elsewhere.
void CROSSHAIR_DBLCLICK(const PIXEL_POINT& mouse);
// 1 one data point back, 2 one data point on.
void CROSSHAIR_MOVE(int direction);
// Draws the cross again in the paint sequence, at its point as the bands now stand.
void CROSSHAIR_REPAINT();
// Draws (or, drawn twice, removes) the red cross at its stored pixel position.
void DRAWCROSS();
