#include "shell/MainWindowScrollingWin.h"

#include "plot/PaintingWin.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/ZoomOrganizerWin.h"
#include "shell/MainWindowScrolling.h"

bool SCROLL_SCREEN(int direction) {
    if (!SCROLL_X_WINDOW(direction, MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX, MAIN_VIEW_STATE.DATA_XMIN,
                         MAIN_VIEW_STATE.DATA_XMAX))
        return false;
    if (MAIN_VIEW_STATE.VERT_AUTOSCALE) GET_GLIMPSE(2);   // y refitted to what is now in view
    else AFTERUPDATESP(2);
    DBLCLICKINRGN(3);   // the view saved by the strip's toggle no longer applies
    return true;
}
