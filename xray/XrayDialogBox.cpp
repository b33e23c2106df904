/*
 * Zeroes the diffraction counters, then calls the shared array allocator with DIFF_FREE.
 */
#include "xray/XrayDialogBox.h"

#include "xray/XrayDataAndFileManager.h"

void CLEAN_UP_AFTER_XRAY() {
    NUM_DIFF_FILES = 0;
    CURRENT_DIFF = 0;
    int rows = 0;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, rows, DIFF_FREE, ok);
}
