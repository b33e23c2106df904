#include "shell/GuardedProcWin.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "resources/resource.h"
#include "shell/VeldrimaxWin.h"
#include "shell/WindowsFunctionsWin.h"

namespace {
bool TELLING = false;   // a failure is being told: later ones are swallowed

// A menu item's or button's text as words: no "&", no shortcut after a tab, no "...".
std::string COMMAND_NAME(std::string text) {
    if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
        if (text[i] == '&') ++i;   // "&&" is one "&"
        name += text[i];
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return name;
}

// The words of item `id` in `menu` or its submenus; the names of submenus below the top
// level come first ("Trim" "right of cursor"). Empty when the item is not there.
std::string ITEM_NAME(HMENU menu, UINT id, int depth = 0) {
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(menu, i)) {
            const std::string inner = ITEM_NAME(sub, id, depth + 1);
            if (!inner.empty()) return depth >= 1 && text[0] ? COMMAND_NAME(text) + " " + inner : inner;
        } else if (GetMenuItemID(menu, i) == id) {
            return COMMAND_NAME(text);
        }
    }
    return {};
}

// The name of command `id` sent to `window`: its item in the main window's menu or in the
// plot's and a spectrum's popup menus, else the text of the control of that id in the
// window (a dialog's button).
std::string COMMAND_OF(HWND window, UINT id) {
    std::string name = ITEM_NAME(GetMenu(WINDOW_HANDLES.HWND_MAIN), id);
    for (int popup : {IDR_PLOT_MENU, IDR_SPECTRUM_MENU}) {
        if (!name.empty()) break;
        if (HMENU menu = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(popup))) {
            name = ITEM_NAME(menu, id);
            DestroyMenu(menu);
        }
    }
    if (name.empty())
        if (HWND control = GetDlgItem(window, static_cast<int>(id))) name = COMMAND_NAME(GET_WINDOW_TEXT(control));
    return name;
}
}  // namespace

std::string HANDLER_ACTION(HWND window, UINT message, WPARAM wparam) {
    switch (message) {
    case WM_COMMAND: {
        const std::string name = COMMAND_OF(window, LOWORD(wparam));
        return name.empty() ? "carry out the command" : "carry out \"" + name + "\"";
    }
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_DRAWITEM:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: return "draw the window";
    case WM_CREATE:
    case WM_INITDIALOG: {
        const std::string title = GET_WINDOW_TEXT(window);
        return title.empty() ? "open the window" : "open \"" + title + "\"";
    }
    case WM_CLOSE:
    case WM_DESTROY: return "close the window";
    case WM_DROPFILES: return "open the dropped file";
    case WM_OPEN_STARTUP_FILE: return "open the file";
    case WM_SIZE:
    case WM_MOVE: return "arrange the window";
    case WM_HSCROLL:
    case WM_VSCROLL: return "scroll";
    case WM_KEYDOWN:
    case WM_CHAR: return "answer the key";
    default:
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return "follow the mouse";
        return "carry out the last action";
    }
}

std::string HANDLER_FAILURE_TEXT(const std::string& action) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "Not enough memory to " + action + ".";
    } catch (const std::length_error&) {   // a size beyond what memory can hold
        return "Not enough memory to " + action + ".";
    } catch (const std::exception& e) {
        return "Could not " + action + ": " + e.what() + ".";
    } catch (...) {
        return "Could not " + action + ".";
    }
}

LRESULT HANDLER_FAILED(HWND window, UINT message, WPARAM wparam, bool dialog) noexcept {
    if (!TELLING) {
        TELLING = true;
        try {
            CALLMESSAGEBOX(HANDLER_FAILURE_TEXT(HANDLER_ACTION(window, message, wparam)), TTL_HANDLER_FAILED,
                           MB_OK | MB_ICONSTOP);
        } catch (...) {
            // Too little memory even for the words: a fixed text needs none of ours.
            MessageBoxA(WINDOW_HANDLES.HWND_MAIN, "Not enough memory to finish the last action.", TTL_HANDLER_FAILED,
                        MB_OK | MB_ICONSTOP);
        }
        TELLING = false;
    }
    if (message == WM_PAINT) ValidateRect(window, nullptr);
    if (message == WM_CREATE) return -1;   // the window is not made
    if (dialog && message == WM_INITDIALOG && !(GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD))
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    if (!dialog && message == WM_DESTROY && window == WINDOW_HANDLES.HWND_MAIN) PostQuitMessage(0);
    return 0;
}
