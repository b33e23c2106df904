// Dragging a piled spectrum up or down: the guide line and the move on release.
#pragma once
#include "plot/SpecRgnMove.h"
#include "shell/VeldrimaxglobalsWin.h"

// 1 shows or moves the grey guide line to a pixel row; 2 removes it.
void DRAW_MOVING(int action, int row);
// Shifts the spectrum of slot s by the drag's vertical distance and refreshes.
void MOVE_SPEC(const PIXEL_POINT& click, const PIXEL_POINT& release, int s);
