#include "shell/MainWindowArrangementWin.h"

#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnArrays.h"
#include "shell/MainDialogWin.h"

namespace {
PLOT_LAYOUT LAYOUT;   // the rectangles behind the five region handles

bool CLIENT_SIZE(HWND window, int& w, int& h) {
    RECT r{};
    if (!window || !GetClientRect(window, &r)) return false;
    w = r.right - r.left;
    h = r.bottom - r.top;
    return true;
}

void MAKE_FRAMES(bool docked, int panel_client_width) {
    int W = 0, H = 0;
    CLIENT_SIZE(WINDOW_HANDLES.HWND_MAIN, W, H);
    PLOT_FRAMES(W, H, docked, panel_client_width, LAYOUT.MAIN_FRAME, LAYOUT.SEC_FRAME);
    SETUPPLOTTINGRGNS();
}
}  // namespace

const PLOT_LAYOUT& CURRENT_PLOT_LAYOUT() { return LAYOUT; }

void SETUPPLOTTINGRGNS() {
    LAYOUT = INNER_PLOT_REGIONS(LAYOUT.MAIN_FRAME, LAYOUT.SEC_FRAME);
    // The plot view makes the five platform regions (releasing the old ones) and keeps
    // the boxes of MAIN_RGN and SEC_RGN for the core.
    SETUPPLOTTINGRGNS(LAYOUT.MAIN_FRAME, LAYOUT.SEC_FRAME);
}

void STANDARD_PLOTTING_WINDOW() { MAKE_FRAMES(false, 0); }

void WINDOW_SETUP_FOR_SPECEDITDLG(bool& ok) {
    int pw = 0, ph = 0, mw = 0, mh = 0;
    ok = CLIENT_SIZE(WINDOW_HANDLES.HPANEL, pw, ph) && CLIENT_SIZE(WINDOW_HANDLES.HWND_MAIN, mw, mh);
    if (ok) MAKE_FRAMES(true, pw);
}

void HANDLE_SPECEDIT_WINDOWS() {
    bool ok = false;
    WINDOW_SETUP_FOR_SPECEDITDLG(ok);
    if (ok) DOCK_SPECEDIT_DLG();
    else STANDARD_PLOTTING_WINDOW();
}

void ORGANIZE_WINDOWS() {
    const int open = MODE_FLAGS.PANEL_OPEN;
    if (open == 0) STANDARD_PLOTTING_WINDOW();
    else if (open == PANEL_OPEN_VALUE) {
        if (PREFERENCES.PANEL_DOCKED) HANDLE_SPECEDIT_WINDOWS();
        else STANDARD_PLOTTING_WINDOW();
    } else {
        return;
    }
    ADJUST_SPECRGNS();
    if (WINDOW_HANDLES.HWND_MAIN) InvalidateRect(WINDOW_HANDLES.HWND_MAIN, nullptr, TRUE);
}

void DOCK_SPECEDIT_DLG() {
    HWND main = WINDOW_HANDLES.HWND_MAIN, panel = WINDOW_HANDLES.HPANEL;
    if (MODE_FLAGS.PANEL_OPEN != PANEL_OPEN_VALUE || !IsWindow(panel) || !main) return;
    RECT client{}, m{}, p{};
    POINT origin{0, 0};
    if (!GetClientRect(main, &client) || !GetWindowRect(main, &m) || !GetWindowRect(panel, &p) ||
        !ClientToScreen(main, &origin))
        return;
    const PIXEL_POINT at = DOCKED_PANEL_PLACE(PIXEL_BOX{m.left, m.top, m.right, m.bottom}, origin.y,
                                              client.bottom - client.top, p.right - p.left);
    // Its height ends above the status bar, at the client area's bottom: a panel reaching
    // below it covered the status bar's readings. The bar's height, not its place: on a
    // size message the bar is moved only after this.
    int bottom = origin.y + (client.bottom - client.top);
    RECT bar{};
    if (HSTATUS_BAR && IsWindowVisible(HSTATUS_BAR) && GetWindowRect(HSTATUS_BAR, &bar)) bottom -= bar.bottom - bar.top;
    FIT_DOCKED_PANEL(at.Y, bottom);
    if (at.X == p.left && at.Y == p.top) return;   // already there: no move, no new move message
    POINT place{at.X, at.Y};
    if (GetWindowLongA(panel, GWL_STYLE) & WS_CHILD) ScreenToClient(main, &place);   // a child of the main window
    SetWindowPos(panel, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
