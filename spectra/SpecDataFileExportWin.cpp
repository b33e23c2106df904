// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "spectra/SpecDataFileExportWin.h"

void ORGANIZE_SAVEFILE(int) {}
