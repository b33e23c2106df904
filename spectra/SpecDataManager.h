// The spectrum collection and the spectrum file reader. Portable core (no windows.h):
// the Win32 half (SpecDataManagerWin) adds the dialogs, messages and refreshes.
//
// The collection is SPECDATA with NUM_SPECTRA, MAX_SPECTRA and MAX_POINTS
// (shell/Veldrimaxglobals.h). Slots count from 1; SPECDATA.X[SLOT(k)] holds MAX_POINTS
// values of which the first NUMDATA[SLOT(k)] are in use.
//
// A spectrum file, two-column form (".zirvo", ".txt", ".dat", any extension):
//     ##NAMES=Quartz
//     ##ZIRVOID=R000001
//     <COM>
//     dtype: RAMAN
//     wave: 532
//     </COM>
//     100.0, 25.0
//     101.0  27.5
// Energy-dispersive form, recognised by its CAL_OFFSET key (channel k from 1 lies at
// offset + slope k + quad k^2 keV, only integer counts are points):
//     CAL_OFFSET: 0.1
//     CAL_SLOPE:: 0.01
//     CAL_QUAD: 0
//     TWO_THETA:: 20
//     DATA
//     125
//     131
#pragma once
#include "shell/Veldrimaxglobals.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- The collection ----------------------------------------------------------------

// True while the twelve arrays exist (from the first load until the last spectrum is
// deleted or the program ends).
bool SPECDATA_MADE();

enum : int { SPECDATA_MAKE_ROOM = 1, SPECDATA_RELEASE = 2 };
constexpr int START_MAX_SPECTRA = 10, START_MAX_POINTS = 10000;
constexpr int SPECTRA_MARGIN = 10, POINTS_MARGIN = 1000;

// Action 1 (make room): afterwards the arrays exist with at least `spectra` slots of at
// least `points` points, every earlier value in its slot and point; a capacity that is
// exceeded becomes the need plus 10 slots or plus 1000 points. New DTYPE elements are 0,
// new WAVE_INFO elements 0.0. Returns true.
// Action 2 (release): frees the arrays, capacities back to 10 and 10000; returns false.
// Other actions: nothing, false. Memory that cannot be had throws std::bad_alloc, point
// arrays beyond 32-bit byte sizes std::length_error (TXT_ARRAY_OVERFLOW): capacities and
// values stay as they were, and the window procedure that ran the command tells the user.
bool ALLOCATE_SPECDATA_ARRAYS(int action, int spectra = 0, int points = 0);

inline constexpr const char* TXT_ARRAY_OVERFLOW = "Cannot allocate array - overflow on array size calculation.";

// ---- Reading spectrum files --------------------------------------------------------

// Everything a spectrum file gives, parsed once from its bytes. The count of points is
// x.size(); the same parse serves counting and reading, so they always agree.
struct SPEC_FILE_CONTENT {
    std::vector<float> x, y;                 // in file order, not yet sorted
    std::optional<int> dtype;                // from "dtype:" or 3 for energy-dispersive
    std::optional<float> wave;               // from "wave:" or "TWO_THETA"
    std::optional<std::string> names, zirvoid, locality, chemistry;   // header keys
    bool energy = false;                     // read by the energy-dispersive rules
};

// Parses a spectrum file of either form. Never fails: a file without points gives an
// empty x. Lines are looked at in their first 256 characters (comment blocks and
// energy-dispersive files in 150); "<COM>" counts only in column 1 and not on line 1.
// Called now and then (every READ_PROGRESS_STEP bytes) while a file's bytes are read
// into points, with how many of them are done: a large open shows its progress.
inline void (*ON_READ_PROGRESS)(std::size_t done, std::size_t total) = nullptr;
inline constexpr std::size_t READ_PROGRESS_STEP = std::size_t{4} << 20;
SPEC_FILE_CONTENT PARSE_SPECTRUM_BYTES(std::string_view bytes);
// The same into an existing record, whose arrays keep their capacity.
void PARSE_SPECTRUM_INTO(std::string_view bytes, SPEC_FILE_CONTENT& content);
// Frees the work arrays that reading keeps between files (done on release).
void RELEASE_READER_WORK();

