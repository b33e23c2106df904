// The X-Ray page's peak list filled from the peak store, and moving the main view onto a
// peak (Win32 half of the peak store's manager).
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

// Empties the peak list (HXRAY_PEAK_LIST) and fills it again, row r showing peak r, with
// the hkl and 2-theta errors of the phase column; nothing while the store does not exist.
void UPDATE_REFINE_PEAK_LISTVIEW();
// Sets the main view's x window to peak i's position -/+ max(4 x width, 0.5) and fits its
// y window to the data in view; nothing for a peak number outside the store.
void GO_TO_XRAY_PEAK(int i);
