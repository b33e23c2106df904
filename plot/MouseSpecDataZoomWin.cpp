// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "plot/MouseSpecDataZoomWin.h"

void ON_LBCLICK(const PIXEL_POINT&) {}
void ON_MOUSEMOVE(WPARAM, const PIXEL_POINT&, const PIXEL_POINT&) {}
void ON_LBUP(const PIXEL_POINT&, const PIXEL_POINT&) {}
