// The overview strip: its world window (the whole primary spectrum), the zone that
// marks the main view in it, and the pixel rectangles of its highlight. Portable core.
#pragma once
#include "shell/Veldrimaxglobals.h"

// A pixel record: x of a window's XMIN, x of its XMAX, y of its YMIN, y of its YMAX.
struct ZONE_PIXELS { int XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0; };

struct SEC_RGN_STATE_RECORD {
    VIEW_WINDOW VIEW_ZONE;       // the main view in the primary spectrum's own units
    ZONE_PIXELS ZONE, COLUMN;    // as last drawn in the strip
    VIEW_WINDOW SAVED_VIEW;
    bool VIEW_SAVED = false;
};
inline SEC_RGN_STATE_RECORD SEC_RGN_STATE;

// Strip window := the primary spectrum's first and last x and its Y_EXTREMES.
void SEC_SCREEN_SETUP();
// VIEW_ZONE from the given window through the primary spectrum's band; false (nothing
// changed) when the main view's x range does not overlap XMIN..XMAX.
bool COMPUTE_VIEW_ZONE(float XMIN, float XMAX, float YMIN, float YMAX);
// The corners (XMIN, YMIN) and (XMAX, YMAX) of a world window as pixels of a region.
void CONVERT_RGN(const RGN_VIEW& rgn, const VIEW_WINDOW& w, ZONE_PIXELS& px);
// New zone and column pixels from VIEW_ZONE and the strip's window.
void COMPUTE_ZONE_PIXELS();
// The rectangles of a highlight: below and above the zone inside the column, and the
// column itself (corners in any order, as the platform orders them).
struct HIGHLIGHT_RECTS { PIXEL_BOX below, above, column; };
HIGHLIGHT_RECTS ZONE_RECTS(const ZONE_PIXELS& zone, const ZONE_PIXELS& column);
// The whole primary spectrum as the main view's window (for a double click outside the
// column); rounded to whole pixels of the main plot.
void FULL_PRIMARY_VIEW();
