// Cosmic-ray event removal (Win32 half).
#pragma once
#include <string>

#include "edit/CREfuncs.h"
#include "shell/VeldrimaxglobalsWin.h"

// Automatic removal on the primary spectrum; the caller repaints the main window.
void RUN_AUTO_CRE();
// Manual removal: sets the next bound of the zone from the point.
void ON_CREDBLCLICK(const PIXEL_POINT& mouse);
// "Clear" of the SpecEdit page: drops the zone marks and repaints the main plot's frame.
void CLEARCRE();
