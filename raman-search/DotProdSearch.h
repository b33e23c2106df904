// The reader of the compiled Raman library: the library-entry arrays, the name loading,
// the two-stage dot-product search, relisting and opening a hit (READ_LIBRARY by mode).
// Portable core (no windows.h).
#pragma once
#include "raman-search/InterpAndNorm.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// ---- Library-entry arrays (entry k at index k - 1) ----------------------------------------
inline int NUM_LIB_ENTRIES = 0;
struct LIBRARY_ENTRY_ARRAYS {
    bool MADE = false;                 // made by the first name loading that finds the list
    std::vector<std::string> NAMES;    // reference file name (150 characters at most)
    std::vector<double> PERC_MATCH;    // score of the last stage that scored the entry
};
inline LIBRARY_ENTRY_ARRAYS LIB_ENTRIES;

// Order of the result list's rows: 0 by match, 1 library order, 2 by database id.
enum : int { SORT_BY_MATCH = 0, SORT_BY_LIBRARY = 1, SORT_BY_ID = 2 };
inline int SEARCH_SORT_MODE = SORT_BY_LIBRARY;

// Modes of READ_LIBRARY.
enum : int { LIB_READ_NAMES = 0, LIB_READ_SEARCH = 1, LIB_READ_RELIST = 2, LIB_READ_OPEN_HIT = 4 };

// READ_LIBRARY(mode, row, folder, step). Mode 0: folder is the name-list file's path;
// mode 1: folder is the library folder, step receives the grid step of each stage;
// mode 2: relist; mode 4: row (from 0) of the result list, folder in: the library folder,
// out: the row's new name text (unchanged for a row outside the list).
void READ_LIBRARY(int mode, int row, std::string& folder, float& step);

// Mode 0: loads the name list and the name-info file once per run, resets the match
// order to library order and the scores to 0, refills the list.
void LOAD_LIBRARY_NAMES(const std::string& name_list_path);

// Mode 1 on plain arrays: ranks the library in `folder` against points lo..hi (from 1)
// of the spectrum x, y (numdata points); the whole spectrum when lo..hi holds fewer than
// two points or more than numdata. False when the search ended early (no entries, no
// fast file, no points, or a library file that could not be read to its end, which is
// told and leaves the list as it was).
bool SEARCH_LIBRARY_ON(const std::string& folder, const float* x, const float* y, int numdata,
                       int lo, int hi);
// Mode 1 on the primary spectrum's part in view.
bool SEARCH_PRIMARY_SPECTRUM(const std::string& folder);

// Mode 2: refills the list in the order of SEARCH_SORT_MODE.
void RELIST_LIBRARY();

// Mode 4: removes the row's reference spectrum when it is loaded, else loads it (from its
// reference file or rebuilt from the combined library). The row's new name text, marked
// "<) " only when a spectrum was really added; nullopt for a row outside the list.
std::optional<std::string> OPEN_LIBRARY_HIT(int row, const std::string& folder);

// ---- Library files as the search reads them -------------------------------------------------
// Every line of a library file, classified as the search reads it (the first 100
// characters, leading blanks off): a record header "##", a record end "==", a pair of
// reals, or anything else; with the text of every line that follows a header (the
// record name, first 150 characters, blanks off both ends).
enum : std::uint8_t { LIB_LINE_OTHER = 0, LIB_LINE_HEADER = 1, LIB_LINE_END = 2, LIB_LINE_PAIR = 3 };
struct LIB_LINES {
    std::vector<std::uint8_t> KIND;
    std::vector<float> X, Y;                 // valid for pairs
    std::vector<std::uint32_t> HEADER_LINE;  // ascending indexes of the header lines
    std::vector<std::uint32_t> NAME_LINE;    // ascending indexes of lines after a header
    std::vector<std::string> NAME_TEXT;      // their texts
    std::size_t size() const { return KIND.size(); }
    std::string NAME_AT(std::size_t line) const;
};
LIB_LINES READ_LIBRARY_LINES(std::string_view bytes);

// FIND_MATCH: score of the record whose data begin at line `pos` against the query grid
// (gx, gq: ng points, x ascending). Adds y*q over one unbroken run of record points on
// consecutive grid points and divides by the root of the run's sum of y*y (times 10).
// pos is left after the last line read.
double FIND_MATCH(const LIB_LINES& lines, std::size_t& pos, const float* gx, const float* gq, int ng);

