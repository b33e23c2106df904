// The data side of the Raman Library page: the interface the page implements, the result
// list's rows and orders, the mineral details and the rebuilding of a reference file from
// the combined library. Portable core (no windows.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

// What the Raman library work needs of the page (and of the spectrum collection behind
// it). The Win32 page derives from it and registers itself with SET_RAMAN_PAGE; without
// one, page calls do nothing and spectra go straight to the collection core (no
// message, no refresh).
class RAMAN_PAGE {
  public:
    virtual ~RAMAN_PAGE() = default;
    virtual void SET_STATUS_TEXT(const std::string& text);          // status line (1064)
    virtual void SET_SEARCH_BUTTON_TEXT(const std::string& text);   // button 1038
    virtual void ENABLE_SEARCH_BUTTON(bool enabled);
    // Replaces every row of the result list (1058) by `rows` rows of three cells, which
    // RESULT_ROW gives: a list asks only for the rows it shows.
    struct ROW { std::string MATCH, NAME, ID; };
    virtual void FILL_RESULT_LIST(int rows);
    // Adds the spectrum file at path as a further spectrum (READ_SPECDATA_FILE mode 4 with
    // its refreshes); true only when the collection gained it.
    virtual bool ADD_SPECTRUM_FILE(const std::string& path);
    // Removes the spectrum in slot (from 1) and refreshes the File Manager list and plot.
    virtual void REMOVE_SPECTRUM(int slot);
    // Tells the user of a failure (the Win32 page: a message box on the main window).
    virtual void SHOW_MESSAGE(const std::string& text, const std::string& title);
};
void SET_RAMAN_PAGE(RAMAN_PAGE* page);   // nullptr: back to the plain default
RAMAN_PAGE& CURRENT_RAMAN_PAGE();

inline constexpr const char* TXT_LIBRARY_NEEDS_COMPILING = "Library File Needs To Be Compiled";

// ---- Orders of the entries ------------------------------------------------------------------
// Selection sorts over NUM_LIB_ENTRIES entries from library order; their tie order is
// kept on purpose (exchange-based, not stable).
void SORT_PERCENTS();    // MI_SORTINDEXPERCENTS by falling MI_PERCENTS (strict ">")
// Only the first `places` places of SORT_PERCENTS's order are settled (as it would settle
// them); the places after them are left unordered.
void SORT_PERCENTS_TOP(int places);
void SORT_ZIRVOIDS();    // MI_SORTINDEXID by rising MIZIRVO_ID, bytewise (strict "<")
// Entry number (from 1) shown in row (from 0) in the current sort mode; 0 when none.
int ENTRY_OF_ROW(int row);

// ---- The result list ---------------------------------------------------------------------
std::string MATCH_CELL_TEXT(float percent);   // "   ...   85   " or "--"
// Whether entry j (from 1) counts as loaded for the list's mark.
bool ENTRY_MARKED_LOADED(int j);
std::string NAME_CELL_TEXT(int j, bool loaded);
// RAMAN_LIBRARY_LIST: fills the list with n rows, or shows the compile state when n < 1.
// The rows' entries and matches are taken then; their texts are made when asked for.
void RAMAN_LIBRARY_LIST(int n);
// Empties the list when it shows rows: their entries are being dropped, and rows whose
// entries are gone would show scores beside blank names.
void CLEAR_RESULT_LIST();
// The cells of row r (from 0) of the list as RAMAN_LIBRARY_LIST last filled it: the
// entry's match and id, and its name marked when the entry is loaded (or the text
// SET_RESULT_NAME gave the row); empty cells for a row outside the list.
RAMAN_PAGE::ROW RESULT_ROW(int r);
// The row's name text from now until the list is filled again (a hit opened or removed).
void SET_RESULT_NAME(int r, const std::string& text);

// ---- Mineral details ---------------------------------------------------------------------
// The chemistry as shown: blanks dropped, "^...^" stretches left out (Ca^2+^CO3 -> CaCO3).
std::string CHEMISTRY_TEXT(std::string_view chemistry);
// Details of row (from 0): id, names, chemistry, locality joined by CR; for row -1 a
// blank; for -99 the library count. Writes HEADER_TEXTS for a real row.
std::string MINERAL_DETAILS_TEXT(int row);

// ---- Rebuilding a reference file -------------------------------------------------------------
// FILL_SPECDATA_FROM_SEARCH: finds entry `name` in the combined library of `folder`, writes
// its points as a reference file of that name in the folder and adds it as a spectrum.
// True when a spectrum was added. An existing file of that name is never overwritten.
bool FILL_SPECDATA_FROM_SEARCH(const std::string& folder, std::string_view name);

// A library entry's file name is a plain name: no folder part, no drive, not "." or "..".
bool IS_PLAIN_FILE_NAME(std::string_view name);

// ---- Type-ahead and web pages ----------------------------------------------------------
// GET_MINERAL_ROW: the row (from 0) that a letter key (code 65..90) moves to: the first row
// after `row` whose entry's names begin with that upper-case letter, wrapping round to
// `row` itself; from the first row when `row` is no row (below 0). `row` when none matches.
int GET_MINERAL_ROW(int key, int row);

// The web page of a reference entry: the site's address, "/" and the id. Empty unless the
// id is a database id (1 to 7 letters and digits), so that no other text can reach the
// address that is handed to the system.
std::string REFERENCE_ENTRY_ADDRESS(std::string_view id);
