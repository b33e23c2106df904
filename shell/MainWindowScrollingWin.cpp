#include "shell/MainWindowScrollingWin.h"

#include "plot/PaintingWin.h"
#include "shell/MainWindowScrolling.h"

bool SCROLL_SCREEN(int direction) {
    if (!SCROLL_X_WINDOW(direction, MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX, MAIN_VIEW_STATE.DATA_XMIN,
                         MAIN_VIEW_STATE.DATA_XMAX))
        return false;
    AFTERUPDATESP(2);
    return true;
}
