#include "shell/MainDialogWin.h"

#include <commctrl.h>

#include <array>
#include <cstdlib>

#include "edit/SpecEditDialogWin.h"
#include "raman-search/CreateLibraryFileWin.h"
#include "raman-search/SearchMatchDialogWin.h"
#include "resources/resource.h"
#include "shell/GuardedProcWin.h"
#include "shell/MainWindowArrangementWin.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDialogBoxWin.h"

namespace {
constexpr const char* TAB_TEXTS[] = {"File Manager", "SpecEdit", "Raman Library", "X-Ray"};
// Under Wine's virtual desktop the focus coming to the main window raises the main
// window's X window above the panel, and the system's stacking order follows once that
// window's exposure is read, with no message to either window. From each such focus
// change the panel looks for it this often, for this long.
constexpr UINT_PTR KEEP_OVER_TIMER = 1;
constexpr UINT KEEP_OVER_MS = 10;
constexpr DWORD KEEP_OVER_FOR_MS = 2000;
DWORD KEEP_OVER_START = 0;

// The pages by tab index.
std::array<HWND, 4> PAGES() {
    return {WINDOW_HANDLES.HFILEMANAGER_PAGE, WINDOW_HANDLES.HSPECEDIT_PAGE, WINDOW_HANDLES.HSEARCH_PAGE,
            WINDOW_HANDLES.HXRAY_PAGE};
}

// File Manager, X-Ray, Raman Library, SpecEdit: the order of creation and placement.
void PLACE_PAGES() {
    HWND tab = WINDOW_HANDLES.HPANEL_TAB;
    for (HWND page : {WINDOW_HANDLES.HFILEMANAGER_PAGE, WINDOW_HANDLES.HXRAY_PAGE, WINDOW_HANDLES.HSEARCH_PAGE,
                      WINDOW_HANDLES.HSPECEDIT_PAGE})
        if (IsWindow(page)) CENTERTABS(page, tab);
}

// Shows the page of a tab index and hides the other three.
void SHOW_PAGE(int index) {
    if (index < 0 || index > 3) return;
    const auto pages = PAGES();
    for (int i = 0; i < 4; ++i)
        if (i != index && IsWindow(pages[i])) ShowWindow(pages[i], SW_HIDE);
    if (IsWindow(pages[index])) ShowWindow(pages[index], SW_SHOW);
}

HWND MAKE_PAGE(int resource, DLGPROC procedure) {
    return MAKE_TAB_PAGE(WINDOW_HANDLES.HPANEL, resource, procedure);
}

// Shows a Raman Library start page after the library work its mode asks for.
void OPEN_LIBRARY_PAGE(int library_mode) {
    SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
    CREATE_SEARCH_LIB(library_mode);
    SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
    SHOW_PAGE(2);
    TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 2);
}

void ON_INIT(HWND panel) {
    WINDOW_HANDLES.HPANEL = panel;
    WINDOW_HANDLES.HPANEL_TAB = GetDlgItem(panel, IDC_PANEL_TAB);
    SET_UP_MAINDLG_TAB_CONTROL(WINDOW_HANDLES.HPANEL_TAB);
    ENABLE_MAINDLG_TAB();
    WINDOW_HANDLES.HFILEMANAGER_PAGE = MAKE_PAGE(IDD_FILE_MANAGER_PAGE, GUARDED_DLGPROC<filemanager_dialog_proc>);
    WINDOW_HANDLES.HXRAY_PAGE = MAKE_PAGE(IDD_XRAY_PAGE, GUARDED_DLGPROC<xray_dialog_proc>);
    WINDOW_HANDLES.HSEARCH_PAGE = MAKE_PAGE(IDD_SEARCH_PAGE, GUARDED_DLGPROC<search_match_dlg_proc>);
    WINDOW_HANDLES.HSPECEDIT_PAGE = MAKE_PAGE(IDD_SPECEDIT_PAGE, GUARDED_DLGPROC<specedit_dlg_proc>);
    switch (MODE_FLAGS.PANEL_MODE) {   // selecting a tab from here sends no change notice
    case PANEL_MODE_FILE_MANAGER: SHOW_PAGE(0); TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 0); break;
    case PANEL_MODE_SPECEDIT: SHOW_PAGE(1); TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 1); break;
    case PANEL_MODE_RAMAN_SEARCH: OPEN_LIBRARY_PAGE(3); break;
    case PANEL_MODE_RAMAN_LIST: OPEN_LIBRARY_PAGE(7); break;
    case PANEL_MODE_XRAY: SHOW_PAGE(3); TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 3); break;
    default: break;
    }
    if (IsWindow(WINDOW_HANDLES.HSPECEDIT_PAGE)) CENTERTABS(WINDOW_HANDLES.HSPECEDIT_PAGE, WINDOW_HANDLES.HPANEL_TAB);
}

