// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "plot/CrossHairsWin.h"

void CROSSHAIR_DBLCLICK(const PIXEL_POINT&) {}
void CROSSHAIR_MOVE(int) {}
