#include "shell/MainWindowMenuWin.h"

#include <string>

#include "edit/SpecUNDOWin.h"
#include "resources/resource.h"
#include "shell/TextFiles.h"

namespace {
void ENABLE(HMENU menu, int command, bool enabled) {
    EnableMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Whether undo and redo are possible for the primary spectrum, from the undo store.
void UNDO_STATE(bool& undo, bool& redo) { CREATE_APPEND_UNDO_FILE(UNDO_ASK, 0, undo, redo); }

// Shows a popup menu at a client point of the main window; the choice goes to it.
void TRACK(HMENU popup, const PIXEL_POINT& point) {
    POINT p{point.X, point.Y};
    ClientToScreen(WINDOW_HANDLES.HWND_MAIN, &p);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, p.x, p.y, 0, WINDOW_HANDLES.HWND_MAIN,
                   nullptr);
}

void PLOT_MENU(const PIXEL_POINT& point) {
    HMENU loaded = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDR_PLOT_MENU));
    if (!loaded) return;
    HMENU popup = GetSubMenu(loaded, 0);
    ADJUST_ADD_FILE(NUM_SPECTRA > 0 ? 1 : 2, popup);
    const bool cross = MAIN_VIEW_STATE.CROSSHAIR_ON;
    ENABLE(popup, IDM_TRIM_LEFT, cross);
    ENABLE(popup, IDM_TRIM_RIGHT, cross);
    bool undo = false, redo = false;
    UNDO_STATE(undo, redo);
    ENABLE(popup, IDM_UNDO, undo);
    ENABLE(popup, IDM_REDO, redo);
    ENABLE(popup, IDM_AUTO_BACKGROUND, NUM_SPECTRA > 0);
    ENABLE(popup, IDM_AUTO_CRE, NUM_SPECTRA > 0);
    if (NUM_SPECTRA > 0) ENABLE(popup, IDM_ZOOM_FULL, !MAIN_VIEW_STATE.ZOOMED_OUT);
    TRACK(popup, point);
    DestroyMenu(loaded);
}

void SPECTRUM_MENU(const PIXEL_POINT& point) {
    const int slot = MAIN_VIEW_STATE.SPEC_UNDER_MOUSE;
    if (slot < 1 || slot > NUM_SPECTRA) return;
    HMENU loaded = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDR_SPECTRUM_MENU));
    if (!loaded) return;
    HMENU popup = GetSubMenu(loaded, 0);
    const std::string name = SLOT(slot) < SPECDATA.NAME.size() ? TRIM_RIGHT(SPECDATA.NAME[SLOT(slot)]) : "";
    const std::string label = ("Name: " + name).substr(0, 256);
    ModifyMenuA(popup, IDM_SPECTRUM_NAME, MF_BYCOMMAND | MF_STRING | MF_GRAYED, IDM_SPECTRUM_NAME, label.c_str());
    ENABLE(popup, IDM_ADJUST_SCALE, !MODE_FLAGS.SCALE_DLG_OPEN);
    const bool not_primary = slot != PRIMARY_SPEC;
    ENABLE(popup, IDM_MAKE_INVISIBLE, not_primary);
    ENABLE(popup, IDM_MAKE_PRIMARY, not_primary);
    for (int c : {IDM_DELETE_SPECTRUM, IDM_EDIT_DATA_FILE, IDM_ADJUST_DATA_TYPE}) ENABLE(popup, c, true);
    TRACK(popup, point);
    DestroyMenu(loaded);
}

// The menu (or one of its submenus) that holds the command, and the item's position.
bool FIND_ITEM(HMENU menu, int command, HMENU& holder, int& position) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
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
    if (NUM_SPECTRA > 0) {
        ADJUST_ADD_FILE(1, menu);
        for (int c : {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_PRINT_SETUP}) ENABLE(menu, c, true);
        bool undo = false, redo = false;
        UNDO_STATE(undo, redo);
        ENABLE(menu, IDM_UNDO, undo);
        ENABLE(menu, IDM_REDO, redo);
        const bool panel_closed = MODE_FLAGS.PANEL_OPEN == 0;
        const bool panel_open = MODE_FLAGS.PANEL_OPEN == PANEL_OPEN_VALUE;
        for (int c : {IDM_MODE_RAMAN_SEARCH, IDM_MODE_XRAY, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_FILE_MANAGER})
            if (panel_closed || panel_open) ENABLE(menu, c, panel_closed);
    } else {
        ENABLE(menu, IDM_PRINT_SETUP, true);
        ADJUST_ADD_FILE(2, menu);
        for (int c : {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_UNDO, IDM_REDO, IDM_MODE_RAMAN_SEARCH, IDM_MODE_XRAY,
                      IDM_MODE_EDIT_SPECTRUM, IDM_MODE_FILE_MANAGER})
            ENABLE(menu, c, false);
    }
}

void ADJUST_ADD_FILE(int mode, HMENU menu) {
    if (mode == 1) {
        HMENU holder = nullptr;
        int position = 0;
        if (!FIND_ITEM(menu, IDM_OPEN, holder, position)) return;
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
