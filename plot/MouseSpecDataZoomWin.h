// Left button and mouse movement over the plot area, and the main plot's rubber band.
#pragma once
#include "plot/MouseSpecDataZoom.h"
#include "shell/VeldrimaxglobalsWin.h"

void ON_LBCLICK(const PIXEL_POINT& click);
void ON_MOUSEMOVE(WPARAM key_flags, const PIXEL_POINT& click, const PIXEL_POINT& mouse);
void ON_LBUP(const PIXEL_POINT& click, const PIXEL_POINT& mouse);
// 1 forget the band (a new drag), 2 move it to the rectangle a-b, 3 erase it.
void ZOOM_BOX(int action, const PIXEL_POINT& a, const PIXEL_POINT& b);
void DRAW_ZOOM_BOX(const PIXEL_POINT& a, const PIXEL_POINT& b, HDC dc);
// Evaluates a released drag in the region that owns it.
void DICTATE_ZOOMING(const PIXEL_POINT& click, const PIXEL_POINT& mouse);
void ZOOM_MAIN(const PIXEL_POINT& click, const PIXEL_POINT& mouse);
