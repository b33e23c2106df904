#include "shell/MainDialogWin.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "edit/SpecEditDialogWin.h"
#include "raman-search/CreateLibraryFileWin.h"
#include "raman-search/SearchMatchDialogWin.h"
#include "resources/resource.h"
#include "shell/MainWindowArrangementWin.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDialogBoxWin.h"

namespace {
constexpr const char* TAB_TEXTS[] = {"File Manager", "SpecEdit", "Raman Library", "X-Ray"};

// The panel as its template makes it: its outer height, and its tab control and
// "Finished" button in its client area. A docked panel lower than that gives up the
// difference from the tab control's height, the button keeping its distance to the bottom.
struct PANEL_GEOMETRY {
    int HEIGHT = 0;
    RECT TAB{}, FINISHED{};
} NATURAL;

RECT CHILD_RECT(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A page as its template lays it out. A page with a list at its top gives up height from
// that list, the controls below it moving up; a page without one only loses the empty
// room below its controls.
struct PAGE_GEOMETRY {
    HWND PAGE = nullptr;
    SIZE EXTENT{};
    HWND LIST = nullptr;
    RECT LIST_RECT{};
    int CONTENT_BOTTOM = 0;
    std::vector<std::pair<HWND, RECT>> BELOW;
};
std::array<PAGE_GEOMETRY, 4> NATURAL_PAGES;
constexpr int LEAST_LIST_HEIGHT = 60;   // a list keeps its header and a few rows

bool IS_LIST(HWND w) {
    char name[32] = "";
    GetClassNameA(w, name, sizeof name);
    return lstrcmpiA(name, "SysListView32") == 0;
}

PAGE_GEOMETRY RECORD_PAGE(HWND page) {
    PAGE_GEOMETRY g;
    RECT r{};
    if (!IsWindow(page) || !GetWindowRect(page, &r)) return g;
    g.PAGE = page;
    g.EXTENT = {r.right - r.left, r.bottom - r.top};
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const RECT cr = CHILD_RECT(c);
        g.CONTENT_BOTTOM = std::max(g.CONTENT_BOTTOM, static_cast<int>(cr.bottom));
        if (IS_LIST(c) && (!g.LIST || cr.top < g.LIST_RECT.top)) {
            g.LIST = c;
            g.LIST_RECT = cr;
        }
    }
    if (g.LIST)
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (const RECT cr = CHILD_RECT(c); c != g.LIST && cr.top >= g.LIST_RECT.bottom) g.BELOW.emplace_back(c, cr);
    return g;
}

void FIT_PAGE(const PAGE_GEOMETRY& g, int less) {
    if (!IsWindow(g.PAGE)) return;
    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
    if (g.LIST) {
        const RECT& l = g.LIST_RECT;
        less = std::clamp(less, 0, std::max(0, static_cast<int>(l.bottom - l.top) - LEAST_LIST_HEIGHT));
        SetWindowPos(g.LIST, nullptr, 0, 0, l.right - l.left, l.bottom - l.top - less, keep | SWP_NOMOVE);
        for (const auto& [c, r] : g.BELOW) SetWindowPos(c, nullptr, r.left, r.top - less, 0, 0, keep | SWP_NOSIZE);
    } else {
        less = std::clamp(less, 0, std::max(0, static_cast<int>(g.EXTENT.cy) - g.CONTENT_BOTTOM));
    }
    SetWindowPos(g.PAGE, nullptr, 0, 0, g.EXTENT.cx, g.EXTENT.cy - less, keep | SWP_NOMOVE);
}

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

template <DLGPROC PROC>
HWND MAKE_PAGE(int resource) {
    return MAKE_TAB_PAGE<PROC>(WINDOW_HANDLES.HPANEL, resource);
}

// Shows a Raman Library start page after the library work its mode asks for.
void OPEN_LIBRARY_PAGE(int library_mode) {
    SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
    CREATE_SEARCH_LIB(library_mode);
    SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
    SHOW_PAGE(2);
    TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 2);
}

