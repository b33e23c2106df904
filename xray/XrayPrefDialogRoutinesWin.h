// The X-ray preferences page of the X-Ray page.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xrayprefproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Sets the X-ray options, and the page when it exists, up for the data type of the
// primary spectrum: energy-dispersive data take the singlet peak (DOUBLET_MODE 1),
// whether or not the page exists. Does nothing while no spectrum is loaded.
void SET_UP_XRAY_PREF_BOX(HWND page);
