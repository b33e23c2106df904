// Picking a spectrum under the mouse and moving its pile range. Portable core.
#pragma once
#include "shell/Veldrimaxglobals.h"

// Visible slot whose drawn line passes within 5 pixels (rounded) of p, -1 for none.
// Probes are compared in each band's own world units; ties go to the lower slot.
int NEARSPEC(const PIXEL_POINT& p);
// Shifts INMP of slot s by the world-y distance from press to release in the main view,
// recomputes the pile window and the bands. False (nothing changed) for a slot that is
// not loaded. The caller refreshes (GET_GLIMPSE or AFTERUPDATESP with mode 2).
bool MOVE_SPEC_PILE(const PIXEL_POINT& press, const PIXEL_POINT& release, int s);
