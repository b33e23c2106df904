// The X-Ray page of the main panel.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xray_dialog_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
