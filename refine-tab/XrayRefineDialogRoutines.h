// The refinement page's routines (portable half): setting the page up and refreshing it
// from the current pattern, the crystal-system choice, stepping through the shown
// patterns, the cell texts, the Refine command, the refinement history with "Retune
// Cell", and the pending single-peak fit of "Fit Peak(s)".
//
// The core reaches the page only through REFINE_PAGE (texts, button states, the
// selector's choice, a repaint of the plot) and the X-Ray page only through XRAY_PAGE
// (peak list, "Refine" button). The Win32 half installs both; with nothing installed the
// routines still change the stores, so tests drive them without windows.
//
// The pattern column of every routine here is PHASE_COLUMN(): CURRENT_DIFF when it names
// a loaded pattern, else the peak store's last column.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "resources/XrayRefinePage.h"
#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/XrayPeakDataManager.h"

struct REFINE_PAGE_INTERFACE {
    // Sets the text of a static of the page or of the crystal-system selector's edit
    // field (IDC_XRR_CRYSTAL_SYSTEM); the text has no trailing blanks.
    std::function<void(int control, const std::string& text)> SET_TEXT;
    // Enables or disables a button of the page.
    std::function<void(int control, bool enabled)> ENABLE;
    // The selector's list selection, 0 to 8, or -1 for none.
    std::function<int()> SYM_SELECTION;
    // Invalidates the main plot frame with erasing (the hkl lines move).
    std::function<void()> INVALIDATE_PLOT;
};
inline REFINE_PAGE_INTERFACE REFINE_PAGE;

// ---- Crystal systems of the selector ---------------------------------------------------
// The nine names in selector order (alphabetical, so a sorted list keeps these indexes).
inline constexpr std::array<const char*, 9> XRAY_REFINE_SYM_TABLE = {
    "Cubic", "Hexagonal", "Monoclinic1", "Monoclinic2", "Monoclinic3",
    "Orthorhombic", "Rhombohedral", "Tetragonal", "Triclinic"};

// ---- Set-up, refresh and stepping ------------------------------------------------------
// Blank title; ">" and "<" of the patterns, "Refine", both history arrows and "Retune
// Cell" disabled; the cell texts shown.
void INITIALIZE_XRAY_REFINE();
// Shows the current pattern (or makes the first shown one current), sets the pattern
// arrows, the cell texts, assigns hkl again to the peaks not held, re-sorts and refills
// the peak list and sets "Refine". Without a shown pattern it only resets the page.
void UPDATE_XRAY_REFINE_TAB();
// Stores selector entry index (0 to 8) as the crystal system of the pattern column, and
// of the current pattern too when one is current; false (nothing stored) for any other
// index or without the stores.
bool GET_NEW_SYM(int index);
// direction 1: the nearest earlier shown pattern becomes current, 2: the nearest later
// one; no wrapping. Refreshes hkl, "Refine", the peak list and the cell texts.
void FLIP_THROUGH_ACTIVE_DIFF_FILES(int direction);

// ---- Cell texts ----------------------------------------------------------------------------
// The six texts of a cell (a, b, c, alpha, beta, gamma): value(error), or "[value]" when
// the error is 0. All six empty when a value is 0 or not a number.
std::array<std::string, 6> CELL_EDGE_TEXTS(const std::array<CELL_SIX, 2>& cell);
// The texts of the pattern column's cell into the page's six statics (empty without a store).
void LIST_CELL_EDGES();

