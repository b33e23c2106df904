// The refinement page of the X-Ray page.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xrayrefineproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
