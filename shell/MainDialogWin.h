// The main panel with its four page tabs.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK main_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Keeps a tab page window centred over its tab control.
void CENTERTABS(HWND page, HWND tab);