void ON_NC_DOUBLE_CLICK(HWND panel) {
    PREFERENCES.PANEL_DOCKED = !PREFERENCES.PANEL_DOCKED;
    CENTERWINDOW(panel, WINDOW_HANDLES.HWND_MAIN);   // the move docks it again when docked
    ORGANIZE_WINDOWS();
}

// The last press in the panel's frame or caption, to tell a double click: under Wine the
// first press starts moving the panel (by the window manager, when there is one), and
// the second then comes as a plain press rather than as a double click.
struct NC_PRESS {
    DWORD time = 0;
    POINT at{};
    bool seen = false;
} LAST_NC_PRESS;

// True when this press completes a double click, which it then handles.
bool ON_NC_PRESS(HWND panel, WPARAM hit) {
    if (hit == HTCLOSE) return false;
    const DWORD now = static_cast<DWORD>(GetMessageTime());
    const DWORD pos = GetMessagePos();
    const POINT at{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    const NC_PRESS last = LAST_NC_PRESS;
    LAST_NC_PRESS = {now, at, true};
    if (!last.seen || now - last.time > GetDoubleClickTime() ||
        std::abs(at.x - last.at.x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2 ||
        std::abs(at.y - last.at.y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2)
        return false;
    LAST_NC_PRESS.seen = false;
    ON_NC_DOUBLE_CLICK(panel);
    return true;
}

// A press on a docked panel's caption starts no move: the panel would snap back at once,
// and a move handed to the window manager would swallow the second press of a double click.
bool NO_MOVE_WHEN_DOCKED(WPARAM hit) { return PREFERENCES.PANEL_DOCKED && hit == HTCAPTION; }

void ON_FINISH(HWND panel) {
    if (MessageBoxA(panel, TXT_FINISH_ASK, TTL_FINISH_ASK, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    DestroyWindow(panel);
}

void ON_DESTROY() {
    // The pages are children, which the system would destroy only after this: the X-Ray
    // page frees its stores first, as the pages always went before the panel.
    const auto& w = WINDOW_HANDLES;
    for (HWND page : {w.HXRAY_PAGE, w.HFILEMANAGER_PAGE, w.HSEARCH_PAGE, w.HSPECEDIT_PAGE})
        if (IsWindow(page) && GetParent(page) == w.HPANEL) DestroyWindow(page);
    MODE_FLAGS.PANEL_OPEN = 0;
    PREPARE_TOOLBAR(TOOLBAR_REFRESH);
    ORGANIZE_WINDOWS();
    MANAGE_PEAK_INFO(PEAKS_FREE);   // the X-ray peaks live only as long as the panel
}
}  // namespace

INT_PTR CALLBACK main_dialog_proc(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        ON_INIT(panel);
        return TRUE;
    case WM_TIMER:
        if (wparam != KEEP_OVER_TIMER) return TRUE;
        KEEP_PANEL_OVER_MAIN();
        if (GetTickCount() - KEEP_OVER_START > KEEP_OVER_FOR_MS) KillTimer(panel, KEEP_OVER_TIMER);
        return TRUE;
    case WM_SHOWWINDOW:
        ORGANIZE_WINDOWS();
        PLACE_PAGES();
        return FALSE;
    case WM_MOVE:
        PLACE_PAGES();
        if (PREFERENCES.PANEL_DOCKED) DOCK_SPECEDIT_DLG();
        return TRUE;
    case WM_NCLBUTTONDBLCLK:
        LAST_NC_PRESS.seen = false;
        ON_NC_DOUBLE_CLICK(panel);
        return FALSE;
    case WM_NCLBUTTONDOWN: return ON_NC_PRESS(panel, wparam) || NO_MOVE_WHEN_DOCKED(wparam) ? TRUE : FALSE;
    case WM_COMMAND:
        if (wparam == IDOK || wparam == IDCANCEL) ON_FINISH(panel);
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->hwndFrom == WINDOW_HANDLES.HPANEL_TAB && header->code == TCN_SELCHANGE)
            SHOW_PAGE(TabCtrl_GetCurSel(WINDOW_HANDLES.HPANEL_TAB));
        return TRUE;
    }
    case WM_DESTROY:
        KillTimer(panel, KEEP_OVER_TIMER);
        ON_DESTROY();
        return FALSE;
    default: return FALSE;
    }
}

void SET_UP_MAINDLG_TAB_CONTROL(HWND tab) {
    for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(TAB_TEXTS[i]);
        SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void ENABLE_MAINDLG_TAB() {
    // The handle outlives the panel: use it only while the panel exists.
    if (MODE_FLAGS.PANEL_OPEN != PANEL_OPEN_VALUE || !IsWindow(WINDOW_HANDLES.HPANEL_TAB)) return;
    EnableWindow(WINDOW_HANDLES.HPANEL_TAB, NUM_SPECTRA > 0);
}

void SHOW_PAGE_OVER_PANEL() {
    for (HWND page : PAGES())
        if (IsWindow(page) && (GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE))
            SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void KEEP_PANEL_OVER_MAIN() {
    HWND main = WINDOW_HANDLES.HWND_MAIN, panel = WINDOW_HANDLES.HPANEL;
    if (MODE_FLAGS.PANEL_OPEN != PANEL_OPEN_VALUE || !IsWindow(panel) || !IsWindowVisible(panel) || !main) return;
    HWND below = main;
    while ((below = GetWindow(below, GW_HWNDNEXT)) != nullptr && below != panel) {}
    if (!below) return;   // the panel is above the main window, as it should be
    // Right above the main window: still below every window that lies over both.
    HWND above = GetWindow(main, GW_HWNDPREV);
    SetWindowPos(panel, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void WATCH_PANEL_ORDER() {
    HWND panel = WINDOW_HANDLES.HPANEL;
    if (MODE_FLAGS.PANEL_OPEN != PANEL_OPEN_VALUE || !IsWindow(panel)) return;
    KEEP_OVER_START = GetTickCount();
    SetTimer(panel, KEEP_OVER_TIMER, KEEP_OVER_MS, nullptr);
}

void RAISE_MAIN_WITH_PANEL() {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    if (!main) return;
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    KEEP_PANEL_OVER_MAIN();
}

void CENTERTABS(HWND page, HWND tab) {
    RECT p{}, t{};
    if (!GetWindowRect(page, &p) || !GetWindowRect(tab, &t)) return;
    const int wp = p.right - p.left, hp = p.bottom - p.top;
    const int wt = t.right - t.left, ht = t.bottom - t.top;
    POINT at{t.left + (wt - wp) / 2, t.top + (ht - hp) / 2 + 10};
    // a child page is placed in its parent's client coordinates
    if (GetWindowLongA(page, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, GetParent(page), &at, 1);
    SetWindowPos(page, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND MAKE_TAB_PAGE(HWND holder, int resource, DLGPROC procedure) {
    HWND page = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(resource), holder, procedure, 0);
    // Above the tab control among its siblings, so that it is drawn and hit over the tab
    // area; the tab control clips its siblings, so its own painting leaves the page whole.
    if (page) SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return page;
}
