// The tool bar of the main window.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

enum : int { TOOLBAR_CREATE = 0, TOOLBAR_REFRESH = 2, TOOLBAR_RESIZE = 98 };

// Sets up the common controls the program uses; once, at start, before any is made.
void SET_UP_COMMON_CONTROLS();
// Mode 0 creates the tool bar (HTOOLBAR) from the instance, mode 2 refreshes its button
// states, mode 98 fits it to the main window after a size change; other modes do nothing.
void PREPARE_TOOLBAR(int mode, HINSTANCE instance = nullptr);
// Sets each button enabled or disabled from the loaded spectra, the panel state and the
// view; the buttons are touched only when those states differ from what they show. The
// main window calls it after its commands and paints (every change of spectra or view
// ends in a paint), never for mere mouse moves.
void UPDATE_TOOLBAR(HWND toolbar);
// The tool-tip text of a tool-bar command ("" for none).
const char* TOOLBAR_TIP_TEXT(int command);
