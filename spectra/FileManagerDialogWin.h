// The File Manager page of the main panel.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Rebuilds the list of loaded spectra on the page.
void HANDLE_FILEMANAGER_LISTVIEW();
// Sets the page's buttons and its count of loaded spectra.
void SET_UP_FILEMANAGER_BUTTONS();
