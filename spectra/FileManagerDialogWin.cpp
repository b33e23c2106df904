// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "spectra/FileManagerDialogWin.h"

void HANDLE_FILEMANAGER_LISTVIEW() {}
void SET_UP_FILEMANAGER_BUTTONS() {}
