// The Raman reference library: its folder paths, the reading of reference spectrum
// files, the compilation of the four library files and CREATE_SEARCH_LIB, the one entry
// point of the library by mode. Portable core (no windows.h).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/FilePaths.h"

// ---- Paths (set by CREATE_SEARCH_LIB mode 1, kept for the run) -------------------------
inline std::string SEARCH_RECORDS_FOLDER;   // PROGRAM_FOLDER + "SearchRecords" + separator
inline std::string RAMAN_LIB_FOLDER;        // SEARCH_RECORDS_FOLDER + "RamanLib" + separator
inline std::string XRAY_LIB_FOLDER;         // SEARCH_RECORDS_FOLDER + "XrayLib" + separator
inline std::string NAME_INFO_PATH;          // RAMAN_LIB_FOLDER + name-info file

inline constexpr const char* SLOW_FILE_NAME = "RamanSearchFileSlow.rsf";
inline constexpr const char* FAST_FILE_NAME = "RamanSearchFileFast.rsf";
inline constexpr const char* NAME_LIST_FILE_NAME = "RamanSearchNameList.rsf";
inline constexpr const char* NAME_INFO_FILE_NAME = "RamanSearchNameInfo.rsf";
inline constexpr const char* COMBINED_LIBRARY_NAME = "RamanSearchFile.rsf";
// The compiled library's stamp, a file of its own beside the four (which hold nothing but
// their records): the compilation's identity, its entry count and, for each of the four
// files, its size and a digest of its first and last 64 KiB. A file from another
// compilation (a partial restore, a copied file, an interrupted compile) matches no
// stamp. Its name begins with "RamanSearch", so it is never taken for a reference file.
inline constexpr const char* STAMP_FILE_NAME = "RamanSearchStamp.rsf";
// The lock file the program's copies take before they work on the library (LIBRARY_HOLD):
// empty, made at the first use and left there.
inline constexpr const char* LOCK_FILE_NAME = "RamanSearch.lock";

// Progress texts of the Raman Library page's status line.
inline constexpr const char* TXT_COMPILING_LIBRARY = "Compiling Library...";
inline constexpr const char* TXT_SEARCHING_AREA = "Searching Selected Area...";
inline constexpr const char* TXT_WAITING_FOR_ANOTHER_COPY = "Waiting For Another Copy...";

// Folder separator of the paths we build (the program's own paths end with one).
#ifdef _WIN32
inline constexpr char LIB_PATH_SEP = '\\';
#else
inline constexpr char LIB_PATH_SEP = '/';
#endif

// ---- Modes of CREATE_SEARCH_LIB ---------------------------------------------------------
enum : int {
    LIB_SET_PATHS = 1,       // set the library paths, make sure the three folders exist
    LIB_COMPILE = 2,         // compile the four library files from the library folder
    LIB_SEARCH = 3,          // compile when the slow file is missing, then search
    LIB_RELIST = 7,          // load the name list once and refill the result list
    LIB_CONSISTENCY = 99,    // the library consistency exam
};
// True only when mode 1 finds or makes all three folders. A failure thrown by the work
// (memory that cannot be had) is told once (WORK_STOPPED_TEXT) and goes no further.
// Search and exam first compile a library that is missing or whose files do not belong
// together (LIBRARY_STATE_OF), and go on only with a whole one; the list is refilled only
// from a whole one. Each mode works on the library within a LIBRARY_HOLD.
bool CREATE_SEARCH_LIB(int mode);
std::string WORK_STOPPED_TEXT(int mode, const std::string& reason);

