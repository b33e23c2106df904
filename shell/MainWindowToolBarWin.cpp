#include "shell/MainWindowToolBarWin.h"

#include <commctrl.h>

#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "resources/resource.h"
#include "shell/MainWindowToolBar.h"

namespace {
struct TOOL_ENTRY { int command; int image; bool enabled; const char* tip; };   // command 0: separator
constexpr TOOL_ENTRY TOOLS[] = {
    {0, 0, false, ""},
    {IDM_OPEN, 0, true, "Open Spectrum File"},
    {IDM_OPEN_ANOTHER, 1, false, "Open Additional Spectrum File"},
    {0, 0, false, ""},
    {IDM_SAVE, 5, false, "Save"},
    {IDM_PRINT, 6, false, "Print"},
    {0, 0, false, ""},
    {IDM_MODE_FILE_MANAGER, 7, false, "File Manager"},
    {IDM_MODE_EDIT_SPECTRUM, 12, false, "Spectrum Edit Functions"},
    {IDM_MODE_RAMAN_LIBRARY, 8, true, "Raman Library"},
    {IDM_MODE_XRAY, 2, false, "X-Ray Diffraction"},
    {0, 0, false, ""},
    {IDM_REVERSE_X, 4, false, "Reverse X-Axis"},
    {IDM_AUTO_BACKGROUND, 3, false, "Remove Background"},
    {IDM_AUTO_CRE, 9, false, "Auto Remove CRE"},
    {0, 0, false, ""},
    {IDM_SCROLL_LEFT, 11, false, "Scroll Left"},
    {IDM_SCROLL_RIGHT, 10, false, "Scroll Right"},
    {0, 0, false, ""},
    {0, 0, false, ""},
};
constexpr int TOOL_IMAGES = 17;

// The tool bar whose buttons were set last, and the states they were given.
HWND SHOWN_TOOLBAR = nullptr;
std::vector<COMMAND_STATE> SHOWN_STATES;

void SET_BUTTON(HWND toolbar, int command, bool enabled) {
    // A disabled button is indeterminate without the enabled state: inert and greyed.
    const LPARAM state = enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
    SendMessageA(toolbar, TB_SETSTATE, static_cast<WPARAM>(command), MAKELPARAM(state, 0));
}

void CREATE_TOOLBAR(HINSTANCE instance) {
    HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | TBSTYLE_TOOLTIPS,
                              0, 0, 0, 0, WINDOW_HANDLES.HWND_MAIN, reinterpret_cast<HMENU>(IDC_TOOLBAR),
                              instance, nullptr);
    if (!tb) return;
    SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBADDBITMAP bitmap{instance, IDB_TOOLBAR};
    SendMessageA(tb, TB_ADDBITMAP, TOOL_IMAGES, reinterpret_cast<LPARAM>(&bitmap));
    TBBUTTON buttons[std::size(TOOLS)]{};
    for (std::size_t i = 0; i < std::size(TOOLS); ++i) {
        const TOOL_ENTRY& t = TOOLS[i];
        buttons[i].iBitmap = t.command ? t.image : 0;
        buttons[i].idCommand = t.command;
        buttons[i].fsState = t.command ? (t.enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE) : 0;
        buttons[i].fsStyle = t.command ? BTNS_BUTTON : BTNS_SEP;
    }
    SendMessageA(tb, TB_ADDBUTTONSA, std::size(TOOLS), reinterpret_cast<LPARAM>(buttons));
    SendMessageA(tb, TB_AUTOSIZE, 0, 0);
    HTOOLBAR = tb;
    SHOWN_TOOLBAR = nullptr;   // its buttons show the states of the table, not of the program
}

}  // namespace

void SET_UP_COMMON_CONTROLS() {
    // the tool bar, status bar and slider; the panel's list views and tabs
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
}

void PREPARE_TOOLBAR(int mode, HINSTANCE instance) {
    switch (mode) {
    case TOOLBAR_CREATE: CREATE_TOOLBAR(instance); break;
    case TOOLBAR_REFRESH: UPDATE_TOOLBAR(HTOOLBAR); break;
    case TOOLBAR_RESIZE:
        if (HTOOLBAR) SendMessageA(HTOOLBAR, TB_AUTOSIZE, 0, 0);
        break;
    default: break;
    }
}

void UPDATE_TOOLBAR(HWND toolbar) {
    if (!toolbar) return;
    std::vector<COMMAND_STATE> states;
    try {
        states = TOOLBAR_STATES(CURRENT_COMMAND_STATE_INPUTS());
    } catch (const std::bad_alloc&) {
        // The refresh follows a command or a paint that has done its work; failing here
        // would tell the user that work failed. The buttons catch up at the next refresh.
        SHOWN_TOOLBAR = nullptr;
        return;
    }
    if (toolbar == SHOWN_TOOLBAR && states == SHOWN_STATES) return;   // the buttons show these already
    for (const COMMAND_STATE& s : states) SET_BUTTON(toolbar, s.COMMAND, s.ENABLED);
    SHOWN_TOOLBAR = toolbar;
    SHOWN_STATES = std::move(states);
}

const char* TOOLBAR_TIP_TEXT(int command) {
    for (const TOOL_ENTRY& t : TOOLS)
        if (t.command == command && t.command != 0) return t.tip;
    return "";
}
