// The import page (imported diffraction files) of the X-Ray page.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xrayimpproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
