// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "shell/MainWindowMenuWin.h"

void SETUP_ANDADJUST_MENUS() {}
void ADJUST_ADD_FILE(int, HMENU) {}
void HANDLE_POPUP_MENU(int, const PIXEL_POINT&) {}
