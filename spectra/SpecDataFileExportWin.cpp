#include "spectra/SpecDataFileExportWin.h"

#include <commdlg.h>

#include <algorithm>

#include "shell/FilePaths.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataFileExport.h"
#include "spectra/SpecDataManager.h"

namespace {

bool PRIMARY_LOADED() { return SPECDATA_MADE() && PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA; }

// The file the primary spectrum came from: what Save writes.
std::string PRIMARY_FILE() { return PRIMARY_LOADED() ? CLEAN_PATH(SPECDATA.PATH[SLOT(PRIMARY_SPEC)]) : std::string(); }

// The overwrite question with the file it is about on a second line; a long path keeps
// its end, which names the file.
std::string OVERWRITE_QUESTION(const std::string& path) {
    return TEXT_NAMING_FILE(TXT_SAVE_OVERWRITE, path);
}

void SAVE_AS() {
    for (;;) {
        std::string chosen;
        if (!GET_SAVEAS_FILENAME(chosen)) return;
        OUTPUTFILENAME = STRIP_DEFAULT_EXTENSION(chosen);
        if (PATH_EXISTS(OUTPUTFILENAME) && CALLMESSAGEBOX(TXT_SAVE_EXISTS, TTL_SAVE_EXISTS, MB_YESNO) == IDNO)
            continue;
        SAVEOUTPUTFILE(OUTPUTFILENAME);
        return;
    }
}
}  // namespace

// Save writes the primary spectrum back to its own file, never to whatever file was
// opened or named last, and asks naming that file.
void ORGANIZE_SAVEFILE(int mode) {
    if (mode == 1) {
        SAVE_AS();
        return;
    }
    if (mode != 2) return;
    if (!PRIMARY_LOADED()) {
        SAVEOUTPUTFILE({});   // says that there is nothing to write
        return;
    }
    const std::string target = PRIMARY_FILE();
    if (target.empty()) {
        SAVE_AS();
        return;
    }
    if (PATH_EXISTS(target) && CALLMESSAGEBOX(OVERWRITE_QUESTION(target), TTL_SAVE_OVERWRITE, MB_YESNO) == IDNO) {
        SAVE_AS();
        return;
    }
    SAVEOUTPUTFILE(target);
}

bool GET_SAVEAS_FILENAME(std::string& name) {
    if (SAVEAS_DIALOG_HOOK) return SAVEAS_DIALOG_HOOK(name);
    std::string from = PRIMARY_FILE();
    if (from.empty()) from = TRIM(CLEAN_PATH(WORK_FILE));
    FILE_DIALOG_REQUEST request;
    request.SAVE = true;
    request.FILTER = SAVE_FILTER;
    request.TITLE = "Spectrum Data File";
    request.FOLDER = FOLDER_OF(from);
    request.DEFAULT_EXTENSION = "*.*";
    request.FLAGS = OFN_HIDEREADONLY;   // no overwrite prompt of the platform: the program asks its own
    std::string file;
    if (!FILE_DIALOG(request, file)) return false;
    name = file;
    return true;
}

void SAVEOUTPUTFILE(const std::string& path) {
    const SAVE_STATUS status = WRITE_SPECTRUM_FILE(path);
    const char* failed = SAVE_STATUS_TEXT(status);
    if (!failed) return;
    // a file that could not be written is named: the user must know which one is not saved
    CALLMESSAGEBOX(status == SAVE_STATUS::WRITE_FAILED ? TEXT_NAMING_FILE(failed, CLEAN_PATH(path)) : std::string(failed),
                   TTL_SAVE_ERROR, MB_OK);
}
