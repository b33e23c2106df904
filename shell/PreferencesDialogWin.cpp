// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "shell/PreferencesDialogWin.h"

INT_PTR CALLBACK pref_dlg_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