// Docked, the panel is a child window of the main window: a child is always drawn over its
// parent, whereas Wine's virtual desktop can show the main window over a pop-up it owns
// after a click in it, with no message to either window. Floating, it is a pop-up owned by
// the main window, free to lie over the main window's edges. Its place on the screen stays.
void HOLD_PANEL(HWND panel) {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    if (!main || !IsWindow(panel)) return;
    const bool docked = PREFERENCES.PANEL_DOCKED;
    const LONG style = GetWindowLongA(panel, GWL_STYLE);
    if (((style & WS_CHILD) != 0) == docked) return;
    RECT r{};
    GetWindowRect(panel, &r);
    POINT at{r.left, r.top};
    if (docked) {
        SetWindowLongA(panel, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
        SetParent(panel, main);
        ScreenToClient(main, &at);
    } else {
        SetParent(panel, nullptr);
        SetWindowLongA(panel, GWL_STYLE, (style & ~WS_CHILD) | WS_POPUP);
        SetWindowLongPtrA(panel, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(main));   // its owner
    }
    SetWindowPos(panel, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ON_INIT(HWND panel) {
    WINDOW_HANDLES.HPANEL = panel;
    WINDOW_HANDLES.HPANEL_TAB = GetDlgItem(panel, IDC_PANEL_TAB);
    RECT outer{};
    GetWindowRect(panel, &outer);
    NATURAL = {outer.bottom - outer.top, CHILD_RECT(WINDOW_HANDLES.HPANEL_TAB), CHILD_RECT(GetDlgItem(panel, IDOK))};
    SET_UP_MAINDLG_TAB_CONTROL(WINDOW_HANDLES.HPANEL_TAB);
    ENABLE_MAINDLG_TAB();
    WINDOW_HANDLES.HFILEMANAGER_PAGE = MAKE_PAGE<filemanager_dialog_proc>(IDD_FILE_MANAGER_PAGE);
    WINDOW_HANDLES.HXRAY_PAGE = MAKE_PAGE<xray_dialog_proc>(IDD_XRAY_PAGE);
    WINDOW_HANDLES.HSEARCH_PAGE = MAKE_PAGE<search_match_dlg_proc>(IDD_SEARCH_PAGE);
    WINDOW_HANDLES.HSPECEDIT_PAGE = MAKE_PAGE<specedit_dlg_proc>(IDD_SPECEDIT_PAGE);
    const auto pages = PAGES();
    for (std::size_t i = 0; i < pages.size(); ++i) NATURAL_PAGES[i] = RECORD_PAGE(pages[i]);
    switch (MODE_FLAGS.PANEL_MODE) {   // selecting a tab from here sends no change notice
    case PANEL_MODE_FILE_MANAGER: SHOW_PAGE(0); TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 0); break;
    case PANEL_MODE_SPECEDIT: SHOW_PAGE(1); TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 1); break;
    case PANEL_MODE_RAMAN_SEARCH: OPEN_LIBRARY_PAGE(3); break;
    case PANEL_MODE_RAMAN_LIST: OPEN_LIBRARY_PAGE(7); break;
    case PANEL_MODE_XRAY: SHOW_PAGE(3); TabCtrl_SetCurSel(WINDOW_HANDLES.HPANEL_TAB, 3); break;
    default: break;
    }
    if (IsWindow(WINDOW_HANDLES.HSPECEDIT_PAGE)) CENTERTABS(WINDOW_HANDLES.HSPECEDIT_PAGE, WINDOW_HANDLES.HPANEL_TAB);
    HOLD_PANEL(panel);
}

void ON_NC_DOUBLE_CLICK(HWND panel) {
    PREFERENCES.PANEL_DOCKED = !PREFERENCES.PANEL_DOCKED;
    HOLD_PANEL(panel);
    if (!PREFERENCES.PANEL_DOCKED) FIT_PANEL_HEIGHT(0);   // floating: whole again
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
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
        // Under Wine's virtual desktop the main window can come over the panel with no
        // message to either; what follows at once is the panel's background drawn for its
        // controls' repainting. The default drawing goes on.
        KEEP_PANEL_OVER_MAIN();
        return FALSE;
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

namespace {
// The nearest visible window above this one, if any: hidden windows lie between.
HWND VISIBLE_WINDOW_ABOVE(HWND window) {
    for (HWND w = GetWindow(window, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

// Wine's virtual desktop raises a window on the screen only when it becomes the first in
// the system's order, and shows a window that takes the focus over the others without
// changing that order: the main window then shows over the panel, and the next pointer
// movement over it makes the order follow the screen, with no message to either window.
// Making the first window topmost and back is a change of the order, which raises it on
// the screen again.
void SHOW_FIRST(HWND window) {
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, keep);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
}
}  // namespace

void KEEP_PANEL_OVER_MAIN(bool restack) {
    HWND main = WINDOW_HANDLES.HWND_MAIN, panel = WINDOW_HANDLES.HPANEL;
    if (MODE_FLAGS.PANEL_OPEN != PANEL_OPEN_VALUE || !IsWindow(panel) || !IsWindowVisible(panel) || !main) return;
    if (GetWindowLongA(panel, GWL_STYLE) & WS_CHILD) return;   // docked: drawn over the main window as its child
    if (VISIBLE_WINDOW_ABOVE(main) == panel) {   // the panel is above the main window, as it should be
        if (restack && !VISIBLE_WINDOW_ABOVE(panel)) SHOW_FIRST(panel);
        return;
    }
    HWND above = GetWindow(main, GW_HWNDPREV);
    HWND below = main;
    while ((below = GetWindow(below, GW_HWNDNEXT)) != nullptr && below != panel) {}
    if (!below) return;   // above the main window, with other windows between
    // Right above the main window: still below every window that lies over both.
    SetWindowPos(panel, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RAISE_MAIN_WITH_PANEL() {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    if (!main) return;
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    KEEP_PANEL_OVER_MAIN();
}

void FIT_PANEL_HEIGHT(int height) {
    HWND panel = WINDOW_HANDLES.HPANEL;
    if (MODE_FLAGS.PANEL_OPEN != PANEL_OPEN_VALUE || !IsWindow(panel) || NATURAL.HEIGHT <= 0) return;
    if (height <= 0 || height > NATURAL.HEIGHT) height = NATURAL.HEIGHT;
    RECT outer{};
    if (!GetWindowRect(panel, &outer)) return;
    if (outer.bottom - outer.top == height) return;   // no change, no new size message
    const int less = NATURAL.HEIGHT - height;
    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
    const RECT& t = NATURAL.TAB;
    const RECT& f = NATURAL.FINISHED;
    SetWindowPos(panel, nullptr, 0, 0, outer.right - outer.left, height, keep | SWP_NOMOVE);
    SetWindowPos(WINDOW_HANDLES.HPANEL_TAB, nullptr, 0, 0, t.right - t.left, std::max(0, static_cast<int>(t.bottom - t.top) - less),
                 keep | SWP_NOMOVE);
    SetWindowPos(GetDlgItem(panel, IDOK), nullptr, f.left, f.top - less, 0, 0, keep | SWP_NOSIZE);
    for (const PAGE_GEOMETRY& g : NATURAL_PAGES) FIT_PAGE(g, less);
    PLACE_PAGES();
    // the X-Ray page's own pages follow its tab control
    const auto& w = WINDOW_HANDLES;
    for (HWND p : {w.HXRAY_REFINE_PAGE, w.HXRAY_PEAKED_PAGE, w.HXRAY_IMPORT_PAGE, w.HXRAY_PREF_PAGE})
        if (IsWindow(p) && IsWindow(w.HXRAY_TAB)) CENTERTABS(p, w.HXRAY_TAB);
    InvalidateRect(panel, nullptr, TRUE);
}

void FIT_DOCKED_PANEL(int top, int bottom) {
    // The least height keeps the caption, the tab headers and "Finished".
    const int minimum = NATURAL.HEIGHT - (NATURAL.TAB.bottom - NATURAL.TAB.top) + 2 * GetSystemMetrics(SM_CYMENU);
    FIT_PANEL_HEIGHT(DOCKED_PANEL_HEIGHT(NATURAL.HEIGHT, top, bottom, minimum));
}

void CENTERTABS(HWND page, HWND tab) {
    RECT p{}, t{};
    if (!GetWindowRect(page, &p) || !GetWindowRect(tab, &t)) return;
    const int wp = p.right - p.left, hp = p.bottom - p.top;
    const int wt = t.right - t.left, ht = t.bottom - t.top;
    POINT at{t.left + (wt - wp) / 2, t.top + (ht - hp) / 2 + 10};
    // A tab control lower than its page keeps the page below its tab headers.
    RECT shown = t;
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&shown));
    if (at.y < shown.top) at.y = shown.top;
    MapWindowPoints(nullptr, GetParent(page), &at, 1);   // the page is a child of the tab control's window
    SetWindowPos(page, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND RAISE_TAB_PAGE(HWND page) {
    // Above the tab control among its siblings, so that it is drawn and hit over the tab
    // area; the tab control clips its siblings, so its own painting leaves the page whole.
    if (page) SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return page;
}
