#include "edit/SpecEditTrimFuncsWin.h"

#include "plot/PaintingWin.h"
#include "plot/SecRgnViewer.h"

void ORGANIZE_TRIMMING(int side) {
    if (!TRIM_AT_CROSSHAIR(side)) return;   // undo state and x range are done there
    SEC_SCREEN_SETUP();
    AFTERUPDATESP(1);
}
