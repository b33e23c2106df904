// Page geometry of a printed plot. Portable core.
#pragma once
#include "shell/Veldrimaxglobals.h"

struct PRINT_PAGE_LAYOUT {
    PIXEL_BOX frame, plot, labels;   // frame at 10 % and 90 %; plot inside it; labels below
    int font_height = 0, font_width = 0;
};
// For a printable area of W by H pixels.
PRINT_PAGE_LAYOUT PRINT_LAYOUT(int W, int H);
