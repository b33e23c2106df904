// Left button and mouse movement over the plot area.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

void ON_LBCLICK(const PIXEL_POINT& click);
void ON_MOUSEMOVE(WPARAM key_flags, const PIXEL_POINT& click, const PIXEL_POINT& mouse);
void ON_LBUP(const PIXEL_POINT& click, const PIXEL_POINT& mouse);
