#include "shell/VeldrimaxWin.h"

#include <commctrl.h>
#include <shellapi.h>

#include <iterator>
#include <string>
#include <vector>

#include "edit/BaselineWithKovinWin.h"
#include "edit/CREfuncsWin.h"
#include "edit/SpecEditTrimFuncsWin.h"
#include "edit/SpecUNDOWin.h"
#include "peak-fit/DataModelingWin.h"
#include "plot/CrossHairsWin.h"
#include "plot/MainRgnViewerWin.h"
#include "plot/MouseSpecDataZoomWin.h"
#include "plot/PaintingWin.h"
#include "plot/PrintingWin.h"
#include "plot/SpecRgnArraysWin.h"
#include "plot/SpecRgnFunctsWin.h"
#include "plot/ZoomOrganizerWin.h"
#include "raman-search/CreateLibraryFileWin.h"
#include "refine-tab/XrayRefineDialogRoutines.h"
#include "resources/resource.h"
#include "shell/FilePaths.h"
#include "shell/GuardedProcWin.h"
#include "shell/MainDialogWin.h"
#include "shell/MainWindowArrangementWin.h"
#include "shell/MainWindowMenuWin.h"
#include "shell/MainWindowScrollingWin.h"
#include "shell/MainWindowStatusBarWin.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/PreferencesDialogWin.h"
#include "shell/ProgramSetupAndCleanUpWin.h"
#include "shell/SpecRecentFilesWin.h"
#include "shell/TestHooks.h"
#include "shell/Veldrimax.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/DataTypeFuncsWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "spectra/SpecDataFileExportWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "spectra/SpecDataScaleDialogWin.h"
#include "spectra/SpecDataSortingFnctsWin.h"
#include "spectra/SpecSortingWin.h"
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"

