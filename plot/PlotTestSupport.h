// Test helpers: a clean plot state and spectra put straight into the collection.
#pragma once
#include "plot/MainRgnViewer.h"
#include "plot/SpecRgnArrays.h"
#include "shell/Veldrimaxglobals.h"

#include <vector>

// The 1000 by 400 plot box gives one pixel per unit for x 0..1000, so expected values can be
// worked out by hand. Display arrays are made last, from the cleared state.
inline void RESET_PLOT_STATE() {
    SPECDATA = SPECDATA_RECORD{};
    NUM_SPECTRA = 0;
    PRIMARY_SPEC = 0;
    MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
    SPEC_DISPLAY_ARRAYS = SPEC_DISPLAY_ARRAYS_RECORD{};
    PREFERENCES.X_DIRECTION = 1;
    MAIN_RGN_WINDOW = SEC_RGN_WINDOW = VIEW_WINDOW{};
    MAIN_RGN_BOX = PIXEL_BOX{0, 0, 1000, 400};
    SEC_RGN_BOX = PIXEL_BOX{0, 450, 1000, 500};
    HOLD_SPECRGN_ARRAYS(SPECRGN_MAKE);
}

// Appends a spectrum to the collection without any layout.
inline void PUT_SPECTRUM(const std::vector<float>& x, const std::vector<float>& y, bool active = true) {
    // The vectors run in parallel: each gets exactly one entry per spectrum, and the count goes up
    // only once all are filled.
    auto& d = SPECDATA;
    d.NAME.push_back("spec" + std::to_string(d.NAME.size() + 1));
    d.PATH.push_back("C:\\data\\" + d.NAME.back() + ".txt");
    d.X.push_back(x);
    d.Y.push_back(y);
    // An empty y gives the extremes 0 and 0.
    float lo = y.empty() ? 0.0f : y[0], hi = lo;
    for (float v : y) { lo = std::min(lo, v); hi = std::max(hi, v); }
    d.Y_EXTREMES.push_back({lo, hi});
    d.STACK_BUFF.push_back(0.0f);
    d.SCALE_FACT.push_back(1.0f);
    d.ABS_SCALE.push_back(1.0f);
    d.WAVE_INFO.push_back(0.0f);
    d.NUMDATA.push_back(static_cast<int>(x.size()));
    d.DTYPE.push_back(0);
    d.ACTIVE.push_back(active ? 1 : 0);
    // The reset leaves this counter alone, so serials stay unique from one test to the next.
    d.SERIAL.push_back(++LAST_SPEC_SERIAL);
    ++NUM_SPECTRA;
}

// Loads a spectrum the way opening a file drives the plot: the first one resets the view.
inline void LOAD_SPECTRUM(const std::vector<float>& x, const std::vector<float>& y, bool active = true) {
    PUT_SPECTRUM(x, y, active);
    // Tested after the append, so 1 means the first spectrum. Later ones update the data's x range
    // but leave the view alone.
    if (NUM_SPECTRA == 1) {
        PRIMARY_SPEC = 1;
        MAIN_VIEW_STATE.ZOOMED_OUT = true;
        MAINRGNRESET();
    } else {
        MAIN_VIEW_STATE.DATA_XMIN = FIND_ALL_SPEC_MINX();
        MAIN_VIEW_STATE.DATA_XMAX = FIND_ALL_SPEC_MAXX();
    }
    HOLD_SPECRGN_ARRAYS(SPECRGN_ADD);
}

inline std::vector<float> RAMP(int n, float x0, float dx) {
    std::vector<float> v(static_cast<std::size_t>(n));
    // Each value comes from its index, so rounding does not build up; RAMP(1001, 100, 1) ends at
    // 1100.
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = x0 + static_cast<float>(i) * dx;
    return v;
}
