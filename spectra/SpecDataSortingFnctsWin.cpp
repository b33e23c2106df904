// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "spectra/SpecDataSortingFnctsWin.h"

void EDIT_SPECDATA_FILE(int) {}
