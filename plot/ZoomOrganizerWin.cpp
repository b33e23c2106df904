// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "plot/ZoomOrganizerWin.h"

void ORGANIZE_ZOOMING(int, const PIXEL_POINT&, const PIXEL_POINT&) {}
void ZOOM_OUT() {}
