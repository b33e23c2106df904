// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "shell/SpecRecentFilesWin.h"

void RECENT_FILES(int, const std::string&, const std::string&, int) {}
