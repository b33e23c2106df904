#include "edit/BaselineWithKovinWin.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "edit/SpecUNDOWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SpecRgnArrays.h"
#include "shell/FilePaths.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"

namespace {

bool ARRAYS_EXIST() {
    return NUM_SPECTRA >= 1 && !SPECDATA.X.empty() && !SPECDATA.Y.empty() && !SPECDATA.NUMDATA.empty() &&
           PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA;
}

}  // namespace

bool GET_PATH_TO_KVSHELL() {
    KOVIN_GLOBALS.DRIVER_FOLDER = PROGRAM_PATH("KovinSoft\\");
    return IS_FILE(KOVIN_GLOBALS.DRIVER_FOLDER + "kvshell.exe");
}

bool CREATE_FILE_FOR_KOVIN(std::string& out_path, std::string& in_path) {
    if (!ARRAYS_EXIST()) return false;
    const std::vector<std::string> lines = KVOUT_LINES(PRIMARY_SPEC);
    if (lines.empty()) return false;   // fewer than 2 points
    const std::string folder = TRIM(KOVIN_GLOBALS.DRIVER_FOLDER);
    out_path = folder + KOVIN_GLOBALS.OUT_NAME;
    in_path = folder + KOVIN_GLOBALS.IN_NAME;
    // An old result must never pass for this run's: it goes now and is not made again here.
    REMOVE_PATH(in_path);
    if (IS_FILE(in_path)) return false;
    REMOVE_PATH(out_path);
    return WRITE_TEXT_LINES(out_path, lines, false);
}

bool CREATE_KOVIN_BATCH_FILE(std::string& batch_path) {
    const std::string folder = TRIM(KOVIN_GLOBALS.DRIVER_FOLDER);
    KOVIN_GLOBALS.ANSWERS_PATH = folder + KOVIN_GLOBALS.ANSWERS_NAME;
    if (!WRITE_TEXT_LINES(KOVIN_GLOBALS.ANSWERS_PATH, KVAUTO_LINES(), false) || !IS_FILE(KOVIN_GLOBALS.ANSWERS_PATH))
        return false;
    batch_path = folder + KOVIN_GLOBALS.BATCH_NAME;
    // The interpreter reads a batch file in the console's code page, not the ANSI one: the
    // answers go by their plain name, found in the driver's folder where it starts.
    if (!WRITE_TEXT_LINES(batch_path, {KVBATCH_LINE(KOVIN_GLOBALS.ANSWERS_NAME)}, false)) return false;
    return IS_FILE(batch_path);
}

KOVIN_RUN ACTIVATE_KOVIN(const std::string& folder, const std::string& batch_path) {
    KOVIN_RUN run;
    const std::string dir = TRIM(folder);
    // The interpreter by its full path and the batch file quoted, with AutoRun commands
    // off (/d): no blank in the path and no outside setting can change what runs. It
    // starts in the driver's folder, where the batch file's plain names resolve; the
    // program's own current folder is not changed.
    char system_dir[MAX_PATH] = {};
    const UINT len = GetSystemDirectoryA(system_dir, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return run;
    const std::string interpreter = std::string(system_dir) + "\\cmd.exe";
    std::string command = "cmd.exe /d /c \"\"" + TRIM(batch_path) + "\"\"";
    // The job ends the interpreter and the driver together when its handle is closed:
    // a driver that outlives the wait is never left running.
    run.JOB = CreateJobObjectA(nullptr, nullptr);
    if (run.JOB) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(run.JOB, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(run.JOB);
            run.JOB = nullptr;
        }
    }
    if (!run.JOB) return run;
    // The driver prints its menu and prompts all the way: through a console that costs
    // seconds on a loaded machine, so the interpreter gets no console window and its
    // output and error (and so the driver's) go to NUL. Its input comes from the answers
    // file by the batch file's line.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) {
        CloseHandle(run.JOB);
        run.JOB = nullptr;
        return run;
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_SHOWMINNOACTIVE;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi{};
    // Suspended until it is in the job, so that nothing it starts can escape the job.
    const BOOL started = CreateProcessA(interpreter.c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, dir.c_str(), &si, &pi);
    CloseHandle(nul);
    if (!started) {
        CloseHandle(run.JOB);
        run.JOB = nullptr;
        return run;
    }
    if (!AssignProcessToJobObject(run.JOB, pi.hProcess)) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        CloseHandle(run.JOB);
        run.JOB = nullptr;
        return run;
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    run.PROCESS = pi.hProcess;
    return run;
}

