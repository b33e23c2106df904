/*
 * Creates the status bar and keeps its four parts up to date. All text goes through DISPLAY_SBMSG,
 * which does nothing while the bar does not exist, so the readouts may be called before creation.
 * The mouse, X-ray and cross-hair readouts each keep a flag telling whether their part needs
 * blanking, which avoids sending a blank on every mouse move. The clearing functions reset those
 * flags together with the text.
 */
#include "shell/MainWindowStatusBarWin.h"

#include <commctrl.h>

#include <cmath>
#include <string>

#include "plot/CrossHairs.h"
#include "plot/Region_Functs.h"
#include "resources/resource.h"
#include "shell/TextFiles.h"

static constexpr const char* SB_PROGRAM_NAME = "Veldrimax";

void SET_UP_STATUS_BAR() {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    HSTATUS_BAR = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                                  0, 0, 0, 0, main, reinterpret_cast<HMENU>(IDC_STATUS_BAR),
                                  WINDOW_HANDLES.HINSTANCE_MAIN, nullptr);
    if (!HSTATUS_BAR) return;
    RECT r{};
    GetWindowRect(main, &r);
    // The edges are right-hand ends in pixels: a window 1000 wide gives 150, 400, 700 and 1000.
    const float w = static_cast<float>(r.right - r.left);
    // Edges fixed at creation: the parts do not follow later size changes.
    int edges[4] = {static_cast<int>(std::lround(0.15f * w)), static_cast<int>(std::lround(0.4f * w)),
                    static_cast<int>(std::lround(0.7f * w)), static_cast<int>(w)};
    SendMessageA(HSTATUS_BAR, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
    ShowWindow(HSTATUS_BAR, SW_SHOW);
    DISPLAY_SBMSG(1, SB_PROGRAM_NAME);
}

void RESIZE_SB() {
    if (!HSTATUS_BAR) return;
    SendMessageA(HSTATUS_BAR, WM_SIZE, 0, 0);   // the bar places itself at its parent's bottom
    DISPLAY_SBMSG(1, SB_PROGRAM_NAME);
}

void DISPLAY_SBMSG(int part, std::string_view text) {
    if (!HSTATUS_BAR || part < 1 || part > 4) return;
    // The copy gives the message a terminated string, which a string_view does not promise. A lone
    // blank is trimmed to nothing, so passing " " empties the part.
    const std::string t = TRIM_RIGHT(text.substr(0, std::min<std::size_t>(text.size(), 100)));
    // The control counts its parts from 0, so part 1 here is its part 0.
    SendMessageA(HSTATUS_BAR, SB_SETTEXTA, static_cast<WPARAM>(part - 1), reinterpret_cast<LPARAM>(t.c_str()));
}

namespace {
// Whether parts 2, 3 and 4 show a reading: each is blanked once when its reading goes.
bool MOUSE_SHOWN = false, XRAY_SHOWN = false, CROSS_SHOWN = false;
}  // namespace

// Blanks without looking at the flags, then resets them so that the next empty reading sends
// nothing.
void CLEAR_SB_READOUTS() {
    for (int part = 2; part <= 4; ++part) DISPLAY_SBMSG(part, " ");
    MOUSE_SHOWN = XRAY_SHOWN = CROSS_SHOWN = false;
}

void DISPLAY_SBMOUSE(const PIXEL_POINT& point) {
    bool& shown = MOUSE_SHOWN;
    // Without spectra the part and its flag stay as they are; CLEAR_SB_READOUTS is what removes an
    // old reading.
    if (NUM_SPECTRA < 1) return;
    const std::string text = MOUSE_STATUS_TEXT(point);
    if (!text.empty() || shown) DISPLAY_SBMSG(2, text.empty() ? " " : text);
    shown = !text.empty();
}
void DISPLAY_SBXRAY(const PIXEL_POINT& point) {
    bool& shown = XRAY_SHOWN;
    // A spectrum that is not X-ray data has no d-spacing: a reading of another one goes.
    const bool applies = XRAY_READOUT_APPLIES();
    // Outside the main view the text is empty too, so leaving the plot blanks the part once.
    const std::string text = applies && MOUSEINRGN(point, MAIN_VIEW()) ? XRAY_STATUS_TEXT(point) : std::string();
    if (!text.empty()) {
        DISPLAY_SBMSG(4, text);
        shown = true;
    } else if (shown) {
        DISPLAY_SBMSG(4, " ");
        shown = false;
    }
}
void CLEAR_SB_XRAY() {
    DISPLAY_SBMSG(4, " ");
    XRAY_SHOWN = false;
}
void DISPLAY_SBCROSS() {
    bool& shown = CROSS_SHOWN;
    if (!MAIN_VIEW_STATE.CROSSHAIR_ON) {
        if (shown) DISPLAY_SBMSG(3, " ");
        shown = false;
        return;
    }
    const std::string text = CROSSHAIR_STATUS_TEXT();
    DISPLAY_SBMSG(3, text.empty() ? " " : text);
    // Set even when the text was empty: the flag follows the cross-hair being on, and switching it
    // off then blanks the part once more.
    shown = true;
}
