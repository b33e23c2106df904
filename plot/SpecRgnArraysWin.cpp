// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "plot/SpecRgnArraysWin.h"

bool HOLD_SPECRGN_ARRAYS(int) { return true; }
void RESETSTACK() {}
