#include "edit/SpecEditTrimFuncs.h"

#include <algorithm>

#include "edit/SpecUNDO.h"
#include "plot/MainRgnViewer.h"
#include "shell/Veldrimaxglobals.h"

void RESET_XVALS() {
    auto& v = MAIN_VIEW_STATE;
    v.DATA_XMIN = FIND_ALL_SPEC_MINX();
    v.DATA_XMAX = FIND_ALL_SPEC_MAXX();
    MAIN_RGN_WINDOW.XMIN = std::max(MAIN_RGN_WINDOW.XMIN, v.DATA_XMIN);
    MAIN_RGN_WINDOW.XMAX = std::min(MAIN_RGN_WINDOW.XMAX, v.DATA_XMAX);
    // A view that no longer meets the data (scrolled away from a cut, say) would show an
    // empty plot: show all data instead.
    if (!(MAIN_RGN_WINDOW.XMIN < MAIN_RGN_WINDOW.XMAX) && NUM_SPECTRA >= 1) {
        v.ZOOMED_OUT = true;
        MAINRGNRESET();
    }
    auto& d = SPEC_DISPLAY_ARRAYS;
    const int count = NUM_SPECTRA;
    for (int i = 1; i <= count; ++i) {
        float ymin = 0.0f, ymax = 0.0f;
        SPEC_Y_EXTREMES(i, ymin, ymax);
        const std::size_t k = SLOT(i);
        if (d.MIN_HORZ.size() > k && d.MAX_HORZ.size() > k && d.MIN_VERT.size() > k && d.MAX_VERT.size() > k) {
            d.MIN_HORZ[k] = v.DATA_XMIN;
            d.MAX_HORZ[k] = v.DATA_XMAX;
            d.MIN_VERT[k] = ymin;
            d.MAX_VERT[k] = ymax;
        }
        if (SPECDATA.Y_EXTREMES.size() > k) SPECDATA.Y_EXTREMES[k] = {ymin, ymax};
    }
}

bool TRIM_AT_CROSSHAIR(int mode) {
    if (mode != 1 && mode != 2) return false;
    const auto& v = MAIN_VIEW_STATE;
    const int s = v.CROSS_SPEC, p = v.CROSS_POINT;
    if (!v.CROSSHAIR_ON || s < 1 || s > NUM_SPECTRA || SPECDATA.NUMDATA.size() < static_cast<std::size_t>(s))
        return false;
    auto& x = SPECDATA.X[SLOT(s)];
    auto& y = SPECDATA.Y[SLOT(s)];
    const int n = SPECDATA.NUMDATA[SLOT(s)];
    if (p < 1 || p > n || static_cast<int>(x.size()) < n || static_cast<int>(y.size()) < n) return false;
    const bool reversed = PREFERENCES.X_DIRECTION == 2;
    const bool drop_before = (mode == 1) != reversed;
    if (mode == 1 && !reversed && p == 1) return false;

    // The store records the primary spectrum: act on the cut one for the length of the cut.
    const int primary = PRIMARY_SPEC;
    PRIMARY_SPEC = s;
    int u = 0, r = 0;
    UNDO_STORE_ACTION(UNDO_REGISTER, 0, u, r);   // nothing when it is registered already
    if (drop_before) {
        std::copy(x.begin() + (p - 1), x.begin() + n, x.begin());
        std::copy(y.begin() + (p - 1), y.begin() + n, y.begin());
        SPECDATA.NUMDATA[SLOT(s)] = n - p + 1;
    } else {
        SPECDATA.NUMDATA[SLOT(s)] = p;
    }
    UNDO_STORE_ACTION(UNDO_RECORD, 0, u, r);
    PRIMARY_SPEC = primary;
    RESET_XVALS();
    return true;
}
