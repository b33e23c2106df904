// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "spectra/SpecDataManagerWin.h"

void INI_DRAG() {}
void READ_SPECDATA_FILE(int) {}
void DISPLAY_FILE_IN_NOTEPAD(const std::string&) {}
