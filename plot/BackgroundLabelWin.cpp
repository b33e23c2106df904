/*
 * Draws the plot's grid straight onto the main window, with ticks and numbers in the label region.
 * BACKGROUND_GRID_LABEL joins the plot box and the world limits in one record, gets step and line
 * values from the portable core, converts each value to a pixel and passes it to the drawing
 * helpers. The helpers share one device context and its clip region, so each sets its own clip
 * before drawing. Text colour and alignment are set once by the caller, and GRID_LABEL depends on
 * them.
 */
#include "plot/BackgroundLabelWin.h"

#include "plot/Region_Functs.h"

#include <cstring>

HFONT MAKE_PLOT_FONT(int height, int width, int weight) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfOutPrecision = 15;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 10;
    std::strcpy(lf.lfFaceName, "ARIAL");
    // The caller owns the returned handle and must delete it.
    return CreateFontIndirectA(&lf);
}

void ADD_VERT_GRID(HDC dc, const RGN_VIEW& rec, int px, HPEN pen) {
    OwnedRgn clip(CreateRectRgn(rec.BOX.left, rec.BOX.top, rec.BOX.right, rec.BOX.bottom));
    // GDI keeps its own copy of the region, so clip may be destroyed on return while the clipping
    // stays in force.
    SelectClipRgn(dc, clip.get());
    SelectGuard use(dc, pen);
    MoveToEx(dc, px, rec.BOX.bottom, nullptr);
    LineTo(dc, px, rec.BOX.top);
}

void ADD_HORZ_GRID(HDC dc, const RGN_VIEW& rec, int py, HPEN pen) {
    OwnedRgn clip(CreateRectRgn(rec.BOX.left, rec.BOX.top, rec.BOX.right, rec.BOX.bottom));
    SelectClipRgn(dc, clip.get());
    SelectGuard use(dc, pen);
    MoveToEx(dc, rec.BOX.right, py, nullptr);
    LineTo(dc, rec.BOX.left, py);
}

void GRID_LABEL(HDC dc, HRGN label_rgn, float value, float step, int px, HFONT font, HPEN pen) {
    SelectClipRgn(dc, label_rgn);
    const int top = RGN_BOX(label_rgn).top;
    const int tick = NEAREST_INT(static_cast<float>(GetDeviceCaps(dc, VERTRES)) / 160.0f);
    const std::string text = GRID_LABEL_TEXT(value, step);
    {
        // The font must be selected before the text is measured, because the extent depends on the
        // font in the context.
        SelectGuard use_font(dc, font);
        // A label near the plot's end is moved inward to stay whole (cut at the region's
        // edge, "1153" read as "115"); one wider than the whole strip is left out.
        const PIXEL_BOX box = RGN_BOX(label_rgn);
        SIZE extent{};
        int centre = px;
        const bool measured = GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent) != FALSE;
        // If measuring fails, centre is still px and the text is drawn unshifted. With columns 100
        // to 600, a 28-pixel label at px 595 would end at 609, so it starts at 572 and centre
        // becomes 586.
        if (!measured || LABEL_CENTRE_INSIDE(px, extent.cx, box.left, box.right, centre))
            TextOutA(dc, centre, top + 2 + tick, text.c_str(), static_cast<int>(text.size()));
    }
    {
        SelectGuard use_pen(dc, pen);
        // The tick stays at px even when its number was shifted or left out, so it marks the true
        // position.
        MoveToEx(dc, px, top, nullptr);
        LineTo(dc, px, top + tick);
    }
    SelectClipRgn(dc, nullptr);
}

void BACKGROUND_GRID_LABEL(HRGN rgn, HRGN label_rgn, float ymax, float ymin, float xmax, float xmin) {
    // Written as a negation so that a NaN limit is rejected too.
    if (NUM_SPECTRA == 0 || !(xmax > xmin) || !rgn) return;
    RGN_VIEW rec;
    rec.BOX = RGN_BOX(rgn);
    rec.XMIN = xmin; rec.XMAX = xmax; rec.YMIN = ymin; rec.YMAX = ymax;
    WindowDc dc(WINDOW_HANDLES.HWND_MAIN);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    OwnedPen grid(CreatePen(PS_DASHDOTDOT, 1, RGB(200, 200, 200)));
    OwnedPen tick(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    const float vres = static_cast<float>(GetDeviceCaps(dc, VERTRES));
    const float hres = static_cast<float>(GetDeviceCaps(dc, HORZRES));
    OwnedFont font(MAKE_PLOT_FONT(NEAREST_INT(vres / 80.0f), NEAREST_INT(hres / 220.0f), 400));

    float step = 0.0f, start = 0.0f;
    GET_DIST_STPH(rec, step, start);
    for (const GRID_LINE& line : GRID_LINE_VALUES(xmin, xmax, step, start)) {
        int px = 0, py = 0;
        // Only px is used here; ymin merely supplies a valid y for the conversion.
        CONVERT_WORLD_TO_PIXELS(rec, line.value, ymin, px, py);
        ADD_VERT_GRID(dc, rec, px, grid.get());
        if (line.labelled && label_rgn) GRID_LABEL(dc, label_rgn, line.value, step, px, font.get(), tick.get());
    }
    // An empty y range still leaves the vertical lines and their numbers drawn.
    if (ymin < ymax) {
        GET_DIST_STPV(rec, step, start);
        for (const GRID_LINE& line : GRID_LINE_VALUES(ymin, ymax, step, start)) {
            int px = 0, py = 0;
            CONVERT_WORLD_TO_PIXELS(rec, xmin, line.value, px, py);
            ADD_HORZ_GRID(dc, rec, py, grid.get());
        }
    }
}
