// Which commands the two popup menus of the plot area offer. Portable core: the Win32
// half (MainWindowMenuWin) loads the menus, applies these answers and shows them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shell/MainWindowToolBar.h"   // COMMAND_STATE

// The shared state that the plot menu reads.
struct PLOT_MENU_INPUTS {
    int NUM_SPECTRA = 0;
    bool CROSSHAIR_ON = false;
    bool ZOOMED_OUT = true;
    bool UNDO_POSSIBLE = false, REDO_POSSIBLE = false;
};

// The plot menu's item states, and whether "Open Another" is put in place after "Open"
// (true) or removed (false). Open and Reverse X-Axis are never named: always enabled.
std::vector<COMMAND_STATE> PLOT_MENU_STATES(const PLOT_MENU_INPUTS& in, bool& open_another_shown);

// The shared state that the spectrum menu reads; SLOT is the spectrum under the mouse.
struct SPECTRUM_MENU_INPUTS {
    int SLOT = -1;
    int NUM_SPECTRA = 0;
    int PRIMARY_SPEC = 0;
    bool SCALE_DLG_OPEN = false;
};

// The spectrum menu's item states; false (and nothing to show) when SLOT is not a
// loaded spectrum. The name item is always greyed: it is a label.
bool SPECTRUM_MENU_STATES(const SPECTRUM_MENU_INPUTS& in, std::vector<COMMAND_STATE>& states);

// The text of the spectrum menu's first item: "Name: " and the name without trailing
// blanks, cut to 256 characters.
std::string SPECTRUM_MENU_NAME_LABEL(std::string_view name);
