#include "shell/ProgramSetupAndCleanUpWin.h"

// The portable halves land separately; until both are there the calls are left out.
#if __has_include("shell/ProgramSetupAndCleanUp.h") && __has_include("shell/PreferencesDialog.h")
#include "shell/PreferencesDialog.h"
#include "shell/ProgramSetupAndCleanUp.h"
#define VX_SETUP_CORE 1
#endif
#include "shell/TextFiles.h"
#include "spectra/SpecDataManagerWin.h"

std::string GET_PROGRAM_FOLDER() {
    char buffer[MAX_PATH + 1] = "";
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n < MAX_PATH ? n : MAX_PATH);
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : TRIM_RIGHT(path.substr(0, cut + 1));
}

// The program folder, found once when nothing (a test) has set it.
static const std::string& PROGRAM_FOLDER_NOW() {
    if (PROGRAM_FOLDER.empty()) PROGRAM_FOLDER = GET_PROGRAM_FOLDER();
    return PROGRAM_FOLDER;
}

void SET_UP_FOLDERS() {
    const std::string& base = PROGRAM_FOLDER_NOW();
    for (const char* folder : WORKING_FOLDERS) {
        const std::string path = base + folder;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            CreateDirectoryA(path.c_str(), nullptr);   // outcome not examined: callers test again
    }
}

void SET_UP_RAND_BRUSHES() {
#ifdef VX_SETUP_CORE
    FILL_RAND_BRUSH();
#endif
}

static std::string REF_FILE_PATH;   // kept by action 1 for action 2

void SET_UP_REF_FILE(int action) {
    if (action == REF_FILE_WRITE) {
        REF_FILE_PATH = PROGRAM_FOLDER_NOW() + REF_FILE_NAME;
#ifdef VX_SETUP_CORE
        WRITE_TEXT_LINES(REF_FILE_PATH, CITATION_LINES());   // a read-only folder: no file, no message
#endif
    } else if (action == REF_FILE_SHOW) {
        if (!REF_FILE_PATH.empty()) DISPLAY_FILE_IN_NOTEPAD(REF_FILE_PATH);
    }
}

void INI_PREF_SETUP(int action) {
    const std::string path = PROGRAM_FOLDER_NOW() + PREF_FILE_NAME;
#ifdef VX_SETUP_CORE
    if (action == PREF_LOAD)
        READ_PREFERENCES_FILE(path);
    else if (action == PREF_SAVE)
        WRITE_PREFERENCES_FILE(path);   // a failed write keeps the old file whole
#else
    (void)action;
    (void)path;
#endif
}

void FREE_SPECDATA_POINTERS() { SPECDATA = SPECDATA_RECORD{}; }
