#include "edit/BaselineWithKovinWin.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "edit/SpecUNDOWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SpecRgnArrays.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/TextFiles.h"

namespace fs = std::filesystem;

namespace {

bool FILE_THERE(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

void DELETE_IF_THERE(const std::string& path) {
    if (!path.empty()) DeleteFileA(TRIM(path).c_str());
}

bool ARRAYS_EXIST() {
    return NUM_SPECTRA >= 1 && !SPECDATA.X.empty() && !SPECDATA.Y.empty() && !SPECDATA.NUMDATA.empty() &&
           PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA;
}

}  // namespace

bool GET_PATH_TO_KVSHELL() {
    KOVIN_GLOBALS.DRIVER_FOLDER = PROGRAM_PATH("KovinSoft\\");
    std::error_code ec;
    return fs::is_directory(fs::path(KOVIN_GLOBALS.DRIVER_FOLDER), ec);
}

bool CREATE_FILE_FOR_KOVIN(std::string& out_path, std::string& in_path) {
    if (!ARRAYS_EXIST()) return false;
    const std::vector<std::string> lines = KVOUT_LINES(PRIMARY_SPEC);
    if (lines.empty()) return false;   // fewer than 2 points
    const std::string folder = TRIM(KOVIN_GLOBALS.DRIVER_FOLDER);
    out_path = folder + "kvOut.kov";
    in_path = folder + "kvIn.kov";
    // An old result must never pass for this run's: it goes now and is not made again here.
    DELETE_IF_THERE(in_path);
    if (FILE_THERE(in_path)) return false;
    DELETE_IF_THERE(out_path);
    return WRITE_TEXT_LINES(out_path, lines);
}

bool CREATE_KOVIN_BATCH_FILE(std::string& batch_path) {
    const std::string folder = TRIM(KOVIN_GLOBALS.DRIVER_FOLDER);
    KOVIN_GLOBALS.ANSWERS_PATH = folder + "kvAuto.fill";
    if (!WRITE_TEXT_LINES(KOVIN_GLOBALS.ANSWERS_PATH, KVAUTO_LINES()) || !FILE_THERE(KOVIN_GLOBALS.ANSWERS_PATH))
        return false;
    batch_path = folder + "kvBatch.bat";
    if (!WRITE_TEXT_LINES(batch_path, {KVBATCH_LINE(KOVIN_GLOBALS.ANSWERS_PATH)})) return false;
    return FILE_THERE(batch_path);
}

HANDLE ACTIVATE_KOVIN(const std::string& folder, const std::string& batch_path) {
    const std::string dir = TRIM(folder);
    SetCurrentDirectoryA(dir.c_str());   // stays the driver's folder for the rest of the run
    // The interpreter by its full path and the batch file quoted, with AutoRun commands
    // off (/d): no blank in the path and no outside setting can change what runs.
    char system_dir[MAX_PATH] = {};
    const UINT len = GetSystemDirectoryA(system_dir, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return nullptr;
    const std::string interpreter = std::string(system_dir) + "\\cmd.exe";
    std::string command = "cmd.exe /d /c \"\"" + TRIM(batch_path) + "\"\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWMINNOACTIVE;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si,
                        &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

bool REPOPULATE_SPECDATA_WITH_INFO(const std::string& in_path) {
    if (!ARRAYS_EXIST() || !FILE_THERE(in_path)) return false;
    const int n = SPECDATA.NUMDATA[SLOT(PRIMARY_SPEC)];
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::string> bytes = READ_FILE_BYTES(in_path);
    while (!bytes) {
        const std::chrono::duration<float> waited = std::chrono::steady_clock::now() - start;
        if (waited.count() > KOVIN_GLOBALS.REOPEN_SECONDS) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bytes = READ_FILE_BYTES(in_path);
    }
    std::vector<float> values;
    if (!PARSE_KVIN(*bytes, n, values)) return false;
    return APPLY_KVIN_TO_PRIMARY(values);
}

void PERFORM_KOVIN() {
    if (!ARRAYS_EXIST()) return;
    SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
    auto& g = KOVIN_GLOBALS;
    bool done = false;
    if (GET_PATH_TO_KVSHELL() && CREATE_FILE_FOR_KOVIN(g.OUT_EXCHANGE_PATH, g.IN_EXCHANGE_PATH) &&
        CREATE_KOVIN_BATCH_FILE(g.BATCH_PATH) && FILE_THERE(g.OUT_EXCHANGE_PATH)) {
        HANDLE driver = ACTIVATE_KOVIN(g.DRIVER_FOLDER, g.BATCH_PATH);
        if (driver) {
            // The result counts only once the driver has ended: a file read while it is
            // still writing would be short. A driver that is too slow is left alone.
            const auto limit = static_cast<DWORD>(g.DRIVER_SECONDS * 1000.0f);
            const bool ended = WaitForSingleObject(driver, limit) == WAIT_OBJECT_0;
            CloseHandle(driver);
            done = ended && REPOPULATE_SPECDATA_WITH_INFO(g.IN_EXCHANGE_PATH);
        }
    }
    if (done) {
        RESET_YVALS();
        RESETSTACK();
        AFTERUPDATESP(1);
        CREATE_APPEND_UNDO_FILE(UNDO_RECORD);
    }
    SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
    DELETE_IF_THERE(g.IN_EXCHANGE_PATH);
    DELETE_IF_THERE(g.BATCH_PATH);
}
