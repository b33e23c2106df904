// The band under the mouse in the stacked display: its spectrum in red, its name.
#pragma once
#include "plot/PaintingRoutines.h"
#include "shell/VeldrimaxglobalsWin.h"

// Marks the band the mouse has entered (stack mode, more than one spectrum).
void CHECK_SPECRGN(const PIXEL_POINT& mouse);
// One spectrum through its band in a colour, clipped to the main plot's frame.
void PAINT_INDV_SPEC(int s, COLORREF colour);
// The spectrum's name at the top left of its band, in a colour on a white cell.
void DISPLAYSPECNAME(int s, COLORREF colour);