// ---- Refine ----------------------------------------------------------------------------------
// The input file of the last least-squares Refine (empty before the first).
inline std::string REFINE_IN_PATH;
// What a Refine came to; the page tells the user of every outcome but the first three.
enum class REFINE_STATUS {
    NOTHING,                      // the column cannot be refined: nothing changed
    SOLVED,                       // the cell was solved directly
    REFINED,                      // refined by least squares with its zero-shift correction
    REFINED_WITHOUT_ZERO_SHIFT,   // the zero-shift search broke down (REASON): the unshifted
                                  // refinement is the new cell
    NO_DIRECT_SOLUTION,           // the direct solution gave no cell: nothing changed
    ENGINE_FAILED,                // the engine gave no cell (REASON, its message): nothing changed
    INPUT_NOT_WRITTEN,            // the input file (REASON, its path) could not be written
    LISTING_NOT_WRITTEN,          // refined, the new cell is shown, but its listing (REASON,
                                  // its path) could not be written
};
struct REFINE_OUTCOME {
    REFINE_STATUS STATUS = REFINE_STATUS::NOTHING;
    std::string REASON;
};
// Action 1: solves the pattern column's cell directly (as many indexed peaks as free
// parameters) or refines it by least squares through its input file and the engine.
// With a new cell: the cell from before goes into the refinement history, the peak list
// is refilled, the cell shown and "Retune Cell" enabled. Without one the cell, its
// texts, the history and "Retune Cell" stay as they were. Other actions do nothing here
// ("Input File" is shown by the Win32 half).
REFINE_OUTCOME ON_REFINE(int action);
// What the page tells the user of an outcome, fitted to the message box (100 characters of
// text, 50 of title; a longer reason is cut at a word and ends in "..."). Empty for a new
// cell with its zero shift and for nothing to refine.
struct REFINE_MESSAGE {
    std::string TITLE, TEXT;
};
REFINE_MESSAGE REFINE_OUTCOME_MESSAGE(const REFINE_OUTCOME& outcome);

// ---- Refinement history --------------------------------------------------------------------
enum : int { RETUNE_SET_UP = 0, RETUNE_RECORD = 1, RETUNE_BACK = 2, RETUNE_FORWARD = 3, RETUNE_FREE = 99 };
constexpr int RETUNE_MAX_ENTRIES = 50;
constexpr int RETUNE_START_COLUMNS = 15;
// 0 empty history (at least RETUNE_START_COLUMNS columns, never fewer than before);
// 1 records the column's cell and zero shift, returns the entry count; 2 steps back
// and restores, returns the position; 3 steps forward and restores, returns 1 while
// newer entries remain, else 0; 99 frees. 1 to 3 give 0 for a column the history lacks.
int ON_XRAY_RETUNE(int action);
// Entries held and position of a column (0, 0 outside the history); for tests and the page.
int RETUNE_ENTRY_COUNT(int column);
int RETUNE_POSITION(int column);
// "Retune Cell" (IDC_XRR_RETUNE) and the history arrows (IDC_XRR_EARLIER_RESULT,
// IDC_XRR_LATER_RESULT): the history step, the current pattern's reflections from the
// column's cell, hkl again, the peak list, the cell texts, the arrows and a repaint.
// Nothing at all without a current pattern.
void ON_RETUNE_COMMAND(int control);

// ---- Another primary spectrum ----------------------------------------------------------------
// The X-ray work of the spectrum that was primary means nothing for another one. The
// refinement files are forgotten ("Input File" and "Output File" do nothing until the next
// Refine) and a pending fit stops waiting. With a peak store (the X-Ray page is open) the
// store starts empty with each pattern column seeded from its pattern, the refinement
// history is emptied, each pattern's reflections are computed again from its own cell
// without zero shift (for the new spectrum's data type), and the page, the peak list and
// the plot show that: the patterns' cell, no history arrows, no "Retune Cell".
void START_XRAY_WORK_AFRESH();

// ---- Pending single-peak fit ---------------------------------------------------------------
// Fits the peak in the main view (the primary spectrum's points inside its x window);
// true when the fit succeeded, which makes it the pending fit. A failed fit leaves the
// pending fit's state as it was.
bool FIT_PEAK_IN_VIEW();
// mode 2: copies the last fit into peak_out; mode 4: the fit no longer waits for an
// answer. Mode 1 and 3 need the windows (the Win32 half); other modes do nothing.
void DEAL_WITH_FIT_PEAK(int mode, PEAK_RECORD& peak_out);
// The last fitted peak and whether it waits for "Accept" or "Don't Accept".
const PEAK_RECORD& PENDING_FIT_PEAK();
bool PENDING_FIT_ON();
