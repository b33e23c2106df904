// Evaluation of a released zoom drag: which region owns it, whether a box in the main
// plot holds data, the new main view or the step back in the history, and the x range
// of a drag in the overview strip. Portable core: the Win32 half draws the rubber bands
// and runs the refresh that each result asks for.
#pragma once
#include "shell/Veldrimaxglobals.h"

// True when the box (main view world units) reaches the drawn rows of any loaded
// spectrum, hidden ones included, between its points nearest to XLO and XHI.
bool ZOOM_IN(float XLO, float XHI, float YLO, float YHI);

enum : int { DICTATE_NONE = 0, DICTATE_MAIN = 1, DICTATE_STRIP = 2 };
// The region that evaluates a drag from p to q: the press point decides when it lies
// strictly inside MAIN_VIEW() or STRIP_VIEW(), else the release point.
int DICTATE_TARGET(const PIXEL_POINT& p, const PIXEL_POINT& q);

// What the Win32 half does after a main-plot zoom has been evaluated.
enum class ZOOM_FOLLOW {
    NOTHING,          // too short or flat: nothing at all
    STACK_REPAINT,    // stacked box: bands rebuilt; invalidate the gap and the main frame
    GLIMPSE,          // GET_GLIMPSE(2)
    REFRESH,          // AFTERUPDATESP(2)
    ERASE_BAND,       // nothing changed: erase the rubber band (ZOOM_BOX 3)
    STRIP_REPAINT,    // strip drag fitted to the primary spectrum: ADJUSTZRGN, invalidate
};
// Main plot, press p and release q: sets the main view (or steps back in the history)
// and ZOOMED_OUT. The caller then runs the follow-up and, unless NOTHING came back,
// forgets the strip's saved view and refreshes the File Manager buttons.
ZOOM_FOLLOW ZOOM_MAIN_VIEW(const PIXEL_POINT& p, const PIXEL_POINT& q);
// Overview strip, press p and release q (the rubber band already erased): sets the main
// view's x range and, without vertical fitting, its y range from the primary spectrum.
ZOOM_FOLLOW ZOOM_ERR_VIEW(const PIXEL_POINT& p, const PIXEL_POINT& q);
