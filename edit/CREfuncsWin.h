// Cosmic-ray event removal (Win32 half).
#pragma once
#include <string>

#include "edit/CREfuncs.h"
#include "shell/VeldrimaxglobalsWin.h"

// Automatic removal on the primary spectrum; when a point changed, the limits and bands
// follow the new intensities and the main window is repainted, as after every edit.
void RUN_AUTO_CRE();
// Manual removal over the marked zone; when a point changed, one undo state and the same
// refresh. False when no point changed.
bool RUN_MANUAL_CRE();
// Manual removal: sets the next bound of the zone from the point.
void ON_CREDBLCLICK(const PIXEL_POINT& mouse);
// "Clear" of the SpecEdit page: drops the zone marks and repaints the main plot's frame.
void CLEARCRE();
