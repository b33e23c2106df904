/*
 * Turns plain snapshots of program state into lists of commands, each marked usable or greyed,
 * without touching a window. The Win32 half fills the inputs and applies the lists; a command left
 * out keeps the state its menu already has.
 */
#include "shell/MainWindowMenu.h"

#include "resources/resource.h"
#include "shell/TextFiles.h"

std::vector<COMMAND_STATE> PLOT_MENU_STATES(const PLOT_MENU_INPUTS& in, bool& open_another_shown) {
    open_another_shown = in.NUM_SPECTRA > 0;
    std::vector<COMMAND_STATE> out = {
        {IDM_TRIM_LEFT, in.CROSSHAIR_ON},   {IDM_TRIM_RIGHT, in.CROSSHAIR_ON},
        {IDM_UNDO, in.UNDO_POSSIBLE},       {IDM_REDO, in.REDO_POSSIBLE},
        {IDM_AUTO_BACKGROUND, in.NUM_SPECTRA > 0}, {IDM_AUTO_CRE, in.NUM_SPECTRA > 0},
    };
    // With nothing loaded Zoom Full keeps the state it has in the resource (enabled).
    if (in.NUM_SPECTRA > 0) out.push_back({IDM_ZOOM_FULL, !in.ZOOMED_OUT});
    return out;
}

bool SPECTRUM_MENU_STATES(const SPECTRUM_MENU_INPUTS& in, std::vector<COMMAND_STATE>& states) {
    states.clear();
    // Slots count from 1: the default -1, or slot 3 with two spectra loaded, leaves the list
    // empty.
    if (in.SLOT < 1 || in.SLOT > in.NUM_SPECTRA) return false;
    const bool not_primary = in.SLOT != in.PRIMARY_SPEC;
    states = {
        {IDM_SPECTRUM_NAME, false},
        {IDM_ADJUST_SCALE, !in.SCALE_DLG_OPEN},
        {IDM_MAKE_INVISIBLE, not_primary},
        {IDM_MAKE_PRIMARY, not_primary},
        {IDM_DELETE_SPECTRUM, true},
        {IDM_EDIT_DATA_FILE, true},
        {IDM_ADJUST_DATA_TYPE, true},
    };
    return true;
}

std::string SPECTRUM_MENU_NAME_LABEL(std::string_view name) {
    // The cut includes the six characters of "Name: ", so up to 250 characters of the name remain.
    return ("Name: " + TRIM_RIGHT(name)).substr(0, 256);
}
