// The Preferences dialog (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK pref_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
