#include "plot/Printing.h"

#include "plot/Region_Functs.h"

PRINT_PAGE_LAYOUT PRINT_LAYOUT(int W, int H) {
    PRINT_PAGE_LAYOUT p;
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    p.frame = PIXEL_BOX{NEAREST_INT(0.1f * w), NEAREST_INT(0.1f * h), NEAREST_INT(0.9f * w), NEAREST_INT(0.9f * h)};
    const int dx = NEAREST_INT(w / 300.0f), dy = NEAREST_INT(h / 300.0f);
    p.plot = PIXEL_BOX{p.frame.left + dx, p.frame.top + dy, p.frame.right - dx, p.frame.bottom - dy};
    p.labels = PIXEL_BOX{0, p.frame.bottom, W, H};
    p.font_height = NEAREST_INT(h / 100.0f);
    p.font_width = NEAREST_INT(w / 160.0f);
    return p;
}
