// Background removal through the console driver (Win32 half): files, start and wait.
#pragma once
#include <string>

#include "edit/BaselineWithKovin.h"
#include "shell/VeldrimaxglobalsWin.h"

// The whole command on the primary spectrum. The spectrum changes, and an undo state is
// written, only when the driver has ended in time with exit code 0 and its whole result
// reads; on every other path it stays exactly as it was and one message says why. The
// wait cursor shows while the driver runs; the driver and its interpreter run in a job
// that ends them when the wait runs out, so none is left running; the process's current
// folder is the same before and after.
KOVIN_RESULT PERFORM_KOVIN();

// The steps, each false on failure.
// Sets DRIVER_FOLDER; true when the folder holds kvshell.exe.
bool GET_PATH_TO_KVSHELL();
bool CREATE_FILE_FOR_KOVIN(std::string& out_path, std::string& in_path);
bool CREATE_KOVIN_BATCH_FILE(std::string& batch_path);

// A started driver: the command interpreter running the batch file, inside a job that
// ends every process in it when the job handle is closed.
struct KOVIN_RUN {
    HANDLE PROCESS = nullptr, JOB = nullptr;
};
// Starts the batch file through the command interpreter, in the driver's folder. PROCESS
// is null when it did not start.
KOVIN_RUN ACTIVATE_KOVIN(const std::string& folder, const std::string& batch_path);
// Waits up to seconds for the run to end; a run still going then is ended, interpreter and
// driver alike, before this returns. Returns true with the exit code when it ended by itself.
// Closes the run's handles.
bool FINISH_KOVIN_RUN(KOVIN_RUN& run, float seconds, DWORD& exit_code);
// Reads the driver's result into the primary spectrum; false, nothing changed, when it is
// short or unreadable, or (senseless set) when it makes no sense for the spectrum.
bool REPOPULATE_SPECDATA_WITH_INFO(const std::string& in_path, bool* senseless = nullptr);
