// Reading spectrum files into the collection (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

#include <shellapi.h>   // after windows.h
#include "spectra/SpecDataManager.h"   // the collection's core, DELETE_SPECDATA_FILE among it

inline constexpr const char* OPEN_DIALOG_TITLE = "Spectrum Data File";

// Takes the file named on the command line (all arguments joined by single blanks) as
// the start-up file: WORK_FILE and STARTUP_FILE. The program's own command line is read
// in UTF-16 and the path taken as ANSI_PATH_OF gives it; a name that cannot be used is
// told by OPEN_STARTUP_FILE. Called while the main window is made.
void INI_DRAG();
// Opens the start-up file (mode 3 replacing, 4 adding), or tells once that its name
// cannot be used.
void OPEN_STARTUP_FILE(int mode);
// The arguments of a command line (the first word is the program): words split at blanks
// and tabs outside double quotes, the quotes dropped, joined by single blanks, whole.
// any is false when there is no argument.
std::string JOIN_COMMAND_LINE_ARGUMENTS(const std::string& command_line, bool& any);
std::wstring JOIN_COMMAND_LINE_ARGUMENTS(const std::wstring& command_line, bool& any);
// The first file of a drop, whole, into WORK_FILE as an ANSI path (ANSI_PATH_OF); false,
// after one message naming it, when its name cannot be used. Ends the drop.
bool TAKE_DROPPED_FILE(HDROP drop);
// The one way spectra enter the collection: 1 open with the file dialog, replacing;
// 2 open another with the dialog, adding; 3 open WORK_FILE replacing; 4 open WORK_FILE adding.
void READ_SPECDATA_FILE(int mode);
// A file of at least this many bytes opens under the wait cursor with its progress in
// part 1 of the status bar ("Reading 40%", then "Opening..."); "Veldrimax" comes back at
// its end.
inline constexpr unsigned long long LARGE_OPEN_BYTES = 8ull << 20;
// The open dialog "Spectrum Data File" for WORK_FILE; true with the chosen path in it.
bool GET_FILENAME();
// The open dialog's filter text ("|" between parts) by the last extension it saw.
const char* OPEN_DIALOG_FILTER(const std::string& extension);
// Shows a file in the system folder's Notepad when the file exists (the path quoted on
// Notepad's command line). Returns the id of the Notepad process, 0 when none was started.
DWORD DISPLAY_FILE_IN_NOTEPAD(const std::string& path);
