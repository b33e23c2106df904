// Window and dialog procedures that no C++ exception leaves: the system code that calls a
// procedure does not unwind C++, so a throw from a handler (a failed allocation, a
// conversion) would end the program and the user's unsaved work without a word. Each
// procedure is handed to the system through one of the two wrappers below, e.g.
// `wc.lpfnWndProc = GUARDED_WNDPROC<MainWndProc>;` or
// `CreateDialogParamA(..., GUARDED_DLGPROC<AboutDlgProc>, 0);`. The makers of pages and
// dialogs (MAKE_TAB_PAGE, SHOW_CENTRED_DIALOG) take the procedure as a template argument
// and wrap it themselves.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// What the handler of a message was doing, in words that finish "Not enough memory to ...":
// a command names its menu item or button ("carry out "Trim Left""), a paint "draw the
// window", and so on.
std::string HANDLER_ACTION(HWND window, UINT message, WPARAM wparam);
// The message for the exception in flight (call it only inside a catch block):
// "Not enough memory to <action>." for exhausted memory, otherwise
// "Could not <action>: <what the exception says>.".
std::string HANDLER_FAILURE_TEXT(const std::string& action);
inline constexpr const char* TTL_HANDLER_FAILED = "Veldrimax";

// Called inside the catch block of a wrapper: tells the failure once through
// CALLMESSAGEBOX (owner the main window) and returns the result the procedure gives the
// system. A failure while telling, or one in a handler that runs while the message box
// is up, is swallowed: no second box, no recursion. A paint that failed validates its
// window (the system would ask again at once); a top-level dialog whose initialisation
// failed is cancelled (half-filled fields must not be applied); the main window's end
// still ends the message loop.
LRESULT HANDLER_FAILED(HWND window, UINT message, WPARAM wparam, bool dialog) noexcept;

template <WNDPROC Proc>
LRESULT CALLBACK GUARDED_WNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    try {
        return Proc(window, message, wparam, lparam);
    } catch (...) {
        return HANDLER_FAILED(window, message, wparam, false);
    }
}

template <DLGPROC Proc>
INT_PTR CALLBACK GUARDED_DLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    try {
        return Proc(dialog, message, wparam, lparam);
    } catch (...) {
        return static_cast<INT_PTR>(HANDLER_FAILED(dialog, message, wparam, true));
    }
}