// How opening a file went. CANNOT_OPEN gets "ERROR WITH INCOMING DATA, FILE READ" titled
// "SHARING ERROR"; MISSING and NO_POINTS get a message naming the file (OPEN_FAILURE_TEXT).
enum class SPEC_READ_STATUS { LOADED, MISSING, CANNOT_OPEN, NO_POINTS };
inline constexpr const char* TXT_READ_FAILED = "ERROR WITH INCOMING DATA, FILE READ";
inline constexpr const char* TTL_READ_FAILED = "SHARING ERROR";
inline constexpr const char* TTL_FILE_MISSING = "FILE NOT FOUND";
inline constexpr const char* TTL_NO_POINTS = "NO DATA POINTS";

// The message for a file that could not be opened (MISSING: "The file <name> does not
// exist.", NO_POINTS: "The file <name> holds no data points.") naming the file by its
// name with extension; a long name is shortened in its middle so that the text keeps to
// the 100 characters of a message box. Empty for the other statuses.
std::string OPEN_FAILURE_TEXT(SPEC_READ_STATUS status, const std::string& path);

// The path as the program holds it: up to the first NUL, without trailing blanks.
std::string CLEAN_PATH(std::string_view path);
// File name of a path without folder and extension ('\\', '/' and a drive's ':' end
// the folder part).
std::string FILE_NAME_PART(std::string_view path);

// Counting pass over a file: the number of points, 0 when the file is missing, cannot
// be opened or holds no points (status tells which). Keeps the parse for the reading
// pass that follows, so a file is parsed once per opening.
int GET_NUMBER_DATA_POINTS(const std::string& path, SPEC_READ_STATUS* status = nullptr);

// Reading pass: reads the file named by WORK_FILE into slot (1..MAX_SPECTRA), stores at
// most MAX_POINTS points (the room made after counting), sorts them by x, sets NAME,
// PATH, ACTIVE, Y_EXTREMES and the scale values. False, with nothing changed, when the
// collection is not made, the slot is out of range, or the file is missing or cannot
// be opened.
bool FILL_IN_SPECDATA_ARRAYS(int slot);

// Fills slot from parsed content with the given path (what FILL_IN_SPECDATA_ARRAYS does
// after reading). DTYPE and WAVE_INFO change only when the file names them; header texts
// only for the keys the file has. A spectrum without points gets extremes 0 and 0.
bool STORE_SPECTRUM_IN_SLOT(int slot, const SPEC_FILE_CONTENT& content, const std::string& path);

// The collection steps of opening a named file without any window: replace (the new
// spectrum becomes slot 1, primary) or add (slot NUM_SPECTRA + 1; primary when it is
// the first). The file is parsed before anything changes, so a file that cannot be
// read or holds no points leaves the collection as it was.
SPEC_READ_STATUS LOAD_SPECTRUM_FILE(const std::string& path, bool replace);
SPEC_READ_STATUS LOAD_SPECTRUM_BYTES(std::string_view bytes, const std::string& path, bool replace);

// Orders the slot's points by ascending x exactly as a selection sort that exchanges
// point j with the first smallest x of j..n does (ties included; a NaN x never moves),
// in O(n log n).
void SORT_SPEC_ORDER(int slot);
void SORT_POINTS_BY_X(float* x, float* y, int n);

// Gives slot its ABS_SCALE, SCALE_FACT and STACK_BUFF relative to slot 1. An intensity
// range of 0 (constant spectrum, one point) counts as 1.0.
void GET_SCALE_STACK(int slot);

// The slot (1..NUM_SPECTRA) that holds the spectrum with this SERIAL, 0 when it is gone
// (deleted, or the collection replaced). Windows that act on one spectrum follow it so.
int SLOT_OF_SERIAL(unsigned serial);

// ---- Deleting ------------------------------------------------------------------------

// Removes slot s (1..NUM_SPECTRA; others ignored): later slots move down one, every array
// alike; the last spectrum releases the collection. PRIMARY_SPEC keeps its number while
// it names a loaded slot, else becomes 1.
void DELETE_SPECDATA_FILE(int slot);
