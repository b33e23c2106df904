// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "shell/MainWindowArrangementWin.h"

void ORGANIZE_WINDOWS() {}
void DOCK_SPECEDIT_DLG() {}
