/*
 * Works out which commands are enabled or greyed, as plain lists, without touching any window.
 * CURRENT_COMMAND_STATE_INPUTS copies the globals into one struct, and the two rule functions read
 * nothing else, so equal inputs give equal lists in the same order. UPDATE_TOOLBAR relies on that
 * when it compares a new list with the last one shown.
 */
#include "shell/MainWindowToolBar.h"

#include "resources/resource.h"
#include "shell/Veldrimaxglobals.h"

namespace {
void SET(std::vector<COMMAND_STATE>& out, std::initializer_list<int> commands, bool enabled) {
    for (int c : commands) out.push_back({c, enabled});
}
}  // namespace

// Touching edges count as a full view: 100..200 over data 100..200 gives false, 120..200 gives
// true.
bool VIEW_SHOWS_PART(float xmin, float xmax, float data_xmin, float data_xmax) {
    return xmin > data_xmin || xmax < data_xmax;
}

std::vector<COMMAND_STATE> TOOLBAR_STATES(const COMMAND_STATE_INPUTS& in) {
    std::vector<COMMAND_STATE> out;
    const bool open = in.PANEL_OPEN == PANEL_OPEN_VALUE, closed = in.PANEL_OPEN == 0;
    if (in.NUM_SPECTRA > 0) {
        SET(out, {IDM_OPEN_ANOTHER, IDM_SAVE, IDM_PRINT, IDM_AUTO_BACKGROUND, IDM_REVERSE_X, IDM_AUTO_CRE}, true);
        SET(out, {IDM_SCROLL_LEFT, IDM_SCROLL_RIGHT}, in.VIEW_SHOWS_PART);
        // closed doubles as the enabled flag: 0 enables these four, PANEL_OPEN_VALUE greys them.
        if (closed || open)
            SET(out, {IDM_MODE_XRAY, IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_RAMAN_LIBRARY}, closed);
    } else {
        SET(out, {IDM_OPEN_ANOTHER, IDM_SAVE, IDM_PRINT, IDM_AUTO_BACKGROUND, IDM_REVERSE_X, IDM_AUTO_CRE,
                  IDM_MODE_XRAY, IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM},
            false);
        // Unlike the branch above, this names the library for every panel value, so 5 enables it
        // here.
        SET(out, {IDM_MODE_RAMAN_LIBRARY}, !open);
    }
    return out;
}

std::vector<COMMAND_STATE> MENU_BAR_STATES(const COMMAND_STATE_INPUTS& in, bool& open_another_shown) {
    std::vector<COMMAND_STATE> out;
    open_another_shown = in.NUM_SPECTRA > 0;
    if (in.NUM_SPECTRA > 0) {
        SET(out, {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_PRINT_SETUP}, true);
        SET(out, {IDM_UNDO}, in.UNDO_POSSIBLE);
        SET(out, {IDM_REDO}, in.REDO_POSSIBLE);
        if (in.PANEL_OPEN == 0 || in.PANEL_OPEN == PANEL_OPEN_VALUE)
            SET(out, {IDM_MODE_RAMAN_SEARCH, IDM_MODE_XRAY, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_FILE_MANAGER},
                in.PANEL_OPEN == 0);
    } else {
        SET(out, {IDM_PRINT_SETUP}, true);
        SET(out, {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_UNDO, IDM_REDO, IDM_MODE_RAMAN_SEARCH, IDM_MODE_XRAY,
                  IDM_MODE_EDIT_SPECTRUM, IDM_MODE_FILE_MANAGER},
            false);
    }
    return out;
}

// The undo and redo flags stay false; set them before passing the result to MENU_BAR_STATES, or
// both items come out greyed.
COMMAND_STATE_INPUTS CURRENT_COMMAND_STATE_INPUTS() {
    COMMAND_STATE_INPUTS in;
    in.NUM_SPECTRA = NUM_SPECTRA;
    in.PANEL_OPEN = MODE_FLAGS.PANEL_OPEN;
    in.VIEW_SHOWS_PART = VIEW_SHOWS_PART(MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX, MAIN_VIEW_STATE.DATA_XMIN,
                                         MAIN_VIEW_STATE.DATA_XMAX);
    return in;
}