namespace {
HACCEL ACCELERATORS = nullptr;       // held by the start-up and the loop alone
HWND LOADING_WINDOW = nullptr;       // hidden after start-up, destroyed with its owner
char TOOL_TIP_TEXT[50] = "";         // the text of the last tool-tip request
WCHAR TOOL_TIP_WIDE[50] = L"";

PIXEL_POINT POINT_OF(LPARAM lparam) {   // signed: negative left of or above the client area
    return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

bool SLOT_IN_RANGE(int slot) { return slot >= 1 && slot <= NUM_SPECTRA; }

// Nothing of a former primary spectrum stays on show: its X-ray work, the peak editor's
// fields, the status bar's d-spacing.
void LEAVE_FORMER_PRIMARY_SPECTRUM() {
    START_XRAY_WORK_AFRESH();
    CLEAR_PEAK_EDITOR();
    CLEAR_SB_XRAY();
}

// Creates a modeless dialog owned by the main window, centred on it, and shows it; its
// procedure runs guarded (GUARDED_DLGPROC).
template <DLGPROC PROC>
HWND SHOW_CENTRED_DIALOG(int resource) {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    HWND dialog = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(resource), main,
                                     GUARDED_DLGPROC<PROC>, 0);
    if (dialog) {
        CENTERWINDOW(dialog, main);
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

void OPEN_MAIN_PANEL(int start_mode) {
    MODE_FLAGS.PANEL_OPEN = PANEL_OPEN_VALUE;
    MODE_FLAGS.PANEL_MODE = start_mode;
    HWND panel = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDD_MAIN_PANEL),
                                    WINDOW_HANDLES.HWND_MAIN, GUARDED_DLGPROC<main_dialog_proc>, 0);
    if (panel) {
        WINDOW_HANDLES.HPANEL = panel;
        ShowWindow(panel, SW_SHOW);
        SHOW_PAGE_OVER_PANEL();
    } else {
        MODE_FLAGS.PANEL_OPEN = 0;   // no panel was made: keep the mode commands usable
    }
    PREPARE_TOOLBAR(TOOLBAR_REFRESH);
}

int OPEN_NAMED_MODE() { return PREFERENCES.PREF_REPLACE_ON_OPEN ? 3 : 4; }

void ON_PAINT(HWND window) {
    {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        struct EndPaintAtExit {   // also when the drawing throws: the paint DC goes back
            HWND window;
            PAINTSTRUCT& ps;
            ~EndPaintAtExit() { EndPaint(window, &ps); }
        } end_paint{window, ps};
        if (MODE_FLAGS.STARTUP_FILE) {
            // Opened once, and outside the paint: the flag goes first, the opening comes as a
            // message of its own (a message box or dialog inside a paint would paint again).
            MODE_FLAGS.STARTUP_FILE = false;
            PostMessageA(window, WM_OPEN_STARTUP_FILE, 0, 0);
        }
        ORGANIZE_PAINTING();
    }
    PREPARE_TOOLBAR(TOOLBAR_REFRESH);   // what changed the picture may have changed the commands
}

void ON_DROP_FILES(HDROP drop) {
    if (FILE_DIALOG_UP()) {   // the dialog's owner takes nothing meanwhile
        DragFinish(drop);
        return;
    }
    if (TAKE_DROPPED_FILE(drop)) READ_SPECDATA_FILE(OPEN_NAMED_MODE());
}

void ON_KEY_DOWN(WPARAM key) {
    if (key == VK_LEFT || key == VK_DOWN) CROSSHAIR_MOVE(1);
    else if (key == VK_RIGHT || key == VK_UP) CROSSHAIR_MOVE(2);
}

void ON_DESTROY() {
    INI_PREF_SETUP(PREF_SAVE);
    FREE_SPECDATA_POINTERS();
    CREATE_APPEND_UNDO_FILE(UNDO_DELETE_RECORDS);
    PostQuitMessage(0);
}

LRESULT ON_NOTIFY(LPARAM lparam) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    if (header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lparam);
        lstrcpynA(TOOL_TIP_TEXT, TOOLBAR_TIP_TEXT(static_cast<int>(header->idFrom)), sizeof TOOL_TIP_TEXT);
        info->lpszText = TOOL_TIP_TEXT;
    } else if (header->code == TTN_GETDISPINFOW) {   // a tool tip that speaks UTF-16 asks this way
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lparam);
        lstrcpynW(TOOL_TIP_WIDE, WIDE_TEXT(TOOLBAR_TIP_TEXT(static_cast<int>(header->idFrom))).c_str(),
                  static_cast<int>(std::size(TOOL_TIP_WIDE)));
        info->lpszText = TOOL_TIP_WIDE;
    }
    return 0;
}

