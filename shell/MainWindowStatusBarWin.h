// The status bar of the main window: four parts, numbered 1 to 4 from the left.
#pragma once
#include <string_view>

#include "shell/MainWindowStatusBar.h"   // the X-ray readout's text and CLOSEHKL
#include "shell/VeldrimaxglobalsWin.h"

// Creates the status bar (HSTATUS_BAR) with its four parts and writes "Veldrimax" into
// part 1. Part edges: 15 %, 40 %, 70 % and 100 % of the main window's outer width now.
void SET_UP_STATUS_BAR();
// Moves the bar to the bottom of the main window and writes part 1 again.
void RESIZE_SB();
// Shows text (at most 100 characters, trailing blanks dropped) in part 1 to 4.
// The one way to write the status bar.
void DISPLAY_SBMSG(int part, std::string_view text);

// Readouts that follow the mouse and the cross-hair in the plot.
void DISPLAY_SBMOUSE(const PIXEL_POINT& point);   // part 2: world position of the mouse
void DISPLAY_SBXRAY(const PIXEL_POINT& point);    // part 4: d-spacing and hkl
void DISPLAY_SBCROSS();                           // part 3: the cross-hair's point
// Blanks parts 2 to 4: the readouts of data that no longer exist.
void CLEAR_SB_READOUTS();
// Blanks part 4: its d-spacing belonged to a spectrum that is no longer the primary one.
void CLEAR_SB_XRAY();
