// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "edit/CREfuncsWin.h"

void RUN_AUTO_CRE() {}
void ON_CREDBLCLICK(const PIXEL_POINT&) {}