// ---- The program's copies ---------------------------------------------------------------
// The library work of one command among the program's copies, which share the library
// folder: it holds the folder's lock file (LOCK_FILE_NAME), shared while it reads the
// library files and alone while it compiles them, so that one compile at a time writes
// there and no copy reads a library half put in place. A copy that finds another's lock
// says so on the page's status line (TXT_WAITING_FOR_ANOTHER_COPY), waits, and then shows
// `status` again. What the work tells the user meanwhile (TELL) waits until the hold is
// over: a message box waits for the user, and another copy must not wait for that. Holds
// made within a hold do nothing.
class LIBRARY_HOLD {
  public:
    LIBRARY_HOLD(bool alone, const char* status);
    ~LIBRARY_HOLD();
    LIBRARY_HOLD(const LIBRARY_HOLD&) = delete;
    LIBRARY_HOLD& operator=(const LIBRARY_HOLD&) = delete;
    // The lock alone: lets go of a shared one and waits for other copies' readers and
    // compiles (one of which may have compiled the library meanwhile).
    void ALONE();
    // The library is read: other copies may compile meanwhile (the messages still wait).
    void LET_GO();
    bool IS_ALONE() const;   // the lock is held alone (false where no lock can be had)

  private:
    const char* status_;
};
// Tells the user of the library work's outcome: at once outside a hold, else once the
// hold is over, in order.
void TELL(const std::string& text, const std::string& title);

// ---- The stamp ----------------------------------------------------------------------------
enum class LIBRARY_STATE {
    IN_STEP,        // the four files and the stamp belong to one compilation
    NOT_COMPILED,   // no slow file
    OUT_OF_STEP,    // a file or the stamp is missing, or a file is not the one stamped
};
// The state of the library in folder (a path ending with its separator); compile_id and
// entries receive the stamp's identity and entry count when IN_STEP.
LIBRARY_STATE LIBRARY_STATE_OF(const std::string& folder, std::string* compile_id = nullptr,
                               long long* entries = nullptr);
// The stamp's lines for the four files as they now are in folder, with these entries
// (the compile makes its stamp from what it wrote, never from the disk).
std::vector<std::string> LIBRARY_STAMP_LINES(const std::string& folder, long long entries, const std::string& compile_id);
// A compile identity not given before: the clock and a random number, in hex.
std::string NEW_COMPILE_ID();
// The compile identity of the names and details loaded for the run (empty: not known).
inline std::string LOADED_COMPILE_ID;
std::string EXAM_TOO_FEW_ENTRIES_TEXT(long long entries);

// ---- Reference spectrum files -----------------------------------------------------------
// What the compilation takes from one reference file: the four header keys (values as
// read, trailing blanks dropped) and the data lines in file order.
struct REFERENCE_SPECTRUM {
    std::string NAMES, LOCALITY, ZIRVOID, CHEMISTRY;
    std::vector<float> X, Y;
};
// Reads a reference spectrum file from its bytes. Lines count up to column 150; a line
// from which two free-form reals can be read is a data line; "##NAMES=", "##LOCALITY=",
// "##ZIRVOID=" and "##CHEMISTRY=" in column 1 set a key (the last occurrence wins),
// except on the line that ends a run of data lines, which is passed over unseen.
REFERENCE_SPECTRUM READ_REFERENCE_TEXT(std::string_view bytes);

// The laser wavelength of a reference file name: the three characters after the
// underscore of the first "_7", else of the first "_5", else the name's first three
// characters; always three characters (blank-padded).
std::string LASER_WAVE_OF_NAME(std::string_view file_name);

// The record lines (step 1.0 or 2.0) of a reference spectrum: "##", the name, the grid
// points as two free-form reals, "==". False, and nothing appended, when the spectrum
// has no data line or no usable grid (x not ascending, absurd span).
bool APPEND_LIBRARY_RECORD(const REFERENCE_SPECTRUM& ref, const std::string& name, float step,
                           std::vector<std::string>& lines);

// Appends FREE_FORM_REAL(value) to out, byte for byte the same text: the fixed form is
// rounded with integer arithmetic on the float's own bits instead of its exact decimal
// expansion; every other case goes through FREE_FORM_REAL.
void APPEND_FREE_FORM_REAL(std::string& out, float value);

// READ_AND_APPEND_SEARCH_FILE: appends one folder entry's slow and fast records and its
// five name-info lines to the three writers; true when the entry was compiled (a
// reference file with usable data); nothing is written otherwise.
class FILE_WRITER;
bool READ_AND_APPEND_SEARCH_FILE(const std::string& folder, const std::string& file_name, FILE_WRITER& slow,
                                 FILE_WRITER& fast, FILE_WRITER& name_info);

