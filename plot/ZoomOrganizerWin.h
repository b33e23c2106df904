// Zoom routing, zoom out, glimpse and the vertical-fit switch of the main plot.
#pragma once
#include "plot/ZoomOrganizer.h"
#include "shell/VeldrimaxglobalsWin.h"

// 1 a left press (new rubber band), 2 a move with the left button alone held, 4 a
// double click (routed to the strip's double-click actions when it lies in the strip).
void ORGANIZE_ZOOMING(int mode, const PIXEL_POINT& click, const PIXEL_POINT& mouse);
// Full view of all data; empties the zoom history.
void ZOOM_OUT();
// The main view's y range fitted to the visible data in its x range, then the refresh.
void GET_GLIMPSE(int mode);
// Switches VERT_AUTOSCALE (the File Manager's "Scale Zoom Box Vertically").
void ADJUST_SSCROLL();