// Runs a command; false when the id is not one of the program's commands.
bool ON_COMMAND(HWND window, int id) {
    const int slot = MAIN_VIEW_STATE.SPEC_UNDER_MOUSE;
    if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) {
        RECENT_FILES(4, {}, {}, id - (IDM_RECENT_FIRST - 1));
        return true;
    }
    switch (id) {
    case IDM_OPEN: READ_SPECDATA_FILE(1); PREPARE_TOOLBAR(TOOLBAR_REFRESH); break;
    case IDM_OPEN_ANOTHER: READ_SPECDATA_FILE(2); break;
    case IDM_SAVE: ORGANIZE_SAVEFILE(2); break;
    case IDM_SAVE_AS: ORGANIZE_SAVEFILE(1); break;
    case IDM_PRINT: PRINTOUTMAINSCREEN(1); break;
    case IDM_PRINT_SETUP: PRINTOUTMAINSCREEN(2); break;
    case IDM_EXIT: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case IDM_UNDO: CREATE_APPEND_UNDO_FILE(UNDO_BACK); break;
    case IDM_REDO: CREATE_APPEND_UNDO_FILE(UNDO_FORWARD); break;
    case IDM_PREFERENCES:   // one dialog: its saved widths exist once
        if (HWND open = PREFERENCES_DIALOG()) SetForegroundWindow(open);
        else SHOW_CENTRED_DIALOG<pref_dlg_proc>(IDD_PREFERENCES);
        break;
    case IDM_MODE_FILE_MANAGER: OPEN_MAIN_PANEL(PANEL_MODE_FILE_MANAGER); break;
    case IDM_MODE_EDIT_SPECTRUM: OPEN_MAIN_PANEL(PANEL_MODE_SPECEDIT); break;
    case IDM_MODE_RAMAN_SEARCH: OPEN_MAIN_PANEL(PANEL_MODE_RAMAN_SEARCH); break;
    case IDM_MODE_XRAY: OPEN_MAIN_PANEL(PANEL_MODE_XRAY); break;
    case IDM_MODE_RAMAN_LIBRARY: OPEN_MAIN_PANEL(PANEL_MODE_RAMAN_LIST); break;
    case IDM_HELP_CONTENTS: SHOW_HELP_CONTENTS(); break;
    case IDM_HELP_SEARCH: SHOW_HELP_SEARCH(); break;
    case IDM_HELP_ON_HELP: SHOW_HELP_ON_HELP(); break;
    case IDM_ABOUT:
        DialogBoxParamA(WINDOW_HANDLES.HINSTANCE_MAIN, "AboutDlg", window, GUARDED_DLGPROC<AboutDlgProc>, 0);
        break;
    case IDM_ZOOM_FULL: ZOOM_OUT(); break;
    case IDM_REVERSE_X:
        PREFERENCES.X_DIRECTION = PREFERENCES.X_DIRECTION == 1 ? 2 : 1;
        InvalidateRect(window, nullptr, TRUE);
        break;
    case IDM_AUTO_BACKGROUND: PERFORM_KOVIN(); break;
    case IDM_AUTO_CRE:
        RUN_AUTO_CRE();
        InvalidateRect(window, nullptr, TRUE);
        break;
    case IDM_TRIM_LEFT: ORGANIZE_TRIMMING(1); break;
    case IDM_TRIM_RIGHT: ORGANIZE_TRIMMING(2); break;
    // Each scroll key shows what lies further in its direction on the screen.
    case IDM_SCROLL_RIGHT: SCROLL_SCREEN(PREFERENCES.X_DIRECTION == 2 ? 2 : 1); break;
    case IDM_SCROLL_LEFT: SCROLL_SCREEN(PREFERENCES.X_DIRECTION == 2 ? 1 : 2); break;
    case IDM_CONSISTENCY_EXAM:
        if (CALLMESSAGEBOX(TXT_CONSISTENCY_ASK, TTL_CONSISTENCY_ASK, MB_YESNO) != IDNO) {
            SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
            CREATE_SEARCH_LIB(99);
            SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
        }
        break;
    case IDM_MAKE_INVISIBLE:
        if (SLOT_IN_RANGE(slot) && SLOT(slot) < SPECDATA.ACTIVE.size()) {
            SPECDATA.ACTIVE[SLOT(slot)] = !SPECDATA.ACTIVE[SLOT(slot)];
            REFRESH_AFTER_LIST_CHANGE();
        }
        break;
    case IDM_MAKE_PRIMARY:
        if (SLOT_IN_RANGE(slot)) MAKE_PRIMARY(slot);
        break;
    case IDM_ADJUST_SCALE:
        if (!MODE_FLAGS.SCALE_DLG_OPEN) SHOW_CENTRED_DIALOG<scale_dlg_proc>(IDD_SCALE);
        break;
    case IDM_EDIT_DATA_FILE: EDIT_SPECDATA_FILE(slot); break;
    case IDM_DELETE_SPECTRUM:
        if (SLOT_IN_RANGE(slot)) {
            DELETE_SPECDATA_FILE(slot);
            REFRESH_AFTER_LIST_CHANGE();
        }
        break;
    case IDM_ADJUST_DATA_TYPE:
        if (SLOT_IN_RANGE(slot)) SHOW_CENTRED_DIALOG<adjtype_dlg_proc>(IDD_ADJUST_DATA_TYPE);
        break;
    default: return false;
    }
    return true;
}

// Only while the main window is active: an inactive one gets the keys from the activation
// that the press brings, and a focus set before it (a parent notice comes first) would
// take that activation's place, which alone brings the window to the front.
void TAKE_KEYS(HWND window) {
    if (GetActiveWindow() == window && GetFocus() != window) SetFocus(window);
}

