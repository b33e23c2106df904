// Cross-hair placement and stepping, and the status-bar texts of the cross-hair and of
// the mouse. Portable core: the Win32 half draws the cross.
#pragma once
#include "shell/Veldrimaxglobals.h"

#include <string>

// Pixel position of the cross-hair's point through its spectrum's band as it stands;
// false (p unchanged) when the cross-hair's slot or point no longer exists.
bool CROSS_PIXEL(PIXEL_POINT& p);
// For a double click at p inside the main plot: the slot the cross-hair goes on (the
// band marked last in stack mode, the primary spectrum piled) and its point nearest
// in x. False when the chosen slot is not loaded or the point is out of its range.
bool CROSSHAIR_PICK(const PIXEL_POINT& p, int& slot, int& point);
// The point a step in direction d (1 down, 2 up the index) leads to; 0 when nothing
// moves (cross-hair off, slot gone, first or last point reached, other d).
int CROSSHAIR_STEP_INDEX(int d);
// "(Crosshairs) X: x   Y: y " with at most three decimals, or "" when the cross-hair is
// off or its point no longer exists.
std::string CROSSHAIR_STATUS_TEXT();
// "(Mouse) X: x   Y:y " for a pixel point: in the main plot through the band of the
// current spectrum, in the strip through its window; "" elsewhere or with no spectrum.
std::string MOUSE_STATUS_TEXT(const PIXEL_POINT& p);