// Compiles RAMAN_LIB_FOLDER into the four library files with the library's lock held
// alone, a batch of entries at a time on all cores, so that memory does not grow with the
// library. Its steps: the folder listed (a listing that fails, also part-way, compiles
// nothing), the temporaries a former compile left swept, the references read, compiled
// and written to temporaries, and these put in place of the former files with the stamp
// last, made from what was written: the folder holds one whole library all along, the
// former one until the new one is whole. A failure is told once by its cause
// (LIBRARY_NOT_COMPILED_TEXT). A folder without reference spectra writes nothing, removes
// former library files and tells the page (one message naming the folder); files left
// out are told in one message (SKIPPED_REFERENCES_TEXT). Afterwards the names and details
// are loaded again. False when the folder is missing, holds no reference spectrum or the
// library could not be put in place.
bool COMPILE_RAMAN_LIBRARY();
inline constexpr const char* TTL_RAMAN_LIBRARY = "Raman Library";
std::string NO_REFERENCES_TEXT(const std::string& folder);
// Why a compile put no new library in place.
enum class COMPILE_FAULT {
    PLACE_TAKEN,   // a folder stands where one of the library's own files belongs
    NOT_LISTED,    // the library folder could not be listed to its end
    HELD,          // another program holds a former library file open, so it cannot be replaced
    DISK_FULL,     // a file could not be written, and the disk has no room
    NOT_WRITTEN,   // a file could not be written, though the disk has room
};
// The message of a compile that failed: its cause (file: the library file's name
// concerned) and what the folder holds now (the state after the failure).
std::string LIBRARY_NOT_COMPILED_TEXT(const std::string& folder, COMPILE_FAULT fault, const std::string& file,
                                      LIBRARY_STATE now);
// The files of the library folder that were left out (read, but no usable spectrum): how
// many and the first few names, told once after the compilation.
inline constexpr std::size_t SKIPPED_NAMES_SHOWN = 5;
std::string SKIPPED_REFERENCES_TEXT(const std::vector<std::string>& names);
inline constexpr const char* TXT_EXAMINING_LIBRARY = "Examining Library...";

// ---- Small text helpers of the library files -------------------------------------------
std::string STRIP_BLANKS(std::string_view text);        // leading and trailing blanks off
// these two run for every line of a library file: inline, since out of line the Windows
// calling convention passes each view through memory
inline std::string_view LEFT_BLANKS_OFF(std::string_view text) {
    std::size_t a = 0;
    while (a < text.size() && text[a] == ' ') ++a;
    return text.substr(a);
}
inline std::string_view CUT_TO(std::string_view text, std::size_t width) { return text.substr(0, std::min(text.size(), width)); }

// A text file read line by line through a fixed buffer, so that memory does not grow
// with the file. Lines split as NEXT_LINE splits bytes: at "\n", one trailing "\r"
// dropped, a last line without a line end counts. A line stays valid until the next call.
class LINE_STREAM {
  public:
    explicit LINE_STREAM(const std::string& path);
    ~LINE_STREAM();
    LINE_STREAM(const LINE_STREAM&) = delete;
    LINE_STREAM& operator=(const LINE_STREAM&) = delete;
    bool OPEN() const { return file_ != nullptr; }
    bool NEXT(std::string_view& line);
  private:
    std::FILE* file_ = nullptr;
    std::vector<char> buf_;
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
};

// Where a library file's bytes may be cut so that each part, read on its own from a state
// between records, reads as the whole does: before a "##" line that follows a closing
// "==" line which is no record's name line (the line before it is no "##" line); lines
// are classed by their first two characters after leading blanks within `width`
// characters. The last such line start at or before `at` that has two lines before it
// in bytes; 0 when there is none.
std::size_t LIBRARY_CUT_BEFORE(std::string_view bytes, std::size_t at, std::size_t width);
// The whole records of bytes (all of bytes at_end, else those before the last cut point)
// in one part per core, split at cut points: bounds from 0 up to the end of the whole
// records, part k being [bounds[k], bounds[k + 1]); just {0} when bytes hold no whole
// record yet.
std::vector<std::size_t> LIBRARY_PARTS(std::string_view bytes, bool at_end, std::size_t width);
