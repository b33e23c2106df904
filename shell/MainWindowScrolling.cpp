/*
 * Shifts both ends of the x window by one amount, shortened at a data limit, so its width is kept;
 * the result is then checked and the saved ends restored if it does not fit.
 */
#include "shell/MainWindowScrolling.h"

bool SCROLL_X_WINDOW(int direction, float& xmin, float& xmax, float data_xmin, float data_xmax) {
    const float old_min = xmin, old_max = xmax;
    const float step = (xmax - xmin) / 3.0f;
    if (direction == 1) {
        if (xmax == data_xmax) return false;
        if (!(xmax + step > data_xmax)) {
            xmin += step;
            xmax += step;
        } else {
            // For 20 to 50 with data ending at 55, the step of 10 shrinks to 5: 25 to 55.
            const float shift = data_xmax - xmax;   // back onto the limit, also from beyond it
            xmin += shift;
            xmax += shift;
        }
    } else if (direction == 2) {
        if (!(data_xmin < xmin)) return false;
        if (!(xmin - step < data_xmin)) {
            xmin -= step;
            xmax -= step;
        } else {
            const float shift = data_xmin - xmin;
            xmin += shift;
            xmax += shift;
        }
    }
    // A view of 10 to 50 over data 0 to 30 arrives here as -10 to 30 and is refused.
    if (data_xmin <= xmin && xmax <= data_xmax && xmin <= xmax) return true;
    xmin = old_min;
    xmax = old_max;
    return false;
}
