/*
 * Ties the portable undo store to the Win32 program. Preparing it installs the running-copy test
 * and the message callback that the store calls later; other actions go straight to the store, and
 * a loaded state is then redrawn.
 */
#include "edit/SpecUNDOWin.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "edit/SpecEditTrimFuncs.h"
#include "plot/PaintingWin.h"
#include "shell/FilePaths.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/ProgramSetupAndCleanUpWin.h"
#include "shell/WindowsFunctionsWin.h"

namespace {

// A numbered file belongs to a running copy when a main window of the program still
// has that handle (handles are system-wide and unique while the window lives).
bool IS_RUNNING_COPY(long long handle) {
    // Sign extension undoes the narrowing done at preparation: -5 in a file name becomes the
    // pointer-sized -5 again.
    HWND w = reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
    if (!IsWindow(w)) return false;
    // Windows reuses handles, so a live window counts only if its class matches too.
    char cls[64] = {};
    GetClassNameA(w, cls, static_cast<int>(sizeof cls));
    return std::strcmp(cls, "Veldrimax") == 0;
}

}  // namespace

void CREATE_APPEND_UNDO_FILE(int action) {
    // Lives until the refresh below has ended, so an exception there puts back both spectrum and
    // counter.
    const EditRollback keep(action == UNDO_BACK || action == UNDO_FORWARD ? PRIMARY_SPEC : 0);
    int undo = 0, redo = 0;
    if (UNDO_STORE_ACTION(action, 0, undo, redo)) {
        RESET_XVALS();
        AFTERUPDATESP(1);
    }
}

void CREATE_APPEND_UNDO_FILE(int action, HWND main_window) {
    if (action != UNDO_PREPARE) {
        CREATE_APPEND_UNDO_FILE(action);
        return;
    }
    if (!IS_FOLDER(PROGRAM_PATH("UndoRecords\\"))) SET_UP_FOLDERS();
    // Must precede UNDO_PREPARE, whose sweep would otherwise take running copies' files.
    SET_UNDO_RUNNING_COPY_TEST(IS_RUNNING_COPY);
    ON_UNDO_NOT_RECORDED = [](const std::string& text) { CALLMESSAGEBOX(text, TTL_UNDO_NOT_RECORDED); };
    const auto handle = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(main_window));
    int undo = 0, redo = 0;
    UNDO_STORE_ACTION(UNDO_PREPARE, handle, undo, redo);
}

void CREATE_APPEND_UNDO_FILE(int action, int, bool& undo_possible, bool& redo_possible) {
    int undo = 0, redo = 0;
    // Any other action leaves both answers false.
    if (action == UNDO_ASK) UNDO_STORE_ACTION(UNDO_ASK, 0, undo, redo);
    undo_possible = undo == 1;
    redo_possible = redo == 1;
}
