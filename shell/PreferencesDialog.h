// The preferences file "VX.ini": sixteen values of PREFERENCES, one per line, in free
// form (flags " T"/" F", whole numbers in 12 characters, reals in fixed point with all
// the decimals of their free-form text). Portable half; the dialog itself is Win32.
//
// The text is read back without range checks; the file routines then put the start
// value in place of any value the program cannot work with, so a hand-edited file can
// never leave the plot blank, and the next save writes the sane value back.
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

// Gives every value that lies outside what the program works with its start value:
// x direction 1 or 2, wavelength choice 1 to 3, pen sizes 1 to 5 (the dialog's range),
// doublet mode 1 or 2, peak shape 100 or 1000 (the profiles the fit has), wavelengths 0
// (not set) or from MIN_XRAY_WAVELENGTH to MAX_XRAY_WAVELENGTH angstrom. Values only
// stored (lines 6 and 7) and flags are kept. Returns how many values were replaced.
constexpr float MIN_XRAY_WAVELENGTH = 0.1f, MAX_XRAY_WAVELENGTH = 5.0f;
int SANE_PREFERENCES(PREFERENCES_RECORD& prefs);

// Reads path into PREFERENCES, then makes the values sane; false (nothing changed) when
// the file cannot be read.
bool READ_PREFERENCES_FILE(const std::string& path);

// Writes PREFERENCES, made sane, to path (CR LF, replaced whole); false when it cannot
// be written, and the old file then stays as it was.
bool WRITE_PREFERENCES_FILE(const std::string& path);
