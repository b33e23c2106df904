// The Scale dialog (modeless, owned by the main window).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK scale_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
