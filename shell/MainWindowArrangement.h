// Layout of the plot area in the main window's client area: the rectangle rule, the
// two frames with and without a docked panel, the inner regions and the gap, and the
// docked place of the panel. Portable core: the Win32 half makes the platform regions.
#pragma once
#include "shell/Veldrimaxglobals.h"

// The rectangle rule on a client area of width W and height H: left = NINT(x_from W) +
// left margin, right = NINT(x_to W) - right margin, and the same for top and bottom,
// each product formed in 32-bit reals and rounded half away from zero.
PIXEL_BOX SET_UP_RECT_RGN(int W, int H, float x_from, float x_to, float y_from, float y_to, int left_margin,
                          int right_margin, int top_margin, int bottom_margin);

// The five plot rectangles of one layout.
struct PLOT_LAYOUT {
    PIXEL_BOX MAIN_FRAME, MAIN, SEC_FRAME, SEC, GAP;
};

// The frames for a client area of W by H. Docked, the frames start at 3 % of the width
// and leave about panel_client_width + 10 pixels free at the right; otherwise they run
// from 5 % to 95 %. The strip starts 32 pixels below the main frame, never below 0.99 H.
void PLOT_FRAMES(int W, int H, bool docked, int panel_client_width, PIXEL_BOX& main_frame, PIXEL_BOX& sec_frame);

// Inner regions 2 pixels inside each frame; the gap from the main frame's bottom to the
// strip frame's top, 2 pixels in from the main frame's sides.
PLOT_LAYOUT INNER_PLOT_REGIONS(const PIXEL_BOX& main_frame, const PIXEL_BOX& sec_frame);

// Screen position of the docked panel's top-left corner from the main window's outer
// rectangle, the screen row of its client area's top, its client height and the panel's
// outer width: at the right edge, its top level with the top of the main plot frame.
PIXEL_POINT DOCKED_PANEL_PLACE(const PIXEL_BOX& main_outer, int main_client_top, int main_client_height,
                               int panel_outer_width);

// Outer height of the docked panel whose top lies at screen row `top`, the main window's
// room ending at row `bottom` (the status bar's top): its own `natural` height when that
// fits, else the room, but never below `minimum` (a caption and its "Finished" button).
int DOCKED_PANEL_HEIGHT(int natural, int top, int bottom, int minimum);
