#include "spectra/SpecDataManagerWin.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "edit/SpecEditTrimFuncsWin.h"
#include "edit/SpecUNDOWin.h"
#include "plot/CrossHairsWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/SpecRgnArrays.h"
#include "raman-search/CreateLibraryFileWin.h"
#include "shell/MainDialogWin.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/SpecRecentFilesWin.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "spectra/SpecDataFileExport.h"
#include "spectra/SpecDataSortingFnctsWin.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDialogBox.h"
#include "xray/XrayPrefDialogRoutinesWin.h"

namespace {
std::string REMEMBERED_EXTENSION;   // of the last path the open dialog split

constexpr const char FILTER_ZIRVO[] =
    "ZIRVO Files (*.zirvo)|*.zirvo|Text Data Files (*.txt)|*.txt|Other Data Files (*.dat)|*.dat|All Files (*.*)|*.*|";
constexpr const char FILTER_TXT[] =
    "Text Files (*.txt)|*.txt|ZIRVO Files (*.zirvo)|*.zirvo|Other Data Files (*.dat)|*.dat|All Files (*.*)|*.*|";
constexpr const char FILTER_OTHER[] =
    "All Files (*.*)|*.*|ZIRVO Files (*.zirvo)|*.zirvo|Text Data Files (*.txt)|*.txt|Other Data Files (*.dat)|*.dat|";

// The main view covers all data and the overview strip the primary spectrum.
void FRESH_VIEW() {
    auto& V = MAIN_VIEW_STATE;
    CROSSHAIR_OFF();   // its point belonged to the spectra that were replaced
    V.ZOOMED_OUT = true;
    MAINRGNRESET();
    SEC_SCREEN_SETUP();
    if (V.STACK_MODE) ADJUSTZRGN(V.DATA_XMIN, V.DATA_XMAX, V.STACK_YMIN, V.STACK_YMAX);
    else ADJUSTZRGN(V.DATA_XMIN, V.DATA_XMAX, V.PILE_YMIN, V.PILE_YMAX);
}

// The X-ray peaks found for the previous primary spectrum mean nothing for the new one:
// while the panel is open its peak store is made empty and its lists follow. Then the new
// primary spectrum gets its first undo record.
void NEW_PRIMARY_SPECTRUM() {
    if (MODE_FLAGS.PANEL_OPEN == PANEL_OPEN_VALUE) {
        MANAGE_PEAK_INFO(PEAKS_CREATE);
        if (XRAY_PAGE.SORT_PEAK_LIST) XRAY_PAGE.SORT_PEAK_LIST(-99);
        if (XRAY_PAGE.UPDATE_PEAK_LIST) XRAY_PAGE.UPDATE_PEAK_LIST();
    }
    CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);
}

void CLOSING_REFRESH() {
    HOLD_SPECRGN_ARRAYS(SPECRGN_ADD);
    AFTERUPDATESP(1);
    HANDLE_FILEMANAGER_LISTVIEW();
    SET_UP_FILEMANAGER_BUTTONS();
    ENABLE_MAINDLG_TAB();
    PREPARE_TOOLBAR(TOOLBAR_REFRESH);
}

void ADD_TO_RECENT_FILES() {
    RECENT_FILES(2, SPECDATA.NAME[SLOT(NUM_SPECTRA)], SPECDATA.PATH[SLOT(NUM_SPECTRA)]);
}

// Reads WORK_FILE into the collection; false when nothing was loaded, after one message
// that says why. The file is read whole before the collection changes, so a failed
// replacing open keeps the spectra loaded.
bool LOAD_WORK_FILE(bool replace) {
    const SPEC_READ_STATUS st = LOAD_SPECTRUM_FILE(WORK_FILE, replace);
    switch (st) {
    case SPEC_READ_STATUS::LOADED: return true;
    case SPEC_READ_STATUS::CANNOT_OPEN: CALLMESSAGEBOX(TXT_READ_FAILED, TTL_READ_FAILED); break;
    case SPEC_READ_STATUS::MISSING: CALLMESSAGEBOX(OPEN_FAILURE_TEXT(st, WORK_FILE), TTL_FILE_MISSING); break;
    case SPEC_READ_STATUS::NO_POINTS: CALLMESSAGEBOX(OPEN_FAILURE_TEXT(st, WORK_FILE), TTL_NO_POINTS); break;
    }
    return false;
}

