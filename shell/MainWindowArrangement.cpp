#include "shell/MainWindowArrangement.h"

#include <cmath>

namespace {
int NINT(float v) { return static_cast<int>(std::lround(v)); }   // halves away from zero
}  // namespace

PIXEL_BOX SET_UP_RECT_RGN(int W, int H, float x_from, float x_to, float y_from, float y_to, int left_margin,
                          int right_margin, int top_margin, int bottom_margin) {
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    return PIXEL_BOX{NINT(x_from * w) + left_margin, NINT(y_from * h) + top_margin, NINT(x_to * w) - right_margin,
                     NINT(y_to * h) - bottom_margin};
}

void PLOT_FRAMES(int W, int H, bool docked, int panel_client_width, PIXEL_BOX& main_frame, PIXEL_BOX& sec_frame) {
    float s = 0.99f;   // a low window keeps the strip inside it
    if (H > 0) {
        const float t = 0.7f + 32.0f / static_cast<float>(H);
        if (t < 0.99f) s = t;
    }
    float x_from = 0.05f, x_to = 0.95f;
    if (docked && W > 0) {
        x_from = 0.03f;
        x_to = 1.0f - static_cast<float>(panel_client_width + 10) / static_cast<float>(W);
    }
    main_frame = SET_UP_RECT_RGN(W, H, x_from, x_to, 0.01f, 0.7f, 0, 0, 30, 0);
    sec_frame = SET_UP_RECT_RGN(W, H, x_from, x_to, s, 0.95f, 0, 0, 0, 16);
}

PLOT_LAYOUT INNER_PLOT_REGIONS(const PIXEL_BOX& m, const PIXEL_BOX& s) {
    PLOT_LAYOUT layout;
    layout.MAIN_FRAME = m;
    layout.SEC_FRAME = s;
    layout.MAIN = PIXEL_BOX{m.left + 2, m.top + 2, m.right - 2, m.bottom - 2};
    layout.SEC = PIXEL_BOX{s.left + 2, s.top + 2, s.right - 2, s.bottom - 2};
    layout.GAP = PIXEL_BOX{m.left + 2, m.bottom, m.right - 2, s.top};
    return layout;
}

PIXEL_POINT DOCKED_PANEL_PLACE(const PIXEL_BOX& M, int client_top, int Hc, int panel_width) {
    int x = M.right - panel_width - 4;
    if (x < 0) x = 0;
    // From the client area's own top: taking it as the outer height less the client height
    // and a 4-pixel bottom frame left the panel below the plot frame wherever the frame is
    // thicker.
    const int y = client_top + NINT(0.01f * static_cast<float>(Hc)) + 30;
    return PIXEL_POINT{x, y};
}

int DOCKED_PANEL_HEIGHT(int natural, int top, int bottom, int minimum) {
    const int room = bottom - top;
    if (natural <= room) return natural;
    return room > minimum ? room : (minimum < natural ? minimum : natural);
}
