// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "plot/PaintingWin.h"

void ORGANIZE_PAINTING() {}
void AFTERUPDATESP(int) {}
