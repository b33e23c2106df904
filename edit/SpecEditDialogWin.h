// The SpecEdit page of the main panel.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK specedit_dlg_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
