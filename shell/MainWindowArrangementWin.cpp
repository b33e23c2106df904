// Empty bodies with their final signatures: the main window already calls them,
// and the subsystem fills them in place.
#include "shell/MainWindowArrangementWin.h"

#include <algorithm>
#include <cmath>

#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnArrays.h"

namespace {
int NEAREST(float v) { return static_cast<int>(std::lround(v)); }   // halves away from zero
}  // namespace

void ORGANIZE_WINDOWS() {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    const int open = MODE_FLAGS.PANEL_OPEN;
    if (!main || (open != 0 && open != PANEL_OPEN_VALUE)) return;
    RECT client{};
    GetClientRect(main, &client);
    const float W = static_cast<float>(client.right), H = static_cast<float>(client.bottom);
    if (W <= 0.0f || H <= 0.0f) return;
    float f1 = 0.05f, f2 = 0.95f;
    RECT panel{};
    if (open == PANEL_OPEN_VALUE && PREFERENCES.PANEL_DOCKED && WINDOW_HANDLES.HPANEL &&
        GetClientRect(WINDOW_HANDLES.HPANEL, &panel)) {
        f1 = 0.03f;
        f2 = 1.0f - static_cast<float>(panel.right + 10) / W;
    }
    const PIXEL_BOX main_frame{NEAREST(f1 * W), NEAREST(0.01f * H) + 30, NEAREST(f2 * W), NEAREST(0.7f * H)};
    const float f3 = std::min(0.7f + 32.0f / H, 0.99f);
    const PIXEL_BOX strip_frame{NEAREST(f1 * W), NEAREST(f3 * H), NEAREST(f2 * W), NEAREST(0.95f * H) - 16};
    SETUPPLOTTINGRGNS(main_frame, strip_frame);
    if (f1 == 0.03f) DOCK_SPECEDIT_DLG();
    ADJUST_SPECRGNS();
    InvalidateRect(main, nullptr, TRUE);
}
void DOCK_SPECEDIT_DLG() {}