// Loads the zoom or hand cursor from the first cursor file found in the current folder.
HCURSOR LOAD_CURSOR_FILE(const char* first, const char* second) {
    if (HCURSOR c = LoadCursorFromFileA(first)) return c;
    if (HCURSOR c = LoadCursorFromFileA(second)) return c;
    return WINDOW_HANDLES.HCURSOR_ARROW;
}
}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        WINDOW_HANDLES.HWND_MAIN = window;   // the same handle CreateWindowEx returns
        SET_UP_RAND_BRUSHES();
        INI_DRAG();
        INI_PREF_SETUP(PREF_LOAD);
        return 0;
    case WM_INITMENU:
        SETUP_ANDADJUST_MENUS();
        RECENT_FILES(3);
        PREPARE_TOOLBAR(TOOLBAR_REFRESH);
        return 0;
    case WM_PAINT:
        // Wine can put the main window over the panel later, with no message: the part it
        // then uncovers comes to be painted.
        KEEP_PANEL_OVER_MAIN();
        ON_PAINT(window);
        return 0;
    case WM_OPEN_STARTUP_FILE: OPEN_STARTUP_FILE(OPEN_NAMED_MODE()); return 0;
    case WM_QUERYOPEN: return 1;
    case WM_DROPFILES: ON_DROP_FILES(reinterpret_cast<HDROP>(wparam)); return 0;
    case WM_KEYDOWN: ON_KEY_DOWN(wparam); return 0;
    case WM_DESTROY:
        // The docked panel is a child, which the system would destroy only after this: it
        // goes first, as the panel it owns does.
        if (MODE_FLAGS.PANEL_OPEN == PANEL_OPEN_VALUE && IsWindow(WINDOW_HANDLES.HPANEL))
            DestroyWindow(WINDOW_HANDLES.HPANEL);
        ON_DESTROY();
        return 0;
    case WM_SIZE:
        ORGANIZE_WINDOWS();
        PREPARE_TOOLBAR(TOOLBAR_RESIZE);
        RESIZE_SB();
        return 0;
    case WM_MOVE:
        if (PREFERENCES.PANEL_DOCKED) DOCK_SPECEDIT_DLG();
        RESIZE_SB();
        return 0;
    // The panel's place above the main window follows every event that can change the
    // order: the main window restacked, activated, given the focus, its menus entered and
    // left.
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = DefWindowProcA(window, message, wparam, lparam);   // sends the size and move
        KEEP_PANEL_OVER_MAIN(!(reinterpret_cast<const WINDOWPOS*>(lparam)->flags & SWP_NOZORDER));
        return result;
    }
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) KEEP_PANEL_OVER_MAIN(true);
        return DefWindowProcA(window, message, wparam, lparam);   // the focus goes to the main window
    case WM_ACTIVATEAPP:
        if (wparam) RAISE_MAIN_WITH_PANEL();
        return 0;
    case WM_SETFOCUS:
        KEEP_PANEL_OVER_MAIN(true);
        return 0;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        KEEP_PANEL_OVER_MAIN(true);
        return 0;
    // A press on the main window outside the docked panel gives it the keys: the panel is
    // its child, so such a press changes no activation that would move the focus.
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        TAKE_KEYS(window);
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_PARENTNOTIFY:   // a press on the tool bar, the status bar or the panel's own face
        if (const UINT event = LOWORD(wparam); event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN) {
            const POINT at = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            if (ChildWindowFromPointEx(window, at, CWP_SKIPINVISIBLE) != WINDOW_HANDLES.HPANEL) TAKE_KEYS(window);
        }
        return 0;
    // Wine can put the main window over the floating panel it owns as it takes a mouse
    // event, before the event's message comes; this comes with each such message.
    case WM_SETCURSOR:
        KEEP_PANEL_OVER_MAIN();
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_LBUTTONDOWN:
        TAKE_KEYS(window);
        SetCapture(window);
        CLICK_POINT = POINT_OF(lparam);
        ON_LBCLICK(CLICK_POINT);
        return 0;
    case WM_MOUSEMOVE:
        MOUSE_POINT = POINT_OF(lparam);
        // A button held since a press elsewhere (a dialog that closed on it) drags nothing here.
        ON_MOUSEMOVE(GetCapture() == window ? wparam : wparam & ~static_cast<WPARAM>(MK_LBUTTON), CLICK_POINT,
                     MOUSE_POINT);
        return 0;
    case WM_LBUTTONUP:
        // Only the release of a press made here ends a zoom or drag: the release of a
        // double click whose second press closed a dialog comes here too, with a press
        // point left from long before.
        if (GetCapture() != window) return 0;
        ReleaseCapture();
        ON_LBUP(CLICK_POINT, MOUSE_POINT);   // the last reported movement ends the drag
        return 0;
    case WM_LBUTTONDBLCLK:
        TAKE_KEYS(window);
        SetCapture(window);   // a press here as well: its release is this window's
        MOUSE_POINT = POINT_OF(lparam);
        DEAL_WITH_MOUSE(message, MOUSE_POINT, CLICK_POINT);
        return 0;
    case WM_RBUTTONDOWN:
        TAKE_KEYS(window);
        MOUSE_POINT = POINT_OF(lparam);
        HANDLE_POPUP_MENU(MAIN_VIEW_STATE.MOUSE_ON_SPEC ? 2 : 1, MOUSE_POINT);
        return 0;
    case WM_NOTIFY: return ON_NOTIFY(lparam);
    case WM_CLOSE:
        if (FILE_DIALOG_UP()) return 0;   // the open dialog would lose its owner
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_COMMAND:
        if (FILE_DIALOG_UP()) return 0;   // no command under an open file dialog
        if (ON_COMMAND(window, LOWORD(wparam))) {
            PREPARE_TOOLBAR(TOOLBAR_REFRESH);
            return 0;
        }
        return DefWindowProcA(window, message, wparam, lparam);
    default: {
        const LRESULT result = DefWindowProcA(window, message, wparam, lparam);
        if (message == WM_NCDESTROY) {   // the handles die with the window
            HTOOLBAR = nullptr;
            HSTATUS_BAR = nullptr;
            WINDOW_HANDLES.HWND_MAIN = nullptr;
            LOADING_WINDOW = nullptr;
        }
        return result;
    }
    }
}

