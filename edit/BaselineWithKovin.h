// Background removal through the console driver kvshell: the exchange and answer files of
// the main program's side. Portable half; the Win32 half (BaselineWithKovinWin.h) starts
// the driver and waits for it.
//
// "kvOut.kov" (written here): "<first x><x step>" in two 15-character free-form fields,
// then one intensity per line. "kvIn.kov" (the driver's result): the same layout; the
// first number of each line counts. Each running copy of the program names its exchange
// files with its process id ("kvOut.<id>.kov", "kvIn.<id>.kov", "kvAuto.<id>.fill",
// "kvBatch.<id>.bat"), so two copies working at once never read each other's result.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct KOVIN_GLOBALS_RECORD {
    std::string DRIVER_FOLDER;          // program folder + "KovinSoft\", with the separator
    std::string OUT_EXCHANGE_PATH, IN_EXCHANGE_PATH, ANSWERS_PATH, BATCH_PATH;
    // The plain names of the exchange files in DRIVER_FOLDER (NAME_EXCHANGE_FILES).
    std::string OUT_NAME = "kvOut.kov", IN_NAME = "kvIn.kov", ANSWERS_NAME = "kvAuto.fill",
                BATCH_NAME = "kvBatch.bat";
    int NBSENS_ANSWER = 15;
    std::string PEAKSHAPE_NAME = "PeakProfile.txt";
    std::string LIBRARY_NAME = "KVNDLL32.dll";
    // Limits of the waits, in seconds: the driver's whole run, and reopening its result.
    // Tests may shorten them; the program keeps these.
    float DRIVER_SECONDS = 17.0f;
    float REOPEN_SECONDS = 3.0f;
    unsigned long LAST_EXIT_CODE = 0;   // of the last run that ended with one other than 0
    std::string PEAK_SHAPE_FAULT;       // what PEAK_SHAPE_PROBLEM found, for PEAK_SHAPE_BAD
};
inline KOVIN_GLOBALS_RECORD KOVIN_GLOBALS;

// The driver holds at most this many values when it is started without a size.
inline constexpr int KOVIN_MAX_POINTS = 32768;

// Gives the exchange files the names of the copy with this id (its process id).
void NAME_EXCHANGE_FILES(unsigned long copy_id);
// The copy id in the name of an exchange file as NAME_EXCHANGE_FILES makes them; false for
// any other name, also one whose number is beyond a process id's 32 bits.
bool EXCHANGE_FILE_COPY(std::string_view name, unsigned long& copy_id);

// What is wrong with the peak-shape file's bytes for the driver, read as it reads them
// (first x and x step on line 1, or the step first on line 2; then the values): empty
// when it holds a step and at least three values, all finite.
std::string PEAK_SHAPE_PROBLEM(std::string_view bytes);

// Lines of "kvOut.kov" for slot s (n + 1 lines); empty when the slot has fewer than 2 points.
std::vector<std::string> KVOUT_LINES(int s);

// The twelve answers of "kvAuto.fill", empty lines included.
std::vector<std::string> KVAUTO_LINES();

// The one line of "kvBatch.bat": the driver by its plain name with its input taken from
// the quoted answers path, so blanks and command characters in the folder stay part of
// the path ("%" doubled, as batch files expand it even inside quotes).
std::string KVBATCH_LINE(const std::string& answers_path);

// Reads the driver's result for n points: line 1 two numbers (discarded), then the first
// number of each of the next n lines, as magnitudes. False, values untouched, unless all
// of it reads and no further value follows (the driver writes one line per point).
bool PARSE_KVIN(std::string_view bytes, int n, std::vector<float>& values);

// Whether the intensities are their own lower edge: every point lies on the lower convex
// hull of the points (index, value), to the rounding of the values as the exchange file
// carries them. A flat spectrum, a straight line and one that only bends upward (a
// parabola opening upward, lines meeting in a V) are so: nothing of them stands above
// their edge baseline, and a result of all zeros is right for them. A point standing
// above the hull (a band, a hump, a bend downward) is not. False for a value that is not
// finite.
bool OWN_LOWER_EDGE(const std::vector<float>& y);

// Whether the driver's result makes sense for the input intensities: as many values, and
// not all zero unless the input is its own lower edge (a driver that failed half way saves
// the zero baseline it started with).
bool KVIN_MAKES_SENSE(const std::vector<float>& input, const std::vector<float>& values);

// Puts the magnitudes into the primary spectrum's intensities and its intensity range
// (inside DATA_XMIN..DATA_XMAX); the caller refreshes and records the undo state. False,
// nothing changed, when
// the values do not fit the primary spectrum.
bool APPLY_KVIN_TO_PRIMARY(const std::vector<float>& values);

// How a background removal ended. Every outcome but DONE and NO_SPECTRUM is told to the
// user once, in the words of KOVIN_FAILURE_TEXT, titled TTL_KOVIN_FAILED.
enum class KOVIN_RESULT {
    DONE,
    NO_SPECTRUM,          // nothing loaded: the command does nothing at all
    DRIVER_MISSING,       // no KovinSoft folder, or no kvshell.exe in it
    LIBRARY_MISSING,      // no KVNDLL32.dll beside kvshell.exe: it could not start
    PEAK_SHAPE_MISSING,   // no peak-shape file (PeakProfile.txt) beside it: it would stop
    PEAK_SHAPE_BAD,       // the peak-shape file is empty or damaged: the driver's answers fall out of step
    TOO_FEW_POINTS,       // the primary spectrum has fewer than 2 points
    TOO_MANY_POINTS,      // more points than the driver holds (KOVIN_MAX_POINTS)
    FILES_NOT_WRITTEN,    // kvOut.kov, kvAuto.fill or kvBatch.bat could not be written
    NOT_STARTED,          // the command interpreter could not be started
    TIMED_OUT,            // still running when the wait ran out: ended with its interpreter
    EXIT_CODE,            // the driver ended with an exit code other than 0
    NO_RESULT,            // it ended with 0 but wrote no kvIn.kov
    BAD_RESULT,           // kvIn.kov is short, unreadable or does not fit the spectrum
    SENSELESS_RESULT,     // kvIn.kov reads, but is all zero for a spectrum with more than its lower edge
};
inline constexpr const char* TTL_KOVIN_FAILED = "BACKGROUND REMOVAL";

// The message for a failed run (at most 100 characters): exit_code for EXIT_CODE, seconds
// (the wait's limit) for TIMED_OUT, points (the primary spectrum's) for TOO_MANY_POINTS.
// Empty for DONE and NO_SPECTRUM.
std::string KOVIN_FAILURE_TEXT(KOVIN_RESULT result, unsigned long exit_code = 0, float seconds = 0.0f,
                               long points = 0);
