// The import list of the X-ray import page (portable half): the current pattern, the
// state word of a row, and what clicks, arrow keys and deletions do to the pattern flags
// of the diffraction file store. Row i of the list (from 1) is pattern i of the store.
#pragma once
#include <string>
#include <vector>

// Settles CURRENT_DIFF: a loaded current pattern stays while it is shown and becomes 0
// when it is hidden; otherwise the first shown pattern (0 when none). Returns it.
int GET_CURRENT_DIF();

// The first column of pattern i's row: "Active" (shown), "Visible" (only selected),
// "Not Active" (neither); empty for i outside the patterns.
std::string IMPORT_STATE_TEXT(int i);
// The second column: the title without surrounding blanks.
std::string IMPORT_TITLE_TEXT(int i);

// A click on row i: only pattern i is selected. Nothing for i outside the patterns.
void CLICK_IMPORT_ROW(int i);
// A double click on row i: no pattern selected, pattern i shown or hidden in turn.
void DOUBLE_CLICK_IMPORT_ROW(int i);
// Clears the selected flag of every pattern.
void CLEAR_IMPORT_SELECTION();

// Up or down arrow before the list moves its selection. list_selected[r] is the list's
// selection of row r + 1 (one element per pattern). The neighbour of each selected row
// (not past the first or the last) becomes the one selected pattern and gets colour 2;
// the shown patterns are renumbered 1, 3, 4, ... in list order.
void MOVE_IMPORT_SELECTION(const std::vector<char>& list_selected, bool up);

// Delete or Backspace: deletes the pattern of every selected row (list_selected as
// above), in list order. positions receives, per deletion, the row position it stood at
// when it went, so the list can remove the same rows. Returns the row (from 1) to select
// and focus afterwards: the one after the last deleted row, or the last row; 0 when
// nothing was deleted or no row remains.
int DELETE_SELECTED_PATTERNS(const std::vector<char>& list_selected, std::vector<int>& positions);

// ---- Structure-database search by peaks ----------------------------------------------------
// The database's server (scheme and host); the query path follows it.
inline std::string VORNE_SERVER = "http://vorne.example.org";
// The tolerance sent: the first free-form value of the typed text, as typed, when it reads
// as a number, else ".2". Only that value goes on: the command line must not carry
// whatever else the field holds.
std::string VORNE_TOLERANCE_TEXT(const std::string& typed);
// "cmd.exe /c start iexplore <server>/QTL/result.php?diff=vals(<positions>),opt(<option>),
// type(2-Theta|energy),tolerance(<tolerance>)": each number in the fixed-point form of its
// free-form text, the positions joined by "," and cut at 1000 characters, the whole cut at
// 1050. Empty without positions.
std::string VORNE_SEARCH_COMMAND(const std::vector<float>& positions, float option, bool energy,
                                 const std::string& tolerance);
