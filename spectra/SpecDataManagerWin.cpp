#include "spectra/SpecDataManagerWin.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "edit/SpecEditTrimFuncsWin.h"
#include "edit/SpecUNDOWin.h"
#include "plot/CrossHairsWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/SpecRgnArrays.h"
#include "raman-search/CreateLibraryFileWin.h"
#include "shell/FilePaths.h"
#include "shell/MainDialogWin.h"
#include "shell/MainWindowStatusBarWin.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/SpecRecentFilesWin.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "spectra/SpecDataFileExport.h"
#include "spectra/SpecDataRollback.h"
#include "spectra/SpecDataSortingFnctsWin.h"
#include "spectra/SpecSortingWin.h"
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

// Nothing shown for the previous primary spectrum stays; the new one gets its first undo
// record.
void NEW_PRIMARY_SPECTRUM() {
    FOLLOW_PRIMARY_SPECTRUM();
    CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);
}

void CLOSING_REFRESH() {
    FOLLOW_PRIMARY_SPECTRUM();   // an add into an empty collection gives a primary spectrum too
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

// A large open keeps the window busy for seconds: the wait cursor and the progress in
// the status bar say that it works, from the start of the reading to the end of the open.
class LARGE_OPEN_FEEDBACK {
  public:
    LARGE_OPEN_FEEDBACK() {
        const std::optional<unsigned long long> size = FILE_SIZE(CLEAN_PATH(WORK_FILE));
        if (!size || *size < LARGE_OPEN_BYTES) return;
        active_ = true;
        SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
        ON_READ_PROGRESS = [](std::size_t done, std::size_t total) {
            const auto percent = total == 0 ? 100ull : 100ull * done / total;
            SHOW("Reading " + std::to_string(percent) + "%");
        };
        SHOW("Reading 0%");
    }
    ~LARGE_OPEN_FEEDBACK() {
        if (!active_) return;
        ON_READ_PROGRESS = nullptr;
        DISPLAY_SBMSG(1, "Veldrimax");
        SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
    }
    LARGE_OPEN_FEEDBACK(const LARGE_OPEN_FEEDBACK&) = delete;
    LARGE_OPEN_FEEDBACK& operator=(const LARGE_OPEN_FEEDBACK&) = delete;
    // The points are read: what follows (sorting, the undo record, the plot) takes time too.
    void READ_DONE() const {
        if (active_) SHOW("Opening...");
    }

  private:
    static void SHOW(const std::string& text) {
        DISPLAY_SBMSG(1, text);
        if (HSTATUS_BAR) UpdateWindow(HSTATUS_BAR);   // no message is handled meanwhile
        if (OPEN_PROGRESS_SHOWN_HOOK) OPEN_PROGRESS_SHOWN_HOOK();
    }
    bool active_ = false;
};

// Replacing overwrites slot 1 in place: the collection is kept whole until the open is done.
void OPEN_REPLACING(int mode) {
    const LARGE_OPEN_FEEDBACK feedback;
    const UndoRecordsKept history;   // a failed open brings the old spectra back with their undo
    const CollectionRollback keep;
    if (!LOAD_WORK_FILE(true)) return;
    feedback.READ_DONE();
    FRESH_VIEW();
    NEW_PRIMARY_SPECTRUM();
    ADD_TO_RECENT_FILES();
    if (mode == 1) CREATE_SEARCH_LIB(7);
    SET_UP_XRAY_PREF_BOX(WINDOW_HANDLES.HXRAY_PREF_PAGE);
    SET_TITLE_FROM_SLOT_1();
    CLOSING_REFRESH();
}

void OPEN_ADDING(int mode) {
    const LARGE_OPEN_FEEDBACK feedback;
    if (!LOAD_WORK_FILE(false)) return;
    feedback.READ_DONE();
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
    std::string file = CLEAN_PATH(WORK_FILE);
    FILE_DIALOG_REQUEST request;
    if (!TRIM(file).empty()) {
        const auto [folder, name] = SPLIT_PROGRAM_NAME(FULL_PATH(file));
        const std::size_t dot = name.find_last_of('.');
        REMEMBERED_EXTENSION = dot == std::string::npos ? std::string() : name.substr(dot, 10);
        request.FOLDER = folder;
    }
    request.FILTER = OPEN_DIALOG_FILTER(REMEMBERED_EXTENSION);
    request.TITLE = OPEN_DIALOG_TITLE;
    request.DEFAULT_EXTENSION = "*.*";
    request.FLAGS = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!FILE_DIALOG(request, file)) return false;
    WORK_FILE = file;
    return true;
}

namespace {
template <class STRING>
STRING JOIN_ARGUMENTS(const STRING& command_line, bool& any) {
    using CHAR = typename STRING::value_type;
    std::vector<STRING> words;
    STRING word;
    bool quoted = false, in_word = false;
    for (CHAR c : command_line) {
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
    STRING text = words[1];
    for (std::size_t k = 2; k < words.size(); ++k) text += CHAR(' ') + words[k];
    return text;
}

// The name on the command line that cannot be used, as the code page writes it; told
// when the start-up file would be opened.
std::string REFUSED_STARTUP_NAME;
}  // namespace

std::string JOIN_COMMAND_LINE_ARGUMENTS(const std::string& command_line, bool& any) {
    return JOIN_ARGUMENTS(command_line, any);
}
std::wstring JOIN_COMMAND_LINE_ARGUMENTS(const std::wstring& command_line, bool& any) {
    return JOIN_ARGUMENTS(command_line, any);
}

void INI_DRAG() {
    bool any = false;
    REFUSED_STARTUP_NAME.clear();
    // The wide command line: the ANSI one has already lost letters outside the code page.
    const std::wstring line = COMMAND_LINE_HOOK ? COMMAND_LINE_HOOK : GetCommandLineW();
    const std::wstring text = JOIN_COMMAND_LINE_ARGUMENTS(line, any);
    MODE_FLAGS.STARTUP_FILE = any;
    if (!any) return;
    // Made whole now: Notepad, the title and the recent files need the full path, and a
    // relative one would name another file once the current folder is not this one.
    std::wstring whole = text;
    if (const DWORD need = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr); need > 0) {
        std::wstring full(need, L'\0');
        const DWORD got = GetFullPathNameW(text.c_str(), need, full.data(), nullptr);
        if (got > 0 && got < need) whole = full.substr(0, got);
    }
    std::string path;
    if (ANSI_PATH_OF(whole, path) == ANSI_PATH::NOT_ANSI) REFUSED_STARTUP_NAME = path;   // no box while the window is made
    else WORK_FILE = path;
}

void OPEN_STARTUP_FILE(int mode) {
    if (!REFUSED_STARTUP_NAME.empty()) {
        const std::string name = std::exchange(REFUSED_STARTUP_NAME, std::string());
        SAY_NAME_NOT_ANSI(name);
        return;
    }
    READ_SPECDATA_FILE(mode);
}

bool TAKE_DROPPED_FILE(HDROP drop) {
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);   // only the first file counts
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT got = length > 0 ? DragQueryFileW(drop, 0, wide.data(), length + 1) : 0;
    DragFinish(drop);
    if (got == 0) return false;
    wide.resize(got);
    std::string path;
    if (!TAKE_WIDE_PATH(wide, path)) return false;
    WORK_FILE = path;
    return true;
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
    if (!IS_FILE(file)) return 0;
    return START_SYSTEM_PROGRAM("notepad.exe", NOTEPAD_COMMAND_LINE(file));
}
