// Scrolling the main view sideways.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 1 towards larger x, 2 towards smaller x; true when the view moved.
bool SCROLL_SCREEN(int direction);
