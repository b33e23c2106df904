/*
 * Keeps the overview strip in step with the main view. The main view's corners go to pixels, then
 * to the primary spectrum's own units as VIEW_ZONE, and from there to strip pixels, from which the
 * highlight rectangles are built. The way back turns the strip's whole window into a main view.
 * SEC_RGN_WINDOW has to be set up before either path uses it.
 */
#include "plot/SecRgnViewer.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"

#include <algorithm>

void SEC_SCREEN_SETUP() {
    const int p = PRIMARY_SPEC;
    if (NUM_SPECTRA < 1 || !SLOT_HAS_DATA(p) || SLOT(p) >= SPECDATA.Y_EXTREMES.size()) return;
    SEC_RGN_WINDOW.XMIN = SPECDATA.X[SLOT(p)][0];
    // SLOT turns the point count into the index of the last point.
    SEC_RGN_WINDOW.XMAX = SPECDATA.X[SLOT(p)][SLOT(SPECDATA.NUMDATA[SLOT(p)])];
    SEC_RGN_WINDOW.YMIN = SPECDATA.Y_EXTREMES[SLOT(p)][0];
    SEC_RGN_WINDOW.YMAX = SPECDATA.Y_EXTREMES[SLOT(p)][1];
}

bool COMPUTE_VIEW_ZONE(float XMIN, float XMAX, float YMIN, float YMAX) {
    // The comparisons are strict, so ranges that merely touch do not count as overlapping.
    if (!(MAIN_RGN_WINDOW.XMIN < XMAX && XMIN < MAIN_RGN_WINDOW.XMAX)) return false;
    RGN_VIEW band;
    SHARERGN(band, PRIMARY_SPEC);
    auto& z = SEC_RGN_STATE.VIEW_ZONE;
    int px = 0, py = 0;
    bool ok = true;
    // Pixels are the common ground: the band shares the main plot's pixels but has its own world
    // units.
    CONVERT_WORLD_TO_PIXELS(MAIN_VIEW(), XMIN, YMIN, px, py);
    CONVERT_PIXELS_TO_WORLD(band, z.XMIN, z.YMIN, px, py, ok);
    CONVERT_WORLD_TO_PIXELS(MAIN_VIEW(), XMAX, YMAX, px, py);
    CONVERT_PIXELS_TO_WORLD(band, z.XMAX, z.YMAX, px, py, ok);
    return true;
}

void CONVERT_RGN(const RGN_VIEW& rgn, const VIEW_WINDOW& w, ZONE_PIXELS& px) {
    CONVERT_WORLD_TO_PIXELS(rgn, w.XMIN, w.YMIN, px.XMIN, px.YMIN);
    CONVERT_WORLD_TO_PIXELS(rgn, w.XMAX, w.YMAX, px.XMAX, px.YMAX);
}

void COMPUTE_ZONE_PIXELS() {
    auto& st = SEC_RGN_STATE;
    CONVERT_RGN(STRIP_VIEW(), st.VIEW_ZONE, st.ZONE);
    // The column takes its x range from the zone and its y range from the whole strip.
    const VIEW_WINDOW col{st.VIEW_ZONE.XMIN, st.VIEW_ZONE.XMAX, SEC_RGN_WINDOW.YMIN, SEC_RGN_WINDOW.YMAX};
    CONVERT_RGN(STRIP_VIEW(), col, st.COLUMN);
}

namespace {
PIXEL_BOX ORDERED(int x1, int y1, int x2, int y2) {
    return PIXEL_BOX{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
}  // namespace

HIGHLIGHT_RECTS ZONE_RECTS(const ZONE_PIXELS& zone, const ZONE_PIXELS& column) {
    HIGHLIGHT_RECTS r;
    r.below = ORDERED(zone.XMIN, column.YMIN, zone.XMAX, zone.YMIN);
    r.above = ORDERED(zone.XMIN, zone.YMAX, zone.XMAX, column.YMAX);
    r.column = ORDERED(column.XMIN, column.YMIN, column.XMAX, column.YMAX);
    return r;
}

void FULL_PRIMARY_VIEW() {
    // Both corners go through the view as it stands before either is written.
    VIEW_WINDOW w = MAIN_VIEW();
    CONVERTRGNVALSTOSP(SEC_RGN_WINDOW.XMIN, SEC_RGN_WINDOW.YMIN, w.XMIN, w.YMIN, PRIMARY_SPEC);
    CONVERTRGNVALSTOSP(SEC_RGN_WINDOW.XMAX, SEC_RGN_WINDOW.YMAX, w.XMAX, w.YMAX, PRIMARY_SPEC);
    MAIN_RGN_WINDOW = w;
}
