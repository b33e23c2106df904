// The preferences file "VX.ini": sixteen values of PREFERENCES, one per line, in free
// form (flags " T"/" F", whole numbers in 12 characters, reals in fixed point with all
// the decimals of their free-form text). Portable half; the dialog itself is Win32.
//
// Values are read back without range checks, so the file round-trips: clamp where a
// value is used, not here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shell/Veldrimaxglobals.h"

// Reads the file's text into prefs, line k holding value k. Stops at the first value
// that is missing or not of its kind; it and all later values keep what they held.
// Text after a value on its line is ignored. Returns how many values were read (0-16).
int READ_PREFERENCES_TEXT(std::string_view bytes, PREFERENCES_RECORD& prefs);

// The sixteen lines of the file for prefs (without line ends).
std::vector<std::string> PREFERENCES_LINES(const PREFERENCES_RECORD& prefs);

// Reads path into PREFERENCES; false (nothing changed) when the file cannot be read.
bool READ_PREFERENCES_FILE(const std::string& path);

// Writes PREFERENCES to path (CR LF, replaced whole); false when it cannot be written,
// and the old file then stays as it was.
bool WRITE_PREFERENCES_FILE(const std::string& path);
