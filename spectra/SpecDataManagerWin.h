// Reading spectrum files into the collection (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"
#include "spectra/SpecDataManager.h"   // the collection's core, DELETE_SPECDATA_FILE among it

// Takes the file named on the command line (all arguments joined by single blanks) as
// the start-up file: WORK_FILE and STARTUP_FILE. Called while the main window is made.
void INI_DRAG();
// The one way spectra enter the collection: 1 open with the file dialog, replacing;
// 2 open another with the dialog, adding; 3 open WORK_FILE replacing; 4 open WORK_FILE adding.
void READ_SPECDATA_FILE(int mode);
// Shows a text file in Notepad when the file exists.
void DISPLAY_FILE_IN_NOTEPAD(const std::string& path);
