// Background removal through the console driver (Win32 half): files, start and wait.
#pragma once
#include <string>

#include "edit/BaselineWithKovin.h"
#include "shell/VeldrimaxglobalsWin.h"

// The whole command on the primary spectrum. The spectrum changes, and an undo state is
// written, only when the driver has finished in time and its whole result reads; on every
// other path it stays exactly as it was. No message is shown.
void PERFORM_KOVIN();

// The steps, each false on failure.
bool GET_PATH_TO_KVSHELL();
bool CREATE_FILE_FOR_KOVIN(std::string& out_path, std::string& in_path);
bool CREATE_KOVIN_BATCH_FILE(std::string& batch_path);
// Starts the batch file through the command interpreter with the driver's folder as
// current folder; the process handle (null when it did not start) goes to the caller.
HANDLE ACTIVATE_KOVIN(const std::string& folder, const std::string& batch_path);
bool REPOPULATE_SPECDATA_WITH_INFO(const std::string& in_path);