void DEAL_WITH_MOUSE(UINT message, const PIXEL_POINT& mouse, const PIXEL_POINT& click) {
    if (message != WM_LBUTTONDBLCLK) return;
    CROSSHAIR_DBLCLICK(mouse);
    ORGANIZE_ZOOMING(4, click, mouse);
    if (MODE_FLAGS.PANEL_OPEN == PANEL_OPEN_VALUE && MODE_FLAGS.PANEL_MODE == PANEL_MODE_MANCRE) {
        ON_CREDBLCLICK(mouse);
        InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
        return;
    }
    const int hit = MAIN_VIEW_STATE.SPEC_RGN_HIT;
    if (MAIN_VIEW_STATE.STACK_MODE && SLOT_IN_RANGE(hit)) OPEN_NEW_SPECRGN(hit);
}

INT_PTR CALLBACK init_dialog_proc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG || message == WM_COMMAND || message == WM_NOTIFY;
}

void CENTERWINDOW(HWND window, HWND owner) {
    RECT w{}, o{};
    GetWindowRect(window, &w);
    GetWindowRect(owner, &o);
    const int width = w.right - w.left, height = w.bottom - w.top;
    HDC dc = GetDC(window);
    const int screen_w = GetDeviceCaps(dc, HORZRES), screen_h = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(window, dc);
    int x = ((o.right - o.left) - width) / 2 + o.left;   // whole-number halves truncate toward zero
    if (x < 0) x = 0;
    else if (x + width > screen_w) x = screen_w - width;
    int y = ((o.bottom - o.top) - height) / 2 + o.top;
    if (y < 0) y = 0;
    else if (y + height > screen_h) y = screen_h - height;
    POINT at{x, y};
    if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, GetParent(window), &at, 1);
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
HFONT ABOUT_FONT = nullptr;   // from the About box's initialisation to its end

