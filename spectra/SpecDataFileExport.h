// Writing the primary spectrum to a spectrum data file. Portable core: the Win32 half
// (SpecDataFileExportWin) asks the questions, shows the dialogs and the messages.
//
// The file holds one line per point, x and intensity as 15-character free-form reals
// joined by a comma, lines ended by CR LF, no header:
//        100.0000    ,   2.500000
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Messages of saving, shown by the Win32 half (text, title).
inline constexpr const char* TXT_SAVE_NO_DATA = "ERROR WITH INCOMING DATA, FILE NOT WRITTEN";
inline constexpr const char* TXT_SAVE_BAD_NAME = "ERROR WITH FILENAME, FILE NOT WRITTEN";
inline constexpr const char* TXT_SAVE_WRITE_FAILED = "ERROR WRITING DATA, FILE NOT WRITTEN";
inline constexpr const char* TTL_SAVE_ERROR = "ERROR";
inline constexpr const char* TXT_FILE_IS_OPEN = "The File Selected Is Open";
inline constexpr const char* TTL_FILE_IS_OPEN = "Error";
inline constexpr const char* TXT_SAVE_OVERWRITE = "Are You Sure You Want To Overwrite The Data?";
inline constexpr const char* TTL_SAVE_OVERWRITE = "Save";
inline constexpr const char* TXT_SAVE_EXISTS = "The File Selected Already Exists, Would You Still Like To Save?";
inline constexpr const char* TTL_SAVE_EXISTS = "File Exists";
inline constexpr const char* SAVE_FILTER =
    "ZIRVO Files (*.zirvo)|*.zirvo| Text Data Files (*.txt)|*.txt|Other Data Files (*.dat)|*.dat| All Files (*.*)|*.*|";

enum class SAVE_STATUS { WRITTEN, NO_DATA, BAD_NAME, WRITE_FAILED };

// The lines of a slot's spectrum file (its NUMDATA points, in the order held).
std::vector<std::string> SPECTRUM_FILE_LINES(int slot);

// Writes the primary spectrum to path (its first NUL or trailing blanks end it). The
// file is written beside the target and then put in its place, so a failed write
// leaves an existing file as it was. NO_DATA: no spectrum was ever loaded; BAD_NAME:
// no such folder, or the path names a folder.
SAVE_STATUS WRITE_SPECTRUM_FILE(const std::string& path);

// The message box text of a failed save (nullptr for WRITTEN).
const char* SAVE_STATUS_TEXT(SAVE_STATUS status);

// A name that the save dialog returned with the default extension "*.*" appended loses
// it together with the character before it: "C:\d\spec.*.*" becomes "C:\d\spec".
std::string STRIP_DEFAULT_EXTENSION(std::string_view name);

// The folder part of a path with its trailing separator ("C:\a\b.txt" -> "C:\a\"); empty
// when the path names no folder.
std::string FOLDER_OF(std::string_view path);

// The command line that shows a file in Notepad: "NOTEPAD " and the path, freed of
// surrounding blanks, in double quotes so that blanks stay inside it. Empty when the path
// is empty or holds a character no file name can hold (a quote, a control character),
// which could otherwise end the quoted name.
std::string NOTEPAD_COMMAND_LINE(std::string_view path);
