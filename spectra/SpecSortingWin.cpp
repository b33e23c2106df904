// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "spectra/SpecSortingWin.h"

void MAKE_PRIMARY(int) {}