// Statics 1001 to 1004 name keys of the program's version block; a key found there puts
// its value in the static, in the About box's own font.
void FILL_ABOUT_FROM_VERSION(HWND dialog) {
    // By the system's own name of the program's file, which any folder can have.
    const std::filesystem::path own = OWN_PROGRAM_PATH();
    DWORD ignored = 0;
    const DWORD size = own.empty() ? 0 : GetFileVersionInfoSizeW(own.c_str(), &ignored);
    if (size == 0) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return;
    void* info = GlobalLock(block);
    if (info && GetFileVersionInfoW(own.c_str(), 0, size, info)) {
        for (int id = IDC_ABOUT_TITLE; id <= IDC_ABOUT_NOTICE; ++id) {
            char key[257] = "";
            GetDlgItemTextA(dialog, id, key, 256);
            const std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
            char* value = nullptr;
            UINT length = 0;
            if (key[0] && VerQueryValueA(info, query.c_str(), reinterpret_cast<void**>(&value), &length) && value &&
                length > 0) {
                SetDlgItemTextA(dialog, id, value);
                SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(ABOUT_FONT), TRUE);
            }
        }
    }
    GlobalUnlock(block);
    GlobalFree(block);
}
}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ABOUT_FONT = CreateFontA(14, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "");
        if (HWND owner = GetWindow(dialog, GW_OWNER)) CENTERWINDOW(dialog, owner);
        FILL_ABOUT_FROM_VERSION(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
        case IDCANCEL: EndDialog(dialog, 1); return TRUE;
        case IDC_ABOUT_REFERENCE: SET_UP_REF_FILE(2); return TRUE;
        case IDC_ABOUT_INSTRUCTIONS: START_SYSTEM_PROGRAM("cmd.exe", INSTRUCTIONS_COMMAND_LINE()); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:   // the statics use the font until they are gone
        if (ABOUT_FONT) DeleteObject(ABOUT_FONT);
        ABOUT_FONT = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

namespace {
bool CALL_HELP(HWND window, const char* file, UINT command, ULONG_PTR data) {
    if (WINHELP_HOOK) return WINHELP_HOOK(window, file, command, data);
    return WinHelpA(window, file, command, data) != FALSE;
}

void SAY_HELP_FAILED() { CALLMESSAGEBOX(TXT_HELP_FAILED, TTL_HELP_FAILED, MB_ICONSTOP | MB_OK | MB_SYSTEMMODAL); }
}  // namespace

void SHOW_HELP_CONTENTS() {
    if (!CALL_HELP(WINDOW_HANDLES.HWND_MAIN, "\\Veldrimax.hlp", HELP_KEY, reinterpret_cast<ULONG_PTR>("CONTENTS")))
        SAY_HELP_FAILED();
}

void SHOW_HELP_SEARCH() {
    if (!CALL_HELP(WINDOW_HANDLES.HWND_MAIN, "Veldrimax.hlp", HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>("")))
        SAY_HELP_FAILED();
}

void SHOW_HELP_ON_HELP() {
    if (!CALL_HELP(GetFocus(), nullptr, HELP_HELPONHELP, 0)) SAY_HELP_FAILED();
}

bool START_APPLICATION(HINSTANCE instance, int show) {
    WINDOW_HANDLES.HINSTANCE_MAIN = instance;
    WINDOW_HANDLES.HWND_MAIN = nullptr;
    ON_PRIMARY_SPECTRUM_CHANGED = LEAVE_FORMER_PRIMARY_SPECTRUM;
    WINDOW_HANDLES.HCURSOR_ARROW = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));   // IDC_ARROW
    SET_UP_COMMON_CONTROLS();

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = GUARDED_WNDPROC<MainWndProc>;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "Veldrimax");
    wc.hCursor = WINDOW_HANDLES.HCURSOR_ARROW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = MAIN_CLASS_NAME;
    // A class left registered by an earlier window of this process (tests) is reused.
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    HMENU menu = LoadMenuA(instance, "Veldrimax");
    if (!menu) return false;
    ACCELERATORS = LoadAcceleratorsA(instance, "Veldrimax");
    if (!ACCELERATORS) {
        DestroyMenu(menu);
        return false;
    }
    // Its drawing leaves its children alone: the tool bar, the status bar and the docked panel.
    HWND main = CreateWindowExA(0, MAIN_CLASS_NAME, MAIN_TITLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu, instance, nullptr);
    if (!main) {
        DestroyMenu(menu);
        return false;
    }
    WINDOW_HANDLES.HWND_MAIN = main;

    WINDOW_HANDLES.HCURSOR_WAIT = LoadCursorA(nullptr, MAKEINTRESOURCEA(32514));   // IDC_WAIT
    WINDOW_HANDLES.HCURSOR_ZOOM = LOAD_CURSOR_FILE("CurZoom.cur", "CurZoom2.cur");
    WINDOW_HANDLES.HCURSOR_MOVE = LOAD_CURSOR_FILE("CurHand.cur", "CurHand2.cur");

    LOADING_WINDOW = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_LOADING), main, GUARDED_DLGPROC<init_dialog_proc>, 0);
    if (LOADING_WINDOW) {
        ShowWindow(LOADING_WINDOW, SW_SHOW);
        CENTERWINDOW(LOADING_WINDOW, main);
    }
    HOLD_SPECRGN_ARRAYS(0);
    PREPARE_TOOLBAR(TOOLBAR_CREATE, instance);
    SET_UP_STATUS_BAR();
    SET_UP_FOLDERS();
    INSTALL_FIT_MESSAGE_BOXES();   // the profile fit asks through the main window
    CREATE_APPEND_UNDO_FILE(UNDO_PREPARE, main);
    CREATE_SEARCH_LIB(1);
    DragAcceptFiles(main, TRUE);
    RECENT_FILES(1);
    SET_UP_REF_FILE(REF_FILE_WRITE);
    if (LOADING_WINDOW) ShowWindow(LOADING_WINDOW, SW_HIDE);
    ShowWindow(main, show);
    return true;
}

