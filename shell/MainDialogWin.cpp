// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "shell/MainDialogWin.h"

INT_PTR CALLBACK main_dialog_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
void CENTERTABS(HWND, HWND) {}
