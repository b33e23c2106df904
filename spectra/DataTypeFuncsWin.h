// The Adjust Data Type dialog (modeless, owned by the main window; several may be open).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK adjtype_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The slot of the spectrum a dialog acts on (followed through deletions and exchanges);
// 0 when that spectrum is gone.
int ADJTYPE_DLG_SPEC(HWND dialog);
void INITIAL_ADJTYPEDLG(HWND dialog);
void ADJTYPE_SET(HWND dialog);
