/*
 * Turns the text copy of an imported diffraction pattern into a refined pattern file written next
 * to it. WRITE_REFINED_PATTERN_FILE drives the work: it checks the current pattern, reads the
 * whole copy into memory, derives the new path and writes what REFINED_PATTERN_LINES returns. That
 * function walks the copy once, passing lines through and calling the cell and row formatters
 * where stored values replace old text. The global stores are only read here, and must be filled
 * beforehand; pattern numbers count from 1 and become indexes through SLOT.
 */
#include "xray/XrayDifFileCreate.h"

#include <algorithm>

#include "shell/StatFncts.h"
#include "shell/FilePaths.h"
#include "shell/TextFiles.h"

namespace {

constexpr std::size_t LINE_LIMIT = 150;          // characters of a copy line that are kept
const char* const FIRST_SENTENCE = "Diffraction data computed using the structure from the paper listed below,";
const char* const SECOND_SENTENCE = "along with the cell parameters refined from the powder pattern";

std::string LEFT_ADJUSTED(std::string_view line) {
    const std::size_t a = line.find_first_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(line.substr(a));
}

bool BEGINS_WITH(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// A whole number right-aligned in width; all '*' when it does not fit.
std::string INT_FIELD(int value, std::size_t width) {
    const std::string s = std::to_string(value);
    // Keeps the columns aligned: 12345 in a width of 4 gives "****", while -12 gives " -12".
    if (s.size() > width) return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

// An old table row: its first value, with the first "/" taken as a blank, reads as a number.
bool IS_OLD_ROW(std::string& line) {
    const std::size_t slash = line.find('/');
    // The blank is written into the caller's string: "26.63/26.70" then reads as 26.63, and a
    // ruler such as "=====/=====" is kept as "===== =====".
    if (slash != std::string::npos) line[slash] = ' ';
    float v = 0.0f;
    return READ_FREE_FORM_REALS(line, &v, 1) == 1;
}

}  // namespace

std::string REFINED_CELL_LINE(const CELL_SIX& cell) {
    std::string line = "      CELL PARAMETERS:";
    for (float v : cell) line.append("   ").append(TRIM(FLOAT_TEXT(v, -1)));
    return line;
}

std::string REFINED_REFLECTION_ROW(float two_theta, float intensity, float dspace, const std::array<int, 3>& hkl) {
    return FORMAT_FIXED(two_theta, 21, 2) + FORMAT_FIXED(intensity, 14, 2) + FORMAT_FIXED(dspace, 14, 4) +
           INT_FIELD(hkl[0], 5) + INT_FIELD(hkl[1], 4) + INT_FIELD(hkl[2], 4);
}

std::vector<std::string> REFINED_PATTERN_LINES(const std::vector<std::string>& copy, int f) {
    std::vector<std::string> out;
    const auto& d = DIFF_FILE_ARRAYS;
    const auto& s = X_RAY_PEAK_STORE;
    if (!d.MADE || f < 1 || f > NUM_DIFF_FILES || SLOT(f) >= d.NUMDATA.size()) return out;
    const std::size_t p = SLOT(f);
    // The peak store's cell wins; the cell held with the pattern itself stands in when that store
    // is not made or has no column for this pattern.
    const CELL_SIX cell = (s.MADE && p < s.CELL_PARMS.size()) ? s.CELL_PARMS[p][0] : d.CELL_PARAMS[p][0];
    bool first_line = true;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        // Trimming after the cut also removes blanks that the cut leaves at the end.
        const std::string line = TRIM_RIGHT(std::string_view(copy[i]).substr(0, LINE_LIMIT));
        const std::string adjusted = LEFT_ADJUSTED(line);
        if (BEGINS_WITH(adjusted, "CELL PARAMETERS")) {
            out.push_back(REFINED_CELL_LINE(cell));
        } else {
            out.push_back(line);
            // Only a copied line clears the flag, so a cell line at the top does not use up the
            // sentences.
            if (first_line) {
                out.emplace_back(FIRST_SENTENCE);
                out.emplace_back(SECOND_SENTENCE);
                first_line = false;
            }
        }
        if (!BEGINS_WITH(adjusted, "2-THETA")) continue;
        // the old rows go; the line that ends them is kept, after the store's rows
        std::string set_aside;
        bool has_set_aside = false;
        // Advances the outer index as well, so the outer loop resumes behind the line that ended
        // the rows.
        while (i + 1 < copy.size()) {
            std::string next(std::string_view(copy[i + 1]).substr(0, LINE_LIMIT));
            ++i;
            if (!IS_OLD_ROW(next)) {
                set_aside = TRIM_RIGHT(next);
                // The flag tells a blank ending line, which is kept, from a copy that stops inside
                // its table.
                has_set_aside = true;
                break;
            }
        }
        // Keeps the count within the reflections a pattern can hold; a negative count writes no
        // rows.
        const int rows = std::clamp(d.NUMDATA[p], 0, d.NREFL);
        for (int j = 1; j <= rows; ++j) {
            const std::size_t r = SLOT(j);
            out.push_back(REFINED_REFLECTION_ROW(d.TTHETA[p][r][0], d.INTENS[p][r], d.DSPACE[p][r], d.HKL[p][r]));
        }
        if (has_set_aside) out.push_back(set_aside);
    }
    return out;
}

std::string REFINED_PATTERN_PATH(const std::string& copy_path) {
    const std::string path = TRIM_RIGHT(copy_path);
    // Four characters are dropped whatever they are, so at least five are needed to leave a name.
    if (path.size() <= 4) return {};
    return path.substr(0, path.size() - 4) + ".DIF";
}

bool WRITE_REFINED_PATTERN_FILE(std::string& out_path) {
    const auto& d = DIFF_FILE_ARRAYS;
    if (!d.MADE || CURRENT_DIFF < 1 || CURRENT_DIFF > NUM_DIFF_FILES || SLOT(CURRENT_DIFF) >= d.PATH.size())
        return false;
    const std::string in = TRIM_RIGHT(d.PATH[SLOT(CURRENT_DIFF)]);
    // The returns up to the path leave out_path untouched; a caller that passes it empty can tell
    // these cases from a failed write.
    if (!IS_FILE(in)) return false;
    std::vector<std::string> copy;
    if (!READ_TEXT_LINES(in, copy)) return false;
    const std::string out = REFINED_PATTERN_PATH(in);
    if (out.empty()) return false;
    out_path = out;   // also when the write fails: the caller names the file
    return WRITE_TEXT_LINES(out, REFINED_PATTERN_LINES(copy, CURRENT_DIFF));
}