HACCEL MAIN_ACCELERATORS() { return ACCELERATORS; }

namespace {
// The key is one of the table's shortcuts with Alt.
bool ALT_SHORTCUT_KEY(HACCEL table, WPARAM key) {
    const int count = CopyAcceleratorTableA(table, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<std::size_t>(count > 0 ? count : 0));
    if (entries.empty() || CopyAcceleratorTableA(table, entries.data(), count) != count) return false;
    for (const ACCEL& a : entries)
        if ((a.fVirt & FALT) && (a.fVirt & FVIRTKEY) && a.key == key) return true;
    return false;
}
}  // namespace

bool TRANSLATE_SHORTCUT(MSG& msg) {
    if (!ACCELERATORS) return false;
    // The default handling remembers an Alt press until another key goes down with it, and
    // takes the release of a lone Alt for the menu bar's keyboard mode. A shortcut taken
    // here never reaches it, so under Wine letting go of Alt before the shortcut's key
    // (Alt+B) left the menu bar waiting for keys: it sees that key go down first.
    if (msg.message == WM_SYSKEYDOWN && ALT_SHORTCUT_KEY(ACCELERATORS, msg.wParam))
        DefWindowProcA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    return TranslateAcceleratorA(msg.hwnd, ACCELERATORS, &msg) != 0;
}

int RUN_MESSAGE_LOOP() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Shortcuts go to the window the key was addressed to: they reach MainWndProc only
        // while the main window itself has the keyboard focus.
        if (TRANSLATE_SHORTCUT(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    bool started = false;
    std::string unnamed_folder;   // the program's folder when it has no usable name
    try {   // start-up runs outside the window procedures' guards
        PROGRAM_FOLDER = GET_PROGRAM_FOLDER(&unnamed_folder);
        started = START_APPLICATION(instance, show);
        if (started && !unnamed_folder.empty()) SAY_PROGRAM_FOLDER_NOT_ANSI(unnamed_folder);
    } catch (...) {
        started = false;
    }
    if (!started) {
        MessageBoxA(WINDOW_HANDLES.HWND_MAIN, TXT_INIT_FAILED, TTL_INIT_FAILED, MB_OK);
        return 0;
    }
    return RUN_MESSAGE_LOOP();
}
