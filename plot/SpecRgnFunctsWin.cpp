// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "plot/SpecRgnFunctsWin.h"

void OPEN_NEW_SPECRGN(int) {}
