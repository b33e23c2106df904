#include "shell/ProgramSetupAndCleanUpWin.h"

#include "shell/FilePaths.h"
#include "shell/PreferencesDialog.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataManagerWin.h"

std::string GET_PROGRAM_FOLDER(std::string* unusable) {
    std::string shown;
    const auto own = OWN_PROGRAM_FILE(&shown);
    // Without a name the '?'s stand: no file beside the program is then found or written,
    // rather than one in another folder.
    const std::string folder = TRIM_RIGHT(SPLIT_PROGRAM_NAME(own.value_or(shown)).FOLDER);
    if (!own && unusable) *unusable = folder;
    return folder;
}

void SAY_PROGRAM_FOLDER_NOT_ANSI(const std::string& folder) {
    CALLMESSAGEBOX_WHOLE(TEXT_NAMING_FILE(TXT_PROGRAM_FOLDER_NOT_ANSI, folder, 300), TTL_NAME_NOT_ANSI);
}

// A path beside the program; the folder is found once when nothing (a test) set it.
static std::string BESIDE_PROGRAM(const std::string& sub) {
    if (PROGRAM_FOLDER.empty()) PROGRAM_FOLDER = GET_PROGRAM_FOLDER();
    return PROGRAM_PATH(sub);
}

void SET_UP_FOLDERS() {
    for (const char* folder : WORKING_FOLDERS) {
        const std::string path = BESIDE_PROGRAM(folder);
        if (!IS_FOLDER(path)) MAKE_FOLDER(path);   // outcome not examined: users test again
    }
}

void SET_UP_RAND_BRUSHES() { FILL_RAND_BRUSH(); }

static std::string REF_FILE_PATH;   // kept by action 1 for action 2

void SET_UP_REF_FILE(int action) {
    if (action == REF_FILE_WRITE) {
        REF_FILE_PATH = BESIDE_PROGRAM(REF_FILE_NAME);
        WRITE_TEXT_LINES(REF_FILE_PATH, CITATION_LINES());   // a read-only folder: no file, no message
    } else if (action == REF_FILE_SHOW) {
        if (!REF_FILE_PATH.empty()) DISPLAY_FILE_IN_NOTEPAD(REF_FILE_PATH);
    }
}

void INI_PREF_SETUP(int action) {
    const std::string path = BESIDE_PROGRAM(PREF_FILE_NAME);
    if (action == PREF_LOAD)
        READ_PREFERENCES_FILE(path);
    else if (action == PREF_SAVE)
        if (!WRITE_PREFERENCES_FILE(path))   // a failed write keeps the old file whole
            CALLMESSAGEBOX(TEXT_NAMING_FILE(TXT_PREFERENCES_NOT_WRITTEN, path), TTL_PREFERENCES_NOT_WRITTEN, MB_OK);
}

void FREE_SPECDATA_POINTERS() { SPECDATA = SPECDATA_RECORD{}; }
