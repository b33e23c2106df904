#include "shell/MainDialogWin.h"

#include <commctrl.h>

#include <array>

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
    return CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(resource), WINDOW_HANDLES.HPANEL_TAB,
                              procedure, 0);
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

void ON_FINISH(HWND panel) {
    if (MessageBoxA(panel, TXT_FINISH_ASK, TTL_FINISH_ASK, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    DestroyWindow(panel);
}

void ON_DESTROY() {
    MODE_FLAGS.PANEL_OPEN = 0;
    PREPARE_TOOLBAR(TOOLBAR_REFRESH);
    ORGANIZE_WINDOWS();
    MANAGE_PEAK_INFO(PEAKS_FREE);   // the X-ray peaks live only as long as the panel
}
}  // namespace

INT_PTR CALLBACK main_dialog_proc(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: ON_INIT(panel); return TRUE;
    case WM_SHOWWINDOW:
        ORGANIZE_WINDOWS();
        PLACE_PAGES();
        return FALSE;
    case WM_MOVE:
        PLACE_PAGES();
        if (PREFERENCES.PANEL_DOCKED) DOCK_SPECEDIT_DLG();
        return TRUE;
    case WM_NCLBUTTONDBLCLK: ON_NC_DOUBLE_CLICK(panel); return FALSE;
    case WM_COMMAND:
        if (wparam == IDOK || wparam == IDCANCEL) ON_FINISH(panel);
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->hwndFrom == WINDOW_HANDLES.HPANEL_TAB && header->code == TCN_SELCHANGE)
            SHOW_PAGE(TabCtrl_GetCurSel(WINDOW_HANDLES.HPANEL_TAB));
        return TRUE;
    }
    case WM_DESTROY: ON_DESTROY(); return FALSE;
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
            SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CENTERTABS(HWND page, HWND tab) {
    RECT p{}, t{};
    if (!GetWindowRect(page, &p) || !GetWindowRect(tab, &t)) return;
    const int wp = p.right - p.left, hp = p.bottom - p.top;
    const int wt = t.right - t.left, ht = t.bottom - t.top;
    const int x = t.left + (wt - wp) / 2, y = t.top + (ht - hp) / 2 + 10;
    SetWindowPos(page, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
