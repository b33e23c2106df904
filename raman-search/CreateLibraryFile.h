// The Raman reference library: its folder paths, the reading of reference spectrum
// files, the compilation of the four library files and CREATE_SEARCH_LIB, the one entry
// point of the library by mode. Portable core (no windows.h).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// Progress texts of the Raman Library page's status line.
inline constexpr const char* TXT_COMPILING_LIBRARY = "Compiling Library...";
inline constexpr const char* TXT_SEARCHING_AREA = "Searching Selected Area...";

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
// True only when mode 1 finds or makes all three folders.
bool CREATE_SEARCH_LIB(int mode);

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

// Compiles RAMAN_LIB_FOLDER into the four library files, entry by entry, so that memory
// does not grow with the library; the files replace the former ones only when all four
// are written. A folder without reference spectra writes nothing, removes former library
// files and tells the page (one message naming the folder). Afterwards the names and
// details are loaded again. False when the folder is missing, holds no reference
// spectrum or a file could not be written.
bool COMPILE_RAMAN_LIBRARY();
inline constexpr const char* TTL_RAMAN_LIBRARY = "Raman Library";
std::string NO_REFERENCES_TEXT(const std::string& folder);
std::string LIBRARY_NOT_WRITTEN_TEXT(const std::string& folder);
inline constexpr const char* TXT_EXAMINING_LIBRARY = "Examining Library...";

// ---- Small text helpers of the library files -------------------------------------------
std::string STRIP_BLANKS(std::string_view text);        // leading and trailing blanks off
std::string_view LEFT_BLANKS_OFF(std::string_view text);
std::string_view CUT_TO(std::string_view text, std::size_t width);
bool FILE_EXISTS(const std::string& path);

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
bool FOLDER_EXISTS(const std::string& path);
