// Layout of the plot area and docking of the main panel (Win32 half; the rules are in
// shell/MainWindowArrangement.h).
#pragma once
#include <string>

#include "shell/MainWindowArrangement.h"
#include "shell/VeldrimaxglobalsWin.h"

// Lays the plot regions out for the current panel state, recomputes the spectrum bands
// and invalidates the whole main window. Nothing happens while PANEL_OPEN is neither 0
// nor 9999.
void ORGANIZE_WINDOWS();
// The layout without a docked panel.
void STANDARD_PLOTTING_WINDOW();
// The docked layout and the panel's place, else the standard layout.
void HANDLE_SPECEDIT_WINDOWS();
// The docked frames; ok false (nothing changed) when a client rectangle cannot be read.
void WINDOW_SETUP_FOR_SPECEDITDLG(bool& ok);
// Moves the panel to its docked place at the right edge of the main window.
void DOCK_SPECEDIT_DLG();
// MAIN_RGN, SEC_RGN and GAP_RGN from the two frames last laid out.
void SETUPPLOTTINGRGNS();
// The five rectangles of the last layout (client pixels of the main window).
const PLOT_LAYOUT& CURRENT_PLOT_LAYOUT();
