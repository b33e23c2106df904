// The X-ray preferences page of the X-Ray page.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xrayprefproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
