// Layout of the plot area and docking of the main panel.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// Lays the plot regions out for the current panel state and repaints.
void ORGANIZE_WINDOWS();
// Moves the panel to its docked place at the right edge of the main window.
void DOCK_SPECEDIT_DLG();
