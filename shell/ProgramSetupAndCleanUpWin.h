// Set-up and clean-up services of the program (Win32 half): the program folder, the
// working folders, the colour table, the citation file and the preferences file.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// The folder of the running program's own file, with a trailing backslash: its whole name,
// or its short name where the code page cannot hold the whole. When it has neither, the
// name as the code page writes it ('?' for what it lacks, which names no folder), also in
// unusable.
std::string GET_PROGRAM_FOLDER(std::string* unusable = nullptr);
// Tells once that the program's folder cannot be named, so that nothing beside the program
// can be read or written.
void SAY_PROGRAM_FOLDER_NOT_ANSI(const std::string& folder);
inline constexpr const char* TXT_PROGRAM_FOLDER_NOT_ANSI =
    "The program's folder has letters outside the code page and no short name: its preferences, library, recent "
    "files and undo records cannot be read or written there.";

// Makes every missing working folder beside the program, in this order: UndoRecords,
// SearchRecords, SearchRecords\RamanLib, SearchRecords\XrayLib, RecentFiles, TempFold.
// A folder that cannot be made is passed over without a message.
void SET_UP_FOLDERS();
// Fills the colour table RAND_BRUSH (the same colours at every start).
void SET_UP_RAND_BRUSHES();

enum : int { REF_FILE_WRITE = 1, REF_FILE_SHOW = 2 };
// 1 rewrites "ForReference.txt" beside the program; 2 shows it in Notepad.
void SET_UP_REF_FILE(int action);

enum : int { PREF_SAVE = 1, PREF_LOAD = 2 };
// 2 reads "VX.ini" beside the program into PREFERENCES; 1 writes PREFERENCES into it and
// says so once, naming the file, when it cannot (the old file then stays as it was).
void INI_PREF_SETUP(int action);
inline constexpr const char* TXT_PREFERENCES_NOT_WRITTEN = "The preferences could not be written to";
inline constexpr const char* TTL_PREFERENCES_NOT_WRITTEN = "Preferences Not Saved";

// Releases the spectrum collection at shut-down.
void FREE_SPECDATA_POINTERS();

// The working folders, relative to the program folder, in the order they are made.
inline constexpr const char* WORKING_FOLDERS[] = {"UndoRecords\\", "SearchRecords\\",
                                                  "SearchRecords\\RamanLib\\", "SearchRecords\\XrayLib\\",
                                                  "RecentFiles\\", "TempFold\\"};
inline constexpr const char* REF_FILE_NAME = "ForReference.txt";
inline constexpr const char* PREF_FILE_NAME = "VX.ini";
