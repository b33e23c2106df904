// The diffraction file store and the pattern files it is filled from (portable half):
// growing, making anew and freeing the store, reading the pattern files of the crystal
// structure database with a copy of each pattern in "TempFold\", the import road,
// the two orderings of the imported patterns and deleting a pattern. Every change of the
// patterns' number or order is mirrored in the X-ray peak store (MANAGE_PEAK_INFO 3).
//
// A pattern file, as read (key text = the line without leading and trailing blanks;
// keywords are matched case-sensitively at its start):
//       Quartz                                            <- title: first non-blank line
//       CELL PARAMETERS:   4.9160  4.9160  5.4054  90.000  90.000 120.000
//       X-RAY WAVELENGTH:     1.540562                    <- or "X-RAY WAVELENGTHS:"
//          2-THETA  INTENSITY  D-SPACING   H   K   L
//            20.85      21.60     4.2574   1   0   0     <- two wavelengths: "a/b c/d e f h k l"
//       For reference ...                                 <- ends the pattern
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Veldrimaxglobals.h"

// ---- The store ---------------------------------------------------------------------------
enum : int { DIFF_GROW = 1, DIFF_FREE = 2, DIFF_MAKE_ANEW = 3 };
// Action 1 grows the store to nfiles patterns of nrefl slots keeping patterns 1 to
// NUM_DIFF_FILES (nrefl comes back raised to the present slot count when that is larger;
// added patterns are neither selected nor shown); ok false, store unchanged, when the
// store does not hold exactly NUM_DIFF_FILES patterns or would not grow. Action 2 frees it
// (ok untouched). Action 3 makes it anew at nfiles by nrefl, keeping nothing. Any other
// action does nothing. Negative counts count as 0.
void CREATE_AND_ALLOCATE_DIFF_ARRAYS(int nfiles, int& nrefl, int action, bool& ok);

// The folder of the pattern copies: "TempFold\" beside the program, with its trailing
// separator, made when missing; empty when it cannot be made.
std::string GET_IMPDIFF_PATH();

// ---- Pattern files -----------------------------------------------------------------------
constexpr std::size_t DIFF_LINE_LENGTH = 256;   // characters of a line that are read

// One pattern of a file as the reading pass finds it.
struct DIFF_PATTERN_READ {
    std::string NAME;                            // key text of the title line
    bool CELL_READ = false;                      // its (last) cell line gave six numbers
    CELL_SIX CELL{};
    std::vector<std::array<int, 3>> HKL;         // rows of its table, in file order
    std::vector<float> DSPACE, INTENS;
    std::vector<std::string> COPY_LINES;         // the lines of its copy
    bool CUT = false;                            // the file ends after its table began and
                                                 // before its "For reference" line
};
struct DIFF_FILE_READ {
    std::vector<DIFF_PATTERN_READ> PATTERNS;     // every title met, in file order
    int LARGEST_TABLE = -1;                      // most rows of one table; -1 without "2-THETA"
};
// Reads the bytes of a pattern file. A pattern is stored only when its cell line gives six
// numbers (KEPT_PATTERN); the line that ends a table is still judged as a keyword line, so
// a "For reference" line right after the last row ends the pattern.
DIFF_FILE_READ READ_DIFF_PATTERNS(std::string_view bytes);
inline bool KEPT_PATTERN(const DIFF_PATTERN_READ& p) { return p.CELL_READ; }

// File name of a pattern's copy: the title with \ / : * ? " < > |, control characters and
// leading dots replaced by '_', a device name (CON, NUL, COM1, ...) followed by '_', then
// "_2", "_3", ... while the name is in used (compared without letter case), then ".imp";
// the title is shortened so that folder + name stays within 255 characters.
std::string COPY_FILE_NAME(const std::string& title, const std::string& folder,
                           const std::vector<std::string>& used);

// The path of the pattern file to import; set by the file dialog.
inline std::string DIFF_FILE_NAME;

// The scan of a file read (READ_DIFF_PATTERNS): n = NUM_DIFF_FILES plus the patterns of
// the file that will be stored; when n exceeds NUM_DIFF_FILES and the largest table has
// two rows or more, the store is grown and ok is the growth's result, otherwise ok is
// false and the store is untouched.
void SET_UP_DIFF_DATA(const DIFF_FILE_READ& file, int& n, bool& ok);
// The storing pass: puts the kept patterns of the file read into entries first..last,
// writes their copies into folder (none when folder is empty) and gives the last entry
// filled (first - 1 when none).
int READ_DIFF_INFO(const DIFF_FILE_READ& file, int first, int last, const std::string& folder);

// ---- Import --------------------------------------------------------------------------------
// Adds every pattern of a pattern file's bytes to the end of the store: crystal systems,
// d-spacings and positions from each cell and the current wavelengths, colours, peak-store
// columns with the peaks' exclusions, the fit ordering, the best-fitting new pattern
// selected and shown. False, with both stores as they were, when the file adds no pattern
// or a cell gives no positions.
bool IMPORT_DIFF_BYTES(std::string_view bytes);
// The same for a file read already (READ_DIFF_PATTERNS): the file is read once.
bool IMPORT_DIFF_PATTERNS(const DIFF_FILE_READ& file);
// The pattern copies the last import could not write (full or read-only disk): those
// patterns are held without a copy, and the caller tells the user.
inline std::vector<std::string> UNWRITTEN_PATTERN_COPIES;
// "Import DIF File": the file dialog of the page, then the import of the chosen file;
// ok false also when the dialog is cancelled or the file cannot be read. When the file was
// cut inside a table, the patterns are imported as far as they go and DIFF_IMPORT_NOTE says
// so (empty otherwise), for the page to tell.
void OPEN_AND_READ_DIFF_FILE(bool& ok);
inline std::string DIFF_IMPORT_NOTE;
// The note on a pattern file cut inside a table (at most 100 characters): which pattern
// is cut, with how many reflections, and how many patterns were imported; empty when no
// kept pattern of the file is cut.
std::string DIFF_FILE_CUT_TEXT(const DIFF_FILE_READ& file, int imported);

// d-spacings and positions of pattern f's reflections from cell and a zero shift
// (-9999.0: the zero shift given last), for the wavelengths, doublet mode and the primary
// spectrum's data type; ok false, nothing written, without storage, for f outside the
// store or when the cell has no inverse metric.
void CALUATE_D_AND_TT(int f, const CELL_SIX& cell, float zero_shift, bool& ok);

// ---- Ordering ------------------------------------------------------------------------------
// Fit score of the pattern at j: the sum over the peaks of the distance to the nearest
// reflection (first wavelength); 0 without peaks or for j outside the patterns.
float DIFF_FILE_SORT(int j);
// Orders patterns j..NUM_DIFF_FILES by ascending fit score (colours stay with positions).
void SORT_DIFF_FILE_ORDER(int j);
// Orders all patterns by import-list column: 0 "Active:" (shown first), 1 "File Name:"
// (titles by byte codes, blank-filled); colours go with their patterns.
void SORT_XRAY_IMP_STUFF(int column);
// Exchanges the patterns at a and b in both stores; the colours too when with_brush.
void EXCHANGE_DIFF_PATTERNS(int a, int b, bool with_brush);

// ---- Deleting ------------------------------------------------------------------------------
// Removes pattern i; the later ones move down with their peak-store columns, the next
// pattern (or, for the last, the one before) takes its two flags; the only pattern frees
// the store. Nothing for i outside 1..NUM_DIFF_FILES.
void DELETE_DIFF_FILES(int i);
