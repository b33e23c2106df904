// The X-ray peak store (portable half): making, growing and freeing it, adding and
// deleting peaks, its pattern columns following the diffraction file store, the
// d-spacing of a peak, hkl assignment and the Refine readiness test.
#pragma once
#include <array>
#include <string>

// A fitted peak as the fit hands it out: intensity, width, position, background.
using PEAK_RECORD = std::array<float, 4>;

enum : int { PEAKS_CREATE = 0, PEAKS_ADD_DELETE = 1, PEAKS_PATTERN = 3, PEAKS_FREE = 99 };
enum : int { PEAK_ADD = 1, PEAK_DELETE = 2 };                       // with PEAKS_ADD_DELETE
enum : int { PATTERNS_ADDED = 1, PATTERNS_EXCHANGED = 2, PATTERN_REMOVED = 3 };   // with PEAKS_PATTERN
constexpr int START_MAX_PEAKS = 500;

// action 0: make the store afresh (NUM_DIFF_FILES + 1 columns, each pattern column seeded
//           with its pattern's cell and crystal system);
// action 1: sub 1 add rec as the last peak (rows grow by 100 when full), sub 2 delete
//           peak i (beyond NUM_PEAKS only the count drops);
// action 3: sub 1 columns for the patterns added up to NUM_DIFF_FILES, sub 2 exchange
//           columns i and j, sub 3 remove column i;
// action 99: free. Every action but 0 does nothing while the store does not exist.
void MANAGE_PEAK_INFO(int action, int sub = 0, int i = 0, int j = 0, const PEAK_RECORD& rec = {});

// d-spacing of peak i from its position by the primary spectrum's rule; unchanged for a
// bad peak number, without a spectrum, or for a negative wavelength or detector angle.
void GET_D_SPACE(int i);

// Keeps pattern j in peak i's exclusion list exactly when no reflection of j lies strictly
// within HKL_TOL of the peak (first wavelength).
void INI_SORT_ASSOCIATION(int i, int j);
// Gives peak i the h, k, l in pattern j of the nearest reflection within HKL_TOL (a
// stronger one wins unless a weaker one is nearer by more than HKL_TOL / 100), else 0 0 0
// and the exclusion. A peak that is an unresolved blend of that reflection with another of
// comparable strength (or with its K-alpha-2 line) closer than its width is left at 0 0 0
// without the exclusion: its position is neither reflection's.
void ASSIGN_HKL_TO_PEAK(int i, int j);
// The full width at half height of a fitted peak width under the preferences' peak shape
// (the Gaussian's width is its 1/e half-width).
float PEAK_FULL_WIDTH(float width);
// Re-assigns every peak not held in the current pattern, then re-sorts and refills the
// peak list. Nothing is assigned while no pattern is current.
void REASSIGN_CURRENT_HKL();

// The phase column: CURRENT_DIFF when it names a pattern, else the no-pattern column.
int PHASE_COLUMN();
// 0 the column's indexed peaks cannot refine its cell, 1 direct solution, 2 least squares.
int CHECK_FOR_REFINE(int column);
// Enables "Refine" when the phase column can be refined.
void PREPARE_REFINE_BUTTON();

// ---- The peak list of the X-Ray page: its cell texts and the order of the store -------------
// Whether peak p counts as assigned in column: the column is in none of its exclusion slots.
bool IS_PEAK_ASSIGNED(int p, int column);
// The cell texts of peak p's row, by list column (position, h, k, l, 2-theta error, width,
// intensity, d spacing), for the phase column; empty texts for cells that stay empty.
std::array<std::string, 8> PEAK_LIST_ROW(int p);

// The sort state of the list for the whole run: the column of the last header click and
// each column's direction (true: descending).
inline int PEAK_SORT_COLUMN = 0;
inline std::array<bool, 8> PEAK_SORT_DESCENDING{};
// True when peak i's key in list column col is strictly below peak j's (false for equal
// keys, NaN or a column outside 0..7).
bool XRAY_COL_COMP(int i, int j, int col);
// Reorders the store's peak rows: col 0..7 flips that column's direction and sorts by it,
// any other value sorts again by the remembered column and direction. Peaks assigned in
// the phase column come first. Nothing at all with fewer than two peaks.
void SORT_PEAK_LISTVIEW(int col);
