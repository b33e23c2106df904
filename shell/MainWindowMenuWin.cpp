/*
 * Brings the menu bar and the two popup menus into line with the program state. Each path has the
 * same order: copy the shared globals into an input record, let the portable rules answer with a
 * list, put Open Another in place or take it out, then apply the list by command. The popups are
 * loaded from the resources for each click and destroyed afterwards, so changes to them do not
 * carry over, while the menu bar is altered in place and has to stand repeated passes.
 */
#include "shell/MainWindowMenuWin.h"

#include <string>
#include <vector>

#include "edit/SpecUNDOWin.h"
#include "resources/resource.h"
#include "shell/MainWindowMenu.h"
#include "shell/MainWindowToolBar.h"

namespace {
// Sets each named command enabled or greyed; a command the menu lacks is passed over.
void APPLY(HMENU menu, const std::vector<COMMAND_STATE>& states) {
    for (const COMMAND_STATE& s : states)
        EnableMenuItem(menu, static_cast<UINT>(s.COMMAND), MF_BYCOMMAND | (s.ENABLED ? MF_ENABLED : MF_GRAYED));
}

// Whether undo and redo are possible for the primary spectrum, from the undo store.
void UNDO_STATE(bool& undo, bool& redo) { CREATE_APPEND_UNDO_FILE(UNDO_ASK, 0, undo, redo); }

// Shows a popup menu at a client point of the main window; the choice goes to it.
void TRACK(HMENU popup, const PIXEL_POINT& point) {
    POINT p{point.X, point.Y};
    // TrackPopupMenu takes screen coordinates.
    ClientToScreen(WINDOW_HANDLES.HWND_MAIN, &p);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, p.x, p.y, 0, WINDOW_HANDLES.HWND_MAIN,
                   nullptr);
}

void PLOT_MENU(const PIXEL_POINT& point) {
    HMENU loaded = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDR_PLOT_MENU));
    if (!loaded) return;
    HMENU popup = GetSubMenu(loaded, 0);
    PLOT_MENU_INPUTS in;
    in.NUM_SPECTRA = NUM_SPECTRA;
    in.CROSSHAIR_ON = MAIN_VIEW_STATE.CROSSHAIR_ON;
    in.ZOOMED_OUT = MAIN_VIEW_STATE.ZOOMED_OUT;
    UNDO_STATE(in.UNDO_POSSIBLE, in.REDO_POSSIBLE);   // asked whatever the number of spectra
    bool another = false;
    const std::vector<COMMAND_STATE> states = PLOT_MENU_STATES(in, another);
    ADJUST_ADD_FILE(another ? 1 : 2, popup);
    APPLY(popup, states);
    TRACK(popup, point);
    // Destroying the loaded menu also destroys its submenu, the popup.
    DestroyMenu(loaded);
}

void SPECTRUM_MENU(const PIXEL_POINT& point) {
    SPECTRUM_MENU_INPUTS in;
    in.SLOT = MAIN_VIEW_STATE.SPEC_UNDER_MOUSE;
    in.NUM_SPECTRA = NUM_SPECTRA;
    in.PRIMARY_SPEC = PRIMARY_SPEC;
    in.SCALE_DLG_OPEN = MODE_FLAGS.SCALE_DLG_OPEN;
    std::vector<COMMAND_STATE> states;
    // The first test bounds the slot by the spectrum count, the second bounds the index used to
    // read NAME below.
    if (!SPECTRUM_MENU_STATES(in, states) || SLOT(in.SLOT) >= SPECDATA.NAME.size()) return;
    HMENU loaded = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDR_SPECTRUM_MENU));
    if (!loaded) return;
    HMENU popup = GetSubMenu(loaded, 0);
    const std::string label = SPECTRUM_MENU_NAME_LABEL(SPECDATA.NAME[SLOT(in.SLOT)]);
    // Replacing the item leaves it enabled, so this has to come before APPLY, which greys the
    // label again.
    ModifyMenuA(popup, IDM_SPECTRUM_NAME, MF_BYCOMMAND | MF_STRING, IDM_SPECTRUM_NAME, label.c_str());
    APPLY(popup, states);
    TRACK(popup, point);
    DestroyMenu(loaded);
}

// The menu (or one of its submenus) that holds the command, and the item's position.
bool FIND_ITEM(HMENU menu, int command, HMENU& holder, int& position) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        // An item that opens a submenu reports an ID of -1 and so does not match here; its
        // contents are searched just below.
        if (GetMenuItemID(menu, i) == static_cast<UINT>(command)) {
            holder = menu;
            position = i;
            return true;
        }
        if (HMENU sub = GetSubMenu(menu, i); sub && FIND_ITEM(sub, command, holder, position)) return true;
    }
    return false;
}

void INSERT_BEFORE(HMENU menu, int before_command, int command, const char* text) {
    HMENU holder = nullptr;
    int position = 0;
    if (FIND_ITEM(menu, before_command, holder, position))
        InsertMenuA(holder, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | MF_ENABLED,
                    static_cast<UINT_PTR>(command), text);
}
}  // namespace

void SETUP_ANDADJUST_MENUS() {
    HMENU menu = GetMenu(WINDOW_HANDLES.HWND_MAIN);
    if (!menu) return;
    COMMAND_STATE_INPUTS in = CURRENT_COMMAND_STATE_INPUTS();
    if (in.NUM_SPECTRA > 0) UNDO_STATE(in.UNDO_POSSIBLE, in.REDO_POSSIBLE);   // asked only with spectra
    bool another = false;
    const std::vector<COMMAND_STATE> states = MENU_BAR_STATES(in, another);
    ADJUST_ADD_FILE(another ? 1 : 2, menu);
    APPLY(menu, states);
}

void ADJUST_ADD_FILE(int mode, HMENU menu) {
    if (mode == 1) {
        HMENU holder = nullptr;
        int position = 0;
        // Leaves before anything is removed, so a menu without Open stays as it was.
        if (!FIND_ITEM(menu, IDM_OPEN, holder, position)) return;
        // Any earlier copy goes first, so repeated passes cannot add a second one. From Open,
        // separator the steps give: Another, Open, separator; then Another, separator; then Open,
        // Another, separator. Since InsertMenu only inserts before an item, Open is taken out and
        // put back ahead of Another.
        RemoveMenu(menu, IDM_OPEN_ANOTHER, MF_BYCOMMAND);
        INSERT_BEFORE(menu, IDM_OPEN, IDM_OPEN_ANOTHER, "Open &Another...\tCtrl+Shift+O");
        RemoveMenu(menu, IDM_OPEN, MF_BYCOMMAND);
        INSERT_BEFORE(menu, IDM_OPEN_ANOTHER, IDM_OPEN, "&Open...\tCtrl+O");
    } else if (mode == 2) {
        RemoveMenu(menu, IDM_OPEN_ANOTHER, MF_BYCOMMAND);
    }
}

void HANDLE_POPUP_MENU(int mode, const PIXEL_POINT& point) {
    if (mode == 1) PLOT_MENU(point);
    else if (mode == 2) SPECTRUM_MENU(point);
}