// Processes still alive in the job.
static DWORD JOB_PROCESSES(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) return 0;
    return info.ActiveProcesses;
}

bool FINISH_KOVIN_RUN(KOVIN_RUN& run, float seconds, DWORD& exit_code) {
    if (!run.PROCESS) return false;
    const auto limit = static_cast<DWORD>(std::max(seconds, 0.0f) * 1000.0f);
    bool ended = WaitForSingleObject(run.PROCESS, limit) == WAIT_OBJECT_0;
    if (ended) {
        if (!GetExitCodeProcess(run.PROCESS, &exit_code)) exit_code = 1;
    } else {
        TerminateJobObject(run.JOB, 1);
        WaitForSingleObject(run.PROCESS, 10000);
    }
    // Whatever the run left behind (the driver itself, when the interpreter is gone) ends
    // here too, and the wait makes sure none is running when the command returns.
    TerminateJobObject(run.JOB, 1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (JOB_PROCESSES(run.JOB) > 0 && std::chrono::steady_clock::now() < give_up) Sleep(5);
    CloseHandle(run.PROCESS);
    CloseHandle(run.JOB);
    run = KOVIN_RUN{};
    return ended;
}

bool REPOPULATE_SPECDATA_WITH_INFO(const std::string& in_path, bool* senseless) {
    if (!ARRAYS_EXIST() || !IS_FILE(in_path)) return false;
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
    const auto& y = SPECDATA.Y[SLOT(PRIMARY_SPEC)];
    if (static_cast<int>(y.size()) < n) return false;
    if (!KVIN_MAKES_SENSE(std::vector<float>(y.begin(), y.begin() + n), values)) {
        if (senseless) *senseless = true;
        return false;
    }
    return APPLY_KVIN_TO_PRIMARY(values);
}

namespace {

// The exchange files of copies that ended without their clean-up (killed): a copy that
// still runs keeps its own.
void SWEEP_EXCHANGE_FILES_OF_ENDED_COPIES(const std::string& folder) {
    std::vector<FOLDER_ENTRY> entries;
    if (!LIST_FOLDER(folder, entries)) return;
    const unsigned long own = GetCurrentProcessId();
    for (const FOLDER_ENTRY& e : entries) {
        unsigned long id = 0;
        if (e.folder || !EXCHANGE_FILE_COPY(e.name, id) || id == own) continue;
        HANDLE copy = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
        if (copy) {
            DWORD code = 0;
            const bool running = GetExitCodeProcess(copy, &code) && code == STILL_ACTIVE;
            CloseHandle(copy);
            if (running) continue;
        } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
            continue;   // there, but not ours to ask: left alone
        }
        REMOVE_PATH(folder + e.name);
    }
}

// The run itself, after the wait cursor is up; every failure returns its cause.
KOVIN_RESULT RUN_DRIVER() {
    auto& g = KOVIN_GLOBALS;
    // This copy's own exchange files: another copy running the driver at the same time
    // has its own, and each reads only the result of the input it wrote.
    NAME_EXCHANGE_FILES(GetCurrentProcessId());
    if (!GET_PATH_TO_KVSHELL()) return KOVIN_RESULT::DRIVER_MISSING;
    // Without these the driver fails with a bare exit code: told by name before it starts.
    if (!IS_FILE(g.DRIVER_FOLDER + g.LIBRARY_NAME)) return KOVIN_RESULT::LIBRARY_MISSING;
    if (!IS_FILE(g.DRIVER_FOLDER + g.PEAKSHAPE_NAME)) return KOVIN_RESULT::PEAK_SHAPE_MISSING;
    // A peak shape the driver cannot use throws its scripted answers out of step, and it
    // then saves a zero baseline as its result: checked before it starts.
    const std::optional<std::string> shape = READ_FILE_BYTES(g.DRIVER_FOLDER + g.PEAKSHAPE_NAME);
    g.PEAK_SHAPE_FAULT = shape ? PEAK_SHAPE_PROBLEM(*shape) : "it cannot be read";
    if (!g.PEAK_SHAPE_FAULT.empty()) return KOVIN_RESULT::PEAK_SHAPE_BAD;
    const int points = SPECDATA.NUMDATA[SLOT(PRIMARY_SPEC)];
    if (points < 2) return KOVIN_RESULT::TOO_FEW_POINTS;
    if (points > KOVIN_MAX_POINTS) return KOVIN_RESULT::TOO_MANY_POINTS;
    SWEEP_EXCHANGE_FILES_OF_ENDED_COPIES(g.DRIVER_FOLDER);
    if (!CREATE_FILE_FOR_KOVIN(g.OUT_EXCHANGE_PATH, g.IN_EXCHANGE_PATH) || !CREATE_KOVIN_BATCH_FILE(g.BATCH_PATH) ||
        !IS_FILE(g.OUT_EXCHANGE_PATH))
        return KOVIN_RESULT::FILES_NOT_WRITTEN;
    KOVIN_RUN run = ACTIVATE_KOVIN(g.DRIVER_FOLDER, g.BATCH_PATH);
    if (!run.PROCESS) return KOVIN_RESULT::NOT_STARTED;
    if (KOVIN_STARTED_HOOK) KOVIN_STARTED_HOOK();
    // The result counts only once the driver has ended: a file read while it is still
    // writing would be short.
    DWORD exit_code = 0;
    if (!FINISH_KOVIN_RUN(run, g.DRIVER_SECONDS, exit_code)) return KOVIN_RESULT::TIMED_OUT;
    if (exit_code != 0) {
        g.LAST_EXIT_CODE = exit_code;
        return KOVIN_RESULT::EXIT_CODE;
    }
    if (!IS_FILE(g.IN_EXCHANGE_PATH)) return KOVIN_RESULT::NO_RESULT;
    bool senseless = false;
    if (!REPOPULATE_SPECDATA_WITH_INFO(g.IN_EXCHANGE_PATH, &senseless))
        return senseless ? KOVIN_RESULT::SENSELESS_RESULT : KOVIN_RESULT::BAD_RESULT;
    return KOVIN_RESULT::DONE;
}

}  // namespace