// A compiled library file prepared for searching: every record's name and points and,
// for records on the file's whole-number grid with finite values, the same points eight
// records side by side per grid point, so that the fast stage is one pass over one array
// with the records in SIMD lanes, each lane adding its products in FIND_MATCH's order
// (the scores are FIND_MATCH's, bit for bit). A record in lanes keeps its points only
// there. A file of another shape (a record without its closing line, a line that is no
// pair inside a record) is not prepared (WELL_FORMED false): it is searched line by line.
// An allocator that leaves a float made without a value as it is: the lanes are written
// whole as soon as they grow, and a zero fill first would be one more pass over them
// (under Wine through the C runtime's slow memset).
template <class T>
struct UNFILLED_ALLOCATOR : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UNFILLED_ALLOCATOR<U>;
    };
    UNFILLED_ALLOCATOR() = default;
    template <class U>
    UNFILLED_ALLOCATOR(const UNFILLED_ALLOCATOR<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... ARGS>
    void construct(U* p, ARGS&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<ARGS>(args)...);
    }
};

struct PREPARED_LIBRARY {
    static constexpr int LANES = 8;
    static constexpr float GRID_LIMIT = 1.0e7f;
    struct GROUP { int START = 0, END = 0; std::size_t OFFSET = 0; };
    bool WELL_FORMED = false;
    bool READ_FAILED = false;                   // the file could not be read to its end
    bool LANED = false;                         // GROUPS and LANE_DATA made
    float STEP = 1.0f;
    std::vector<std::string> NAME;              // per record: the name line, blanks off
    std::vector<float> X0;                      // first x
    std::vector<int> COUNT;                     // points up to "=="
    std::vector<char> REGULAR;                  // on the grid of STEP, finite values
    std::vector<std::size_t> OFFSET;            // into Y (records not in lanes)
    std::vector<float> Y;                       // intensities of the records not in lanes, one after the other
    std::vector<std::vector<float>> IRREGULAR_X;   // the x of records off the grid
    std::vector<GROUP> GROUPS;                  // records 8g..8g+7 side by side from START to END
    std::vector<float, UNFILLED_ALLOCATOR<float>> LANE_DATA;
    int GRID_START(std::size_t r) const { return static_cast<int>(X0[r] / STEP); }
    float Y_AT(std::size_t r, std::size_t k) const;   // point k of record r
    // FIND_MATCH of record r against the query grid.
    double SCORE(std::size_t r, const float* gx, const float* gq, int ng) const;
    // FIND_MATCH of every record, in record order.
    void SCORE_ALL(const float* gx, const float* gq, int ng, std::vector<double>& out) const;
};
// Without `lanes` the side-by-side copy is left out (a file whose records are scored one
// by one); SCORE_ALL then scores each record as SCORE does.
PREPARED_LIBRARY PREPARE_LIBRARY_FILE(std::string_view bytes, float step, bool lanes = true);
// The same for the file at path, read in blocks whose parts are parsed on all cores, so
// that memory holds the prepared records and one block, never the file. A missing file
// prepares as an empty one; a file that cannot be read to its end is READ_FAILED.
PREPARED_LIBRARY PREPARE_LIBRARY_PATH(const std::string& path, float step, bool lanes = true,
                                      std::size_t block_bytes = std::size_t{4} << 20);

// What the slow stage keeps of the slow file between searches: where each header line
// (as READ_LIBRARY_LINES classes it) stands, the name line that follows it and where
// that name line ends; a record's points are read from the file when it is scored.
struct SLOW_FILE_INDEX {
    static constexpr std::uint64_t NO_NAME = ~std::uint64_t{0};
    std::vector<std::uint64_t> HEADER;   // byte offsets of the header lines, ascending
    std::vector<std::uint64_t> DATA;     // of the line after each name line; NO_NAME: the header is the last line
    std::vector<std::string> NAME;       // the name line's first 150 characters, blanks off
    std::uint64_t SIZE = 0;              // the file's bytes
    bool READ_FAILED = false;            // the file could not be read to its end
};
// Reads the file in blocks; an empty index, READ_FAILED, for a file that cannot be read.
SLOW_FILE_INDEX INDEX_SLOW_FILE(const std::string& path, std::size_t block_bytes = std::size_t{4} << 20);

// Drops the entry arrays and SEARCH_RESULTS (they otherwise live for the run; tests and
// a fresh start use this), and the list's rows with them.
void FORGET_LIBRARY_ENTRIES();

// The parsed library files are kept for repeat searches while their size and time stay.
void FORGET_LIBRARY_CACHE();
