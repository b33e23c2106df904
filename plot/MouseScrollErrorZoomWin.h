// The overview strip's rubber band and the zoom by a drag in the strip.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

// 1 forget the band and read the strip's edges, 2 move it to the columns of a and b,
// 3 erase it.
void ZOOM_SCROLLERROR_BOX(int action, const PIXEL_POINT& a, const PIXEL_POINT& b);
void DRAW_SCROLLERROR_ZOOM_BOX(int action, const PIXEL_POINT& a, const PIXEL_POINT& b, HDC dc);
// Evaluates a drag in the strip: the dragged x range becomes the main view's.
void ZOOM_ERR(const PIXEL_POINT& click, const PIXEL_POINT& mouse);
