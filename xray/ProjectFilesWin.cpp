/*
 * Runs the save dialog and makes the project folder, ignoring whether that succeeded.
 */
#include "xray/ProjectFilesWin.h"

#include <string>

#include "spectra/SpecDataFileExportWin.h"
#include "xray/ProjectFiles.h"

void SAVE_XRAY_PROJECT() {
    if (NUM_SPECTRA < 1 || !X_RAY_PEAK_STORE.MADE) return;
    std::string chosen;
    if (!GET_SAVEAS_FILENAME(chosen)) return;
    SAVE_XRAY_PROJECT_AS(chosen);
}
