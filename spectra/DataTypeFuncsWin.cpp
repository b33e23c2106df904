// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "spectra/DataTypeFuncsWin.h"

INT_PTR CALLBACK adjtype_dlg_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
