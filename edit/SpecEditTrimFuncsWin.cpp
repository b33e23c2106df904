#include "edit/SpecEditTrimFuncsWin.h"

#include "edit/SpecUNDO.h"
#include "plot/PaintingWin.h"
#include "plot/SecRgnViewer.h"

void ORGANIZE_TRIMMING(int side) {
    const EditRollback keep(MAIN_VIEW_STATE.CROSS_SPEC);   // the cut spectrum
    if (!TRIM_AT_CROSSHAIR(side)) return;   // undo state and x range are done there
    SEC_SCREEN_SETUP();
    AFTERUPDATESP(1);
}
