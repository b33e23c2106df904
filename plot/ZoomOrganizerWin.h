// Zooming the main plot.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Mode 4: a double click in the overview strip.
void ORGANIZE_ZOOMING(int mode, const PIXEL_POINT& click, const PIXEL_POINT& mouse);
// Full view of all data; empties the zoom history.
void ZOOM_OUT();
