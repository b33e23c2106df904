/*
 * Divides the peak list's width among its columns in whole pixels.
 */
#include "xray/XrayDlgSetUpRoutines.h"

std::array<int, 8> PEAK_LIST_COLUMN_WIDTHS(int w) {
    return {w / 3, w / 10, w / 10, w / 10, w / 3, w / 4, w / 3, w / 4};
}
