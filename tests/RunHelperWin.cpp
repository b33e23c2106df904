// What scripts/run.sh needs to show the program without a display and end it in order:
//   VeldrimaxRunHelper --wait [title]   0 once a copy's main window is visible, shows the
//                                       title (when one is given; 3 when it did not within
//                                       20 s more) and has handled what was queued before;
//                                       1 when no window showed within 60 s
//   VeldrimaxRunHelper --close          ends every running copy as the Exit command does;
//                                       0 when one was found
//   VeldrimaxRunHelper --hold           keeps a hidden window until it is ended (by
//                                       wineserver -k), so that Wine starts its desktop
//                                       process for this one and keeps it while the tests
//                                       come and go (scripts/wine-ctest.sh)
//   VeldrimaxRunHelper --held           0 once that window exists; 1 when it did not
//                                       within 60 s
// A small program of its own, so that starting the program needs no test build.
#include <windows.h>

#include <cstring>

#include "resources/resource.h"

namespace {
HWND SHOWN_COPY() {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "Veldrimax", nullptr)))
        if (IsWindowVisible(window)) return window;
    return nullptr;
}

bool HAS_TITLE(HWND window, const char* title) {
    char text[300] = "";
    GetWindowTextA(window, text, sizeof text);
    return std::strcmp(text, title) == 0;
}

int WAIT_FOR_A_COPY(const char* title) {
    HWND window = nullptr;
    for (int waited = 0; !(window = SHOWN_COPY()); waited += 50, Sleep(50))
        if (waited >= 60000) return 1;
    int result = 0;
    if (title) {
        // The start-up file is opened by the first paint, which then names it in the title.
        for (int waited = 0; !HAS_TITLE(window, title); waited += 50, Sleep(50))
            if (waited >= 20000) {
                result = 3;
                break;
            }
    }
    // Answered only between messages, so the paint that opened the file has ended by then.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
    return result;
}

int CLOSE_RUNNING_COPIES() {
    int found = 0;
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "Veldrimax", nullptr))) {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
        ++found;
    }
    return found ? 0 : 1;
}

const char* const HOLDER = "VeldrimaxRunHelper holding the desktop";

int HOLD_THE_DESKTOP() {
    if (!CreateWindowExA(0, "STATIC", HOLDER, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr))
        return 1;
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    return 0;
}

int WAIT_FOR_THE_HOLDER() {
    for (int waited = 0; !FindWindowA(nullptr, HOLDER); waited += 50, Sleep(50))
        if (waited >= 60000) return 1;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--hold") == 0) return HOLD_THE_DESKTOP();
    if (argc > 1 && std::strcmp(argv[1], "--held") == 0) return WAIT_FOR_THE_HOLDER();
    if (argc > 1 && std::strcmp(argv[1], "--wait") == 0) return WAIT_FOR_A_COPY(argc > 2 ? argv[2] : nullptr);
    if (argc > 1 && std::strcmp(argv[1], "--close") == 0) return CLOSE_RUNNING_COPIES();
    return 2;
}
