// The cross-hair of the main plot.
#pragma once
#include "plot/CrossHairs.h"
#include "shell/VeldrimaxglobalsWin.h"

// Places the cross-hair at the data point nearest in x to a double click in the main
// plot, or removes it after a double click elsewhere.
void CROSSHAIR_DBLCLICK(const PIXEL_POINT& mouse);
// 1 one data point back, 2 one data point on.
void CROSSHAIR_MOVE(int direction);
// Draws the cross again in the paint sequence, at its point as the bands now stand.
void CROSSHAIR_REPAINT();
// Draws (or, drawn twice, removes) the red cross at its stored pixel position.
void DRAWCROSS();
// After the data changed: the cross-hair's x follows its point and the status bar reads
// that point afresh (blank when the point no longer exists).
void CROSSHAIR_FOLLOW_DATA();
// Removes the cross-hair and blanks its readout, without drawing: for a collection that
// was replaced or emptied, whose whole picture is drawn anew.
void CROSSHAIR_OFF();
