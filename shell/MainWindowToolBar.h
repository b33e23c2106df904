// Which commands the menu bar and the tool bar offer in a program state. Portable core:
// the Win32 halves apply the answers to the menu and the tool bar.
#pragma once
#include <vector>

// The shared state that the rules read.
struct COMMAND_STATE_INPUTS {
    int NUM_SPECTRA = 0;
    int PANEL_OPEN = 0;              // 0 closed, 9999 open; other values change no mode item
    bool VIEW_SHOWS_PART = false;    // the main view shows only part of the data width
    bool UNDO_POSSIBLE = false, REDO_POSSIBLE = false;
};

// One command set enabled or greyed; commands a rule does not name keep their state.
struct COMMAND_STATE {
    int COMMAND = 0;
    bool ENABLED = false;
    bool operator==(const COMMAND_STATE&) const = default;
};

// The main view shows only part of the data width: XMIN > DATA_XMIN, or else
// XMAX < DATA_XMAX (a comparison with a NaN counts as false).
bool VIEW_SHOWS_PART(float xmin, float xmax, float data_xmin, float data_xmax);

// The tool bar's button states. The Open button is never named; with no spectrum the
// scroll buttons are not named either (they keep their state).
std::vector<COMMAND_STATE> TOOLBAR_STATES(const COMMAND_STATE_INPUTS& in);

// The menu bar's item states, and whether "Open Another" stands in the File menu
// (true: put in place after "Open"; false: removed).
std::vector<COMMAND_STATE> MENU_BAR_STATES(const COMMAND_STATE_INPUTS& in, bool& open_another_shown);

// The current state of the program as the rules read it (undo and redo not included:
// the undo store answers those).
COMMAND_STATE_INPUTS CURRENT_COMMAND_STATE_INPUTS();
