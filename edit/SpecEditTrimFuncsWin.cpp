// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "edit/SpecEditTrimFuncsWin.h"

void ORGANIZE_TRIMMING(int) {}
