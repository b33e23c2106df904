/*
 * Links the crosshair's data point to screen pixels and builds the status texts for crosshair and
 * mouse. The functions read the shared MAIN_VIEW_STATE without assigning to it: picking and
 * stepping hand back a slot or point for the caller to store. Slots and points count from 1, and
 * SLOT turns them into array indexes.
 */
#include "plot/CrossHairs.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnArrays.h"
#include "shell/StatFncts.h"

#include <algorithm>

namespace {
// The slot is tested first, so NUMDATA is read only for a slot that has data.
bool POINT_EXISTS(int s, int k) { return SLOT_HAS_DATA(s) && k >= 1 && k <= SPECDATA.NUMDATA[SLOT(s)]; }

std::string VALUE_TEXT(float v) {
    std::string t = FLOAT_TEXT(v, 3);
    const auto a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
}
}  // namespace

bool CROSS_PIXEL(PIXEL_POINT& p) {
    const auto& v = MAIN_VIEW_STATE;
    if (!POINT_EXISTS(v.CROSS_SPEC, v.CROSS_POINT)) return false;
    RGN_VIEW band;
    SHARERGN(band, v.CROSS_SPEC);
    // The height comes from the data point but the column from CROSS_X, both converted in the band
    // of the crosshair's own spectrum.
    CONVERT_WORLD_TO_PIXELS(band, v.CROSS_X, SPECDATA.Y[SLOT(v.CROSS_SPEC)][SLOT(v.CROSS_POINT)], p.X, p.Y);
    return true;
}

bool CROSSHAIR_PICK(const PIXEL_POINT& p, int& slot, int& point) {
    float wx = 0.0f, wy = 0.0f;
    bool ok = true;
    CONVERT_PIXELS_TO_WORLD(MAIN_VIEW(), wx, wy, p.X, p.Y, ok);
    const int s = MAIN_VIEW_STATE.STACK_MODE ? MAIN_VIEW_STATE.SPEC_RGN_HIT : PRIMARY_SPEC;
    if (s < 1 || s > NUM_SPECTRA) return false;
    // From here slot and point are overwritten even if the final check returns false; the earlier
    // return leaves them untouched.
    slot = s;
    point = NEAR_INDEX_IN_SLOT(wx, s);
    return POINT_EXISTS(s, point);
}

int CROSSHAIR_STEP_INDEX(int d) {
    const auto& v = MAIN_VIEW_STATE;
    if (!v.CROSSHAIR_ON || v.CROSS_SPEC < 1 || v.CROSS_SPEC > NUM_SPECTRA || !SLOT_HAS_DATA(v.CROSS_SPEC))
        return 0;
    int k = v.CROSS_POINT;
    if (d == 1)
        k = std::max(v.CROSS_POINT - 1, 1);
    else if (d == 2)
        k = std::min(v.CROSS_POINT + 1, SPECDATA.NUMDATA[SLOT(v.CROSS_SPEC)]);
    // Zero means no move. At point 1 with d = 1, max(0, 1) gives 1 again, so the result is 0; the
    // last point behaves likewise for d = 2.
    return k == v.CROSS_POINT ? 0 : k;
}

std::string CROSSHAIR_STATUS_TEXT() {
    const auto& v = MAIN_VIEW_STATE;
    if (!v.CROSSHAIR_ON || !POINT_EXISTS(v.CROSS_SPEC, v.CROSS_POINT)) return {};
    const auto k = SLOT(v.CROSS_POINT), s = SLOT(v.CROSS_SPEC);
    return "(Crosshairs) X: " + VALUE_TEXT(SPECDATA.X[s][k]) + "   Y: " + VALUE_TEXT(SPECDATA.Y[s][k]) + " ";
}

std::string MOUSE_STATUS_TEXT(const PIXEL_POINT& p) {
    if (NUM_SPECTRA < 1) return {};
    RGN_VIEW rec;
    if (MOUSEINRGN(p, MAIN_VIEW())) {
        const int s = MAIN_VIEW_STATE.STACK_MODE ? MAIN_VIEW_STATE.SPEC_RGN_HIT : PRIMARY_SPEC;
        if (s < 1 || s > NUM_SPECTRA) return {};
        // The y value is read on the scale of the spectrum's own band, not that of the whole main
        // view.
        SHARERGN(rec, s);
    } else if (MOUSEINRGN(p, STRIP_VIEW())) {
        rec = STRIP_VIEW();
    } else {
        return {};
    }
    float x = 0.0f, y = 0.0f;
    bool ok = true;
    CONVERT_PIXELS_TO_WORLD(rec, x, y, p.X, p.Y, ok);
    return "(Mouse) X: " + VALUE_TEXT(x) + "   Y:" + VALUE_TEXT(y) + " ";
}
