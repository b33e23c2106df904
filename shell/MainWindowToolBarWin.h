// The tool bar of the main window.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

enum : int { TOOLBAR_CREATE = 0, TOOLBAR_REFRESH = 2, TOOLBAR_RESIZE = 98 };

// Mode 0 creates the tool bar (HTOOLBAR) from the instance, mode 2 refreshes its button
// states, mode 98 fits it to the main window after a size change; other modes do nothing.
void PREPARE_TOOLBAR(int mode, HINSTANCE instance = nullptr);
// Sets each button enabled or disabled from the loaded spectra and the panel state.
void UPDATE_TOOLBAR(HWND toolbar);
// The tool-tip text of a tool-bar command ("" for none).
const char* TOOLBAR_TIP_TEXT(int command);
