// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "spectra/SpecDataScaleDialogWin.h"

INT_PTR CALLBACK scale_dlg_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
