// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "shell/MainWindowScrollingWin.h"

bool SCROLL_SCREEN(int) { return false; }
