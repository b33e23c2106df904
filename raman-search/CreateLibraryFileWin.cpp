// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "raman-search/CreateLibraryFileWin.h"

void CREATE_SEARCH_LIB(int) {}
