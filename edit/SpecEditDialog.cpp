/*
 * Turns the positions of the page's two up-down controls into the noise amplitude and the curve
 * fit. The last positions kept in SPECEDIT_PAGE tell the caller whether a repaint is due.
 */
#include "edit/SpecEditDialog.h"

#include <cstdlib>

#include "edit/CREfuncs.h"
#include "shell/StatFncts.h"
#include "shell/Veldrimaxglobals.h"

float SPECEDIT_NOISE_AMPLITUDE(float b, int p) {
    // With b = 2, position 5 gives 3 and position -3 gives 1; position -1 gives b again, the same
    // as 0.
    if (p >= 0) return b + static_cast<float>(p) * (b / 10.0f);
    return (b + b) / (static_cast<float>(std::abs(p)) + 1.0f);
}

void SPECEDIT_START_PAGE() {
    float mean = 0.0f;
    FIND_NOISE_STDDEV(MANCRE_NOISE, mean);   // unchanged without a usable primary spectrum
    MANCRE_NOISE = MANCRE_NOISE / 1.8f;
    SPECEDIT_PAGE.BASE_NOISE = MANCRE_NOISE;
    SPECEDIT_PAGE.LAST_NOISE_POS = 0;
    SPECEDIT_PAGE.LAST_SLOPE_POS = 0;
}

bool SPECEDIT_NOISE_MOVED(int p) {
    // Starting from the fixed base keeps repeated notifications from compounding.
    MANCRE_NOISE = SPECEDIT_NOISE_AMPLITUDE(SPECEDIT_PAGE.BASE_NOISE, p);
    if (p == SPECEDIT_PAGE.LAST_NOISE_POS) return false;
    SPECEDIT_PAGE.LAST_NOISE_POS = p;
    return true;
}

bool SPECEDIT_SLOPE_MOVED(int p) {
    FIND_MANCRE_COEF(p);
    if (p == SPECEDIT_PAGE.LAST_SLOPE_POS) return false;
    SPECEDIT_PAGE.LAST_SLOPE_POS = p;
    return true;
}

void SPECEDIT_AFTER_APPLY() {
    MANCRE_ZONE = {0.0f, 0.0f};
    SPECEDIT_PAGE.LAST_NOISE_POS = 0;
    SPECEDIT_PAGE.LAST_SLOPE_POS = 0;
    MODE_FLAGS.MANCRE_RIGHT_SET = false;
    MODE_FLAGS.MANCRE_LEFT_SET = false;
}
