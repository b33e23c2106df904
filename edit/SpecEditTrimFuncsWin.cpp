#include "edit/SpecEditTrimFuncsWin.h"

#include <algorithm>

#include "plot/MainRgnViewer.h"
#include "plot/SpecRgnArrays.h"

void ORGANIZE_TRIMMING(int) {}

void RESET_XVALS() {
    auto& V = MAIN_VIEW_STATE;
    V.DATA_XMIN = FIND_ALL_SPEC_MINX();
    V.DATA_XMAX = FIND_ALL_SPEC_MAXX();
    MAIN_RGN_WINDOW.XMIN = std::max(MAIN_RGN_WINDOW.XMIN, V.DATA_XMIN);   // the view stays inside the data
    MAIN_RGN_WINDOW.XMAX = std::min(MAIN_RGN_WINDOW.XMAX, V.DATA_XMAX);
    ADJUST_SPECRGNS();   // every slot's painting bounds for the new limits
}