void OPEN_REPLACING(int mode) {
    if (!LOAD_WORK_FILE(true)) return;
    FRESH_VIEW();
    NEW_PRIMARY_SPECTRUM();
    ADD_TO_RECENT_FILES();
    if (mode == 1) CREATE_SEARCH_LIB(7);
    SET_UP_XRAY_PREF_BOX(WINDOW_HANDLES.HXRAY_PREF_PAGE);
    SET_TITLE_FROM_SLOT_1();
    CLOSING_REFRESH();
}

void OPEN_ADDING(int mode) {
    if (!LOAD_WORK_FILE(false)) return;
    // The display arrays hold NUM_SPECTRA entries before any per-spectrum value is written.
    if (NUM_SPECTRA > SPEC_DISPLAY_ARRAYS.MAX_SPEC_RGNS) HOLD_SPECRGN_ARRAYS(SPECRGN_ADD);
    if (NUM_SPECTRA == 1) {
        MAINRGNRESET();
        SEC_SCREEN_SETUP();
    } else {
        RESET_XVALS();
    }
    // Open Another leaves title, undo history, peak store and X-ray page alone even for a
    // first spectrum; a named add that fills an empty collection sets them up.
    if (mode == 4 && NUM_SPECTRA == 1) {
        NEW_PRIMARY_SPECTRUM();
        SET_UP_XRAY_PREF_BOX(WINDOW_HANDLES.HXRAY_PREF_PAGE);
        SET_TITLE_FROM_SLOT_1();
    }
    ADD_TO_RECENT_FILES();
    CLOSING_REFRESH();
}
}  // namespace

const char* OPEN_DIALOG_FILTER(const std::string& extension) {
    if (extension == ".zirvo") return FILTER_ZIRVO;
    if (extension == ".txt") return FILTER_TXT;
    return FILTER_OTHER;
}

bool GET_FILENAME() {
    std::string file = CLEAN_PATH(WORK_FILE).substr(0, 255);
    FILE_DIALOG_REQUEST request;
    if (!TRIM(file).empty()) {
        char full[MAX_PATH] = "";
        char* name_part = nullptr;
        if (GetFullPathNameA(file.c_str(), MAX_PATH, full, &name_part) > 0) {
            const std::string absolute = full;
            const std::size_t cut = absolute.find_last_of("\\/");
            const std::string name = cut == std::string::npos ? absolute : absolute.substr(cut + 1);
            const std::size_t dot = name.find_last_of('.');
            REMEMBERED_EXTENSION = dot == std::string::npos ? std::string() : name.substr(dot, 10);
            if (cut != std::string::npos) request.FOLDER = absolute.substr(0, cut + 1);
        }
    }
    request.FILTER = OPEN_DIALOG_FILTER(REMEMBERED_EXTENSION);
    request.TITLE = OPEN_DIALOG_TITLE;
    request.DEFAULT_EXTENSION = "*.*";
    request.FLAGS = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!FILE_DIALOG(request, file)) return false;
    WORK_FILE = file;
    return true;
}

std::string JOIN_COMMAND_LINE_ARGUMENTS(const std::string& command_line, bool& any) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, in_word = false;
    for (char c : command_line) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    any = words.size() > 1;
    if (!any) return {};
    std::string text = words[1].substr(0, 255);
    for (std::size_t k = 2; k < words.size(); ++k)
        text = (TRIM_RIGHT(text) + " " + TRIM_RIGHT(words[k].substr(0, 255))).substr(0, 255);
    return text;
}

void INI_DRAG() {
    bool any = false;
    const std::string text = JOIN_COMMAND_LINE_ARGUMENTS(COMMAND_LINE_HOOK ? COMMAND_LINE_HOOK : GetCommandLineA(), any);
    MODE_FLAGS.STARTUP_FILE = any;
    if (any) WORK_FILE = text;
}

void READ_SPECDATA_FILE(int mode) {
    switch (mode) {
    case 1:
        if (GET_FILENAME()) OPEN_REPLACING(1);
        break;
    case 2:
        if (GET_FILENAME()) OPEN_ADDING(2);
        break;
    case 3: OPEN_REPLACING(3); break;
    case 4: OPEN_ADDING(4); break;
    default: CLOSING_REFRESH(); break;
    }
}

DWORD DISPLAY_FILE_IN_NOTEPAD(const std::string& path) {
    const std::string file = TRIM(CLEAN_PATH(path));
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return 0;
    return START_SYSTEM_PROGRAM("notepad.exe", NOTEPAD_COMMAND_LINE(file));
}
