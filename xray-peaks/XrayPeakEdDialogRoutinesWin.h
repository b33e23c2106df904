// The peak editor page of the X-Ray page.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xraypeakedproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
