// The Adjust Data Type dialog (modeless, owned by the main window).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK adjtype_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
