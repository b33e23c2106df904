// The refined pattern file (portable half): the copy of an imported pattern rewritten with
// two sentences after its title, the peak store's cell of the pattern in its
// "CELL PARAMETERS:" line and the store's reflection rows in place of its table, written
// beside the copy with ".DIF" in place of ".imp". The Win32 half shows it in Notepad.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "shell/Veldrimaxglobals.h"

// "      CELL PARAMETERS:" and the six values, each after three blanks in the fixed-point
// form of its own free-form text.
std::string REFINED_CELL_LINE(const CELL_SIX& cell);
// One reflection row: 2-theta (21 wide, 2 decimals), intensity (14, 2), d-spacing (14, 4),
// h (5), k (4), l (4).
std::string REFINED_REFLECTION_ROW(float two_theta, float intensity, float dspace, const std::array<int, 3>& hkl);
// The refined file's lines from the copy's lines for pattern f: lines cut to 150
// characters and freed of trailing blanks; the cell line in place of every line that
// begins with "CELL PARAMETERS"; after every "2-THETA" line the store's rows in place of
// the old rows (lines whose first value, with the first "/" as a blank, reads as a
// number), then the line that ended them.
std::vector<std::string> REFINED_PATTERN_LINES(const std::vector<std::string>& copy, int f);
// The refined file's path for a copy: without trailing blanks, less its last 4
// characters, with ".DIF". Empty for a path too short to have them.
std::string REFINED_PATTERN_PATH(const std::string& copy_path);
// Writes the refined file of the current pattern; true with its path in out_path. False,
// nothing written, without a current pattern, a store, a copy on disk that can be read,
// or when the file cannot be written; in that last case out_path names the file.
bool WRITE_REFINED_PATTERN_FILE(std::string& out_path);