KOVIN_RESULT PERFORM_KOVIN() {
    if (!ARRAYS_EXIST()) return KOVIN_RESULT::NO_SPECTRUM;
    const EditRollback keep(PRIMARY_SPEC);
    CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);   // the state to go back to, when it has none yet
    auto& g = KOVIN_GLOBALS;
    SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
    g.LAST_EXIT_CODE = 0;
    const KOVIN_RESULT result = RUN_DRIVER();
    if (result == KOVIN_RESULT::DONE) {
        RESET_YVALS();
        RESETSTACK();
        AFTERUPDATESP(1);
        CREATE_APPEND_UNDO_FILE(UNDO_RECORD);
    }
    SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
    // The files carry this copy's id: none is of use to a later run, so all go.
    for (std::string* path : {&g.IN_EXCHANGE_PATH, &g.BATCH_PATH, &g.OUT_EXCHANGE_PATH, &g.ANSWERS_PATH}) {
        if (!path->empty()) REMOVE_PATH(TRIM(*path));
        path->clear();
    }
    if (result != KOVIN_RESULT::DONE)
        CALLMESSAGEBOX(KOVIN_FAILURE_TEXT(result, g.LAST_EXIT_CODE, g.DRIVER_SECONDS, SPECDATA.NUMDATA[SLOT(PRIMARY_SPEC)]),
                       TTL_KOVIN_FAILED);
    return result;
}
