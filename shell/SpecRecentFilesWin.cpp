#include "shell/SpecRecentFilesWin.h"

#include "resources/resource.h"
#include "shell/FilePaths.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/ProgramSetupAndCleanUpWin.h"
#include "shell/SpecRecentFiles.h"
#include "spectra/SpecDataManagerWin.h"

namespace {

// Puts the list's separator above Exit (once per menu), then reads the list file,
// making the working folders first when its folder is missing.
void LOAD_LIST() {
    RECENT_LIST = RECENT_FILES_RECORD{};   // a fresh list for this main window
    HMENU menu = GetMenu(WINDOW_HANDLES.HWND_MAIN);
    if (menu && GetMenuState(menu, IDM_RECENT_SEPARATOR, MF_BYCOMMAND) == static_cast<UINT>(-1))
        InsertMenuA(menu, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, IDM_RECENT_SEPARATOR, nullptr);
    if (PROGRAM_FOLDER.empty()) PROGRAM_FOLDER = GET_PROGRAM_FOLDER();
    const std::string folder = PROGRAM_PATH("RecentFiles\\");
    if (!IS_FOLDER(folder)) SET_UP_FOLDERS();
    RECENT_FILES_LOAD(folder);
}

// Each shown entry, the newest at the top, stands directly above the separator.
void REBUILD_MENU_ITEMS() {
    HMENU menu = GetMenu(WINDOW_HANDLES.HWND_MAIN);
    if (!menu) return;
    for (const auto& [id, text] : RECENT_MENU_ITEMS()) {
        RemoveMenu(menu, static_cast<UINT>(id), MF_BYCOMMAND);
        InsertMenuA(menu, IDM_RECENT_SEPARATOR, MF_BYCOMMAND | MF_STRING | MF_ENABLED, static_cast<UINT_PTR>(id),
                    text.c_str());
    }
}

// Opens entry n by the replacing open of a named file; for a file that is gone the
// opening says so, and the entry stays.
void OPEN_ENTRY(int n) {
    const std::string path = RECENT_ENTRY_PATH(n);
    if (path.empty()) return;
    WORK_FILE = path;
    READ_SPECDATA_FILE(3);
}
}  // namespace

void RECENT_FILES(int action, const std::string& name, const std::string& path, int n) {
    switch (action) {
    case 1: LOAD_LIST(); break;
    case 2: RECENT_FILES_ADD(name, path); break;
    case 3: REBUILD_MENU_ITEMS(); break;
    case 4: OPEN_ENTRY(n); break;
    default: break;
    }
}
