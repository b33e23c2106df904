/*
 * Keeps imported diffraction patterns in the parallel arrays of DIFF_FILE_ARRAYS, where a pattern
 * number counted from 1 selects the same slot in each member. An import parses the bytes into
 * DIFF_PATTERN_READ entries, grows the store, fills the new slots, writes text copies, computes
 * positions and then orders the new patterns by their closeness to the peaks. NUM_DIFF_FILES is
 * raised late, so until then the store may hold more entries than are counted, and a failure
 * shrinks it back. Exchanges and deletions are also passed to MANAGE_PEAK_INFO, so that the peak
 * data follow the same numbering.
 */
#include "xray/XrayDataAndFileManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cell-solution/XraySymRefine.h"
#include "refine-tab/XrayRefineRoutines.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDialogBox.h"

namespace {

constexpr int LAST_BRUSH = 50;                   // colours 2..50 of RAND_BRUSH, then 2 again
constexpr int FIRST_BRUSH = 2;
// Bounds folder, stem and suffix together when COPY_FILE_NAME builds a path.
constexpr std::size_t MAX_PATH_LENGTH = 255;

// Entries held, not entries counted: during an import this is larger than NUM_DIFF_FILES.
std::size_t COUNT(const DIFF_FILE_ARRAYS_RECORD& d) { return d.NAME.size(); }

// Resizes every member to n patterns of r slots; new patterns and slots are empty.
void SHAPE_DIFF_ARRAYS(std::size_t n, std::size_t r) {
    auto& d = DIFF_FILE_ARRAYS;
    const std::size_t old = COUNT(d);
    d.NAME.resize(n);
    d.PATH.resize(n);
    d.SYM_NAME.resize(n);
    d.NUMDATA.resize(n, 0);
    d.BRUSH.resize(n, 0);
    d.HKL.resize(n);
    d.DSPACE.resize(n);
    d.INTENS.resize(n);
    d.TTHETA.resize(n);
    d.CELL_PARAMS.resize(n, std::array<CELL_SIX, 2>{});
    d.ACTIVE.resize(n, std::array<char, 2>{0, 0});
    // Kept patterns are resized too, because every row must have NREFL slots. A smaller r would
    // cut their reflections, so DIFF_GROW never passes less than the width already held.
    for (std::size_t f = 0; f < n; ++f) {
        d.HKL[f].resize(r, std::array<int, 3>{0, 0, 0});
        d.DSPACE[f].resize(r, 0.0f);
        d.INTENS[f].resize(r, 0.0f);
        d.TTHETA[f].resize(r, std::array<float, 2>{0.0f, 0.0f});
    }
    for (std::size_t f = old; f < n; ++f) d.ACTIVE[f] = {0, 0};
    d.NREFL = static_cast<int>(r);
    d.MADE = true;
}

void FREE_DIFF_ARRAYS() { DIFF_FILE_ARRAYS = DIFF_FILE_ARRAYS_RECORD{}; }

// After a failed import the store holds more entries than NUM_DIFF_FILES: bring it back so
// that later imports, orderings and deletions find exactly the counted patterns.
void SHRINK_TO_COUNTED() {
    if (NUM_DIFF_FILES <= 0) {
        FREE_DIFF_ARRAYS();
        NUM_DIFF_FILES = 0;
        return;
    }
    // The width stays as it is, even if the failed import raised it; just the uncounted entries at
    // the end go.
    SHAPE_DIFF_ARRAYS(static_cast<std::size_t>(NUM_DIFF_FILES),
                      static_cast<std::size_t>(DIFF_FILE_ARRAYS.NREFL));
}

bool IS_KEY_BLANK(char c) { return c == ' ' || c == '\t'; }

// Returns a view into line without copying, so the text behind line must outlive the result. A
// '\r' is dropped at the end only.
std::string_view KEY_TEXT(std::string_view line) {
    std::size_t a = 0, b = line.size();
    while (a < b && IS_KEY_BLANK(line[a])) ++a;
    while (b > a && (IS_KEY_BLANK(line[b - 1]) || line[b - 1] == '\r')) --b;
    return line.substr(a, b - a);
}

bool STARTS_WITH(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Replaces the first two '/' of a two-wavelength row by blanks.
std::string TWO_SLASHES_BLANKED(std::string_view line) {
    // For example "20.10/20.15 80 3/4.41 1 0 1" becomes eight separate fields, which
    // READ_TABLE_ROW takes as intensity 80, d-spacing 4.41 and h, k, l = 1, 0, 1.
    std::string s(line);
    int replaced = 0;
    for (char& c : s) {
        if (c == '/' && replaced < 2) {
            c = ' ';
            ++replaced;
        }
    }
    return s;
}

// One table row: 2-theta, intensity, d-spacing, h, k, l (kind 1) or five reals with
// intensity third and d-spacing fifth, then h, k, l (kind 2). h, k and l must be whole
// numbers: one with a decimal point ends the table.
bool READ_TABLE_ROW(std::string_view line, int kind, float& intensity, float& dspace,
                    std::array<int, 3>& hkl) {
    const int reals = kind == 2 ? 5 : 3;
    const auto fields = SPLIT_FREE_FORM(line);
    // Needs at least 6 fields for kind 1 and 8 for kind 2; further fields are ignored. A blank
    // line therefore ends a table as well.
    if (static_cast<int>(fields.size()) < reals + 3) return false;
    float r[5] = {};
    for (int i = 0; i < reals; ++i) {
        const auto v = PARSE_REAL(fields[static_cast<std::size_t>(i)]);
        if (!v) return false;
        r[i] = *v;
    }
    // hkl may be partly filled when this fails, while intensity and dspace are set on success
    // alone; the caller must drop all three on false.
    for (int i = 0; i < 3; ++i) {
        const auto v = PARSE_INT(fields[static_cast<std::size_t>(reals + i)]);
        if (!v) return false;
        hkl[static_cast<std::size_t>(i)] = *v;
    }
    intensity = kind == 2 ? r[2] : r[1];
    dspace = kind == 2 ? r[4] : r[2];
    return true;
}

// Names that Windows reserves for devices: a file cannot be made under them, even with an
// extension, so the caller passes the part before the first dot.
bool IS_DEVICE_NAME(std::string_view base) {
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (EQUALS_NOCASE(base, d)) return true;
    // Exactly four characters, so "COM1" is matched while "COM10" and "COMB" are ordinary names.
    if (base.size() == 4 && (STARTS_WITH_NOCASE(base, "COM") || STARTS_WITH_NOCASE(base, "LPT")) &&
        base[3] >= '0' && base[3] <= '9')
        return true;
    return false;
}

}  // namespace

// ---- The store -----------------------------------------------------------------------------

void CREATE_AND_ALLOCATE_DIFF_ARRAYS(int nfiles, int& nrefl, int action, bool& ok) {
    // nrefl goes both ways: a grow may raise it to the width already held. DIFF_FREE and an
    // unknown action leave ok untouched, so the caller must not read a result from it there.
    nfiles = std::max(nfiles, 0);
    if (nrefl < 0) nrefl = 0;
    auto& d = DIFF_FILE_ARRAYS;
    switch (action) {
    case DIFF_GROW: {
        const int n = NUM_DIFF_FILES;
        if (!d.MADE || n <= 0) {   // nothing to keep: made at the asked size
            FREE_DIFF_ARRAYS();
            SHAPE_DIFF_ARRAYS(static_cast<std::size_t>(nfiles), static_cast<std::size_t>(nrefl));
            ok = true;
            return;
        }
        // the kept patterns must be exactly the counted ones, and the growth must add some
        if (COUNT(d) != static_cast<std::size_t>(n) || d.NREFL < 2 || nfiles <= n) {
            ok = false;
            return;
        }
        // With 120 slots held and a new table of 40 rows the width stays 120; taking 40 would cut
        // the reflections of the kept patterns.
        nrefl = std::max(nrefl, d.NREFL);
        SHAPE_DIFF_ARRAYS(static_cast<std::size_t>(nfiles), static_cast<std::size_t>(nrefl));
        ok = true;
        return;
    }
    case DIFF_FREE:
        FREE_DIFF_ARRAYS();
        return;
    case DIFF_MAKE_ANEW:
        FREE_DIFF_ARRAYS();
        SHAPE_DIFF_ARRAYS(static_cast<std::size_t>(nfiles), static_cast<std::size_t>(nrefl));
        ok = true;
        return;
    default:
        return;
    }
}

std::string GET_IMPDIFF_PATH() {
    const std::string folder = PROGRAM_PATH("TempFold\\");
    if (IS_FOLDER(folder)) return folder;
    // The hook may be unset or may not make this folder, so the folder is tested again and then
    // made here. An empty result lets the import go on without text copies.
    if (XRAY_PAGE.SET_UP_FOLDERS) XRAY_PAGE.SET_UP_FOLDERS();
    return IS_FOLDER(folder) || MAKE_FOLDERS(folder) ? folder : std::string();
}

// ---- Pattern files -------------------------------------------------------------------------

DIFF_FILE_READ READ_DIFF_PATTERNS(std::string_view bytes) {
    // Works line by line with little state: title_expected waits for the next non-blank line as a
    // new pattern's name, kind says how table rows are laid out, and cur is the pattern that
    // receives the lines. Text before the first title belongs to no pattern and is dropped.
    DIFF_FILE_READ out;
    const std::vector<std::string> lines = SPLIT_LINES(bytes);
    bool title_expected = true;
    int kind = 0;                     // wavelengths of the table: not reset between patterns
    bool table_end_line = false;      // the line that ended a table: judged, not copied again
    DIFF_PATTERN_READ* cur = nullptr;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string line = lines[i].substr(0, std::min(lines[i].size(), DIFF_LINE_LENGTH));
        std::string_view key = KEY_TEXT(line);
        if (!table_end_line) {
            if (!key.empty() && title_expected) {
                out.PATTERNS.emplace_back();
                // Taken anew after each emplace_back, since growing the vector may move its
                // elements and leave the earlier pointer dangling.
                cur = &out.PATTERNS.back();
                cur->NAME = std::string(key);
                title_expected = false;
            }
            if (cur) cur->COPY_LINES.push_back(TRIM_RIGHT(line));
        }
        table_end_line = false;
        if (cur && STARTS_WITH(key, "CELL PARAMETERS:")) {
            float v[6] = {};
            const int n = READ_FREE_FORM_REALS(key.substr(16), v, 6);
            for (int k = 0; k < n; ++k) cur->CELL[static_cast<std::size_t>(k)] = v[k];
            // A line with fewer than six numbers still stores those it has, but the cell does not
            // count as read.
            cur->CELL_READ = n == 6;
            key = key.substr(16);
        }
        // The colon keeps the two keywords apart: the plural line has an 'S' in that place, so it
        // does not match the singular prefix.
        if (STARTS_WITH(key, "X-RAY WAVELENGTH:")) kind = 1;
        if (STARTS_WITH(key, "X-RAY WAVELENGTHS:")) kind = 2;
        if (cur && STARTS_WITH(key, "2-THETA")) {
            // A second table in the same pattern replaces the first, although the lines of both
            // remain in COPY_LINES.
            cur->HKL.clear();
            cur->DSPACE.clear();
            cur->INTENS.clear();
            out.LARGEST_TABLE = std::max(out.LARGEST_TABLE, 0);
            // Without a wavelength line so far the row layout is unknown, so the rows are passed
            // over as plain text and the table stays empty.
            if (kind != 0) {
                cur->CUT = true;   // until its "For reference" line is met
                std::size_t j = i + 1;
                for (; j < lines.size(); ++j) {
                    const std::string_view raw(lines[j].data(), std::min(lines[j].size(), DIFF_LINE_LENGTH));
                    const std::string row = kind == 2 ? TWO_SLASHES_BLANKED(raw) : std::string(raw);
                    float intensity = 0.0f, dspace = 0.0f;
                    std::array<int, 3> hkl{};
                    if (!READ_TABLE_ROW(row, kind, intensity, dspace, hkl)) {
                        // Copied here in its padded form, for kind 2 with its slashes already
                        // blanked, which is why the main loop must not copy it again.
                        cur->COPY_LINES.push_back(PAD_FIELD(row, DIFF_LINE_LENGTH));
                        break;
                    }
                    cur->HKL.push_back(hkl);
                    cur->DSPACE.push_back(dspace);
                    cur->INTENS.push_back(intensity);
                    cur->COPY_LINES.push_back(TRIM_RIGHT(row));
                }
                out.LARGEST_TABLE = std::max(out.LARGEST_TABLE, static_cast<int>(cur->HKL.size()));
                if (j >= lines.size()) break;   // the table ran to the end of the file
                // The line that ended the table goes through the main loop once more, because it
                // may itself be a keyword line such as "For reference". Stepping past it would
                // miss the end of the pattern.
                i = j;
                table_end_line = true;
                continue;
            }
        }
        // Ends the pattern: the next non-blank line is the title of another one. Without this line
        // the following text would all be added to the current pattern.
        if (STARTS_WITH(key, "For reference")) {
            title_expected = true;
            if (cur) cur->CUT = false;
        }
        ++i;
    }
    return out;
}

std::string COPY_FILE_NAME(const std::string& title, const std::string& folder,
                           const std::vector<std::string>& used) {
    // Makes the title usable as a file name, then numbers it until it is free. "Quartz: low" gives
    // "Quartz_ low.imp", and "Quartz_ low_2.imp" if the first is taken.
    std::string base = title;
    bool leading = true;
    for (std::size_t i = 0; i < base.size(); ++i) {
        char& c = base[i];
        const unsigned char u = static_cast<unsigned char>(c);
        // A letter of two bytes stays whole, "表" (95 5C) too: the system reads its second byte
        // as part of it. A byte below 0x40 is never a second byte, and is judged on its own.
        if (CODE_PAGE_LEAD_BYTE(u) && i + 1 < base.size() && static_cast<unsigned char>(base[i + 1]) >= 0x40) {
            ++i;
            leading = false;
        } else if (u < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos || (leading && c == '.')) {
            // leading stays true after a replacement, so each dot of a leading run is replaced:
            // "..a" becomes "__a".
            c = '_';
        } else {
            leading = false;
        }
    }
    if (base.empty()) base.assign(1, '_');
    const std::size_t dot = base.find('.');
    // The '_' goes before the first dot, where it changes the reserved part: "con.x" becomes
    // "con_.x" and "CON" becomes "CON_".
    if (IS_DEVICE_NAME(std::string_view(base).substr(0, dot))) base.insert(std::min(dot, base.size()), 1, '_');
    // Ends because used is finite and each n gives a different suffix.
    for (int n = 1;; ++n) {
        std::string suffix;
        if (n > 1) suffix.append(1, '_').append(std::to_string(n));
        suffix.append(".imp");
        std::string stem = base;
        // A folder of 40 bytes and ".imp" leave 255 - 40 - 4 = 211 for the stem. The comparison
        // comes before the subtraction because the sizes are unsigned and would wrap round; a
        // folder that is too long still leaves one byte.
        const std::size_t room = MAX_PATH_LENGTH > folder.size() + suffix.size()
                                     ? MAX_PATH_LENGTH - folder.size() - suffix.size()
                                     : 1;
        if (stem.size() > room) stem.resize(LETTER_START(stem, room));   // whole letters
        // Cutting to whole letters can leave nothing, as when a two-byte letter meets a room of
        // one.
        if (stem.empty()) stem.assign(1, '_');
        while (stem.size() > 1 && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
        std::string name = stem;
        name.append(suffix);
        // as the file system compares names: "Кварц" and "кварц" would share one copy
        const bool taken = std::any_of(used.begin(), used.end(), [&](const std::string& u) { return SAME_FILE_NAME(u, name); });
        if (!taken) return name;
    }
}

// n becomes the total after the import, counting just the patterns that KEPT_PATTERN accepts. A
// file whose largest table has fewer than two rows is refused before the store is touched.
void SET_UP_DIFF_DATA(const DIFF_FILE_READ& file, int& n, bool& ok) {
    ok = false;
    n = NUM_DIFF_FILES + static_cast<int>(std::count_if(file.PATTERNS.begin(), file.PATTERNS.end(), KEPT_PATTERN));
    int r = file.LARGEST_TABLE;
    if (n > NUM_DIFF_FILES && r >= 2) CREATE_AND_ALLOCATE_DIFF_ARRAYS(n, r, DIFF_GROW, ok);
}

// Fills the slots from first on and returns the number of the last one filled, or first - 1 when
// there was none. The store must already be grown; NUM_DIFF_FILES still counts the older patterns
// alone.
int READ_DIFF_INFO(const DIFF_FILE_READ& file, int first, int last, const std::string& folder) {
    auto& d = DIFF_FILE_ARRAYS;
    last = std::min(last, static_cast<int>(COUNT(d)));
    UNWRITTEN_PATTERN_COPIES.clear();
    // copy names already taken: the patterns held and those of this file
    std::vector<std::string> used;
    for (int g = 1; g <= std::min(NUM_DIFF_FILES, static_cast<int>(COUNT(d))); ++g) {
        const std::string& p = d.PATH[SLOT(g)];
        // Names are kept without their folder, as COPY_FILE_NAME returns them. Copies lying in
        // other folders cannot clash and are left out.
        if (!folder.empty() && p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0)
            used.push_back(p.substr(folder.size()));
    }
    int f = first - 1;
    for (const DIFF_PATTERN_READ& p : file.PATTERNS) {
        if (!KEPT_PATTERN(p) || f >= last) continue;
        ++f;
        const std::size_t s = SLOT(f);
        d.NAME[s] = p.NAME.substr(0, DIFF_LINE_LENGTH);
        d.PATH[s].clear();
        d.CELL_PARAMS[s][0] = p.CELL;
        d.CELL_PARAMS[s][1] = CELL_SIX{};
        const std::size_t rows = std::min(p.HKL.size(), static_cast<std::size_t>(d.NREFL));
        d.NUMDATA[s] = static_cast<int>(rows);
        for (std::size_t j = 0; j < rows; ++j) {
            d.HKL[s][j] = p.HKL[j];
            d.DSPACE[s][j] = p.DSPACE[j];
            d.INTENS[s][j] = p.INTENS[j];
        }
        // The pattern itself is imported all the same, with an empty PATH.
        if (folder.empty()) continue;   // no import folder: no copy outside it either
        const std::string name = COPY_FILE_NAME(p.NAME, folder, used);
        // A copy that cannot be written does not stop the import: its path is noted, PATH stays
        // empty and the name is not reserved.
        if (WRITE_TEXT_LINES(folder + name, p.COPY_LINES)) {
            d.PATH[s] = folder + name;
            used.push_back(name);
        } else {
            UNWRITTEN_PATTERN_COPIES.push_back(folder + name);
        }
    }
    return f;
}

// ---- d-spacings and positions ----------------------------------------------------------------

namespace {
float LAST_ZERO_SHIFT = 0.0f;   // the zero shift given last; -9999.0 asks for it
}

// Gathers the settings for the calculating overload and stores its results for pattern f. On
// failure ok is false and the store and the remembered zero shift are unchanged.
void CALUATE_D_AND_TT(int f, const CELL_SIX& cell, float zero_shift, bool& ok) {
    ok = false;
    auto& d = DIFF_FILE_ARRAYS;
    if (!d.MADE || f < 1 || f > static_cast<int>(COUNT(d))) return;
    if (zero_shift == NO_TTH_ERR)
        zero_shift = LAST_ZERO_SHIFT;
    D_AND_TT_SETTINGS settings;
    settings.wavelength1 = PREFERENCES.WAVELENGTH1;
    settings.wavelength2 = PREFERENCES.WAVELENGTH2;
    settings.doublet_mode = PREFERENCES.DOUBLET_MODE;
    settings.dtype = DTYPE_XRAY_ANGLE;
    // Without a usable primary spectrum the type stays DTYPE_XRAY_ANGLE. The >= 1 test must come
    // before p is used as an index.
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC >= 1 && p < SPECDATA.DTYPE.size() && p < SPECDATA.WAVE_INFO.size()) {
        settings.dtype = SPECDATA.DTYPE[p];
        settings.detector_angle = SPECDATA.WAVE_INFO[p];
    }
    const std::size_t s = SLOT(f);
    const std::size_t n = static_cast<std::size_t>(std::clamp(d.NUMDATA[s], 0, d.NREFL));
    const std::vector<std::array<int, 3>> hkl(d.HKL[s].begin(), d.HKL[s].begin() + static_cast<std::ptrdiff_t>(n));
    // Results go to local vectors first, so a failed calculation cannot leave a pattern with half
    // of its values replaced.
    std::vector<float> dspace(n);
    std::vector<std::array<float, 2>> ttheta(n);
    if (!::CALUATE_D_AND_TT(cell, zero_shift, hkl, settings, dspace, ttheta)) return;
    LAST_ZERO_SHIFT = zero_shift;
    for (std::size_t j = 0; j < n; ++j) {
        d.DSPACE[s][j] = dspace[j];
        d.TTHETA[s][j] = ttheta[j];
    }
    ok = true;
}

// ---- Import ----------------------------------------------------------------------------------

bool IMPORT_DIFF_BYTES(std::string_view bytes) { return IMPORT_DIFF_PATTERNS(READ_DIFF_PATTERNS(bytes)); }

// Adds the kept patterns of file after those already held. It is all or nothing for the store: if
// one pattern fails, the entries of the whole file are dropped again.
bool IMPORT_DIFF_PATTERNS(const DIFF_FILE_READ& file) {
    auto& d = DIFF_FILE_ARRAYS;
    const int before = NUM_DIFF_FILES;
    int n = 0;
    bool ok = false;
    SET_UP_DIFF_DATA(file, n, ok);
    if (!ok) return false;
    const int first = before + 1;
    const int last = READ_DIFF_INFO(file, first, n, GET_IMPDIFF_PATH());
    if (last < first) {
        SHRINK_TO_COUNTED();
        return false;
    }
    for (int f = first; f <= last; ++f) AUTO_CHOOSE_SYM(d.SYM_NAME[SLOT(f)], d.CELL_PARAMS[SLOT(f)][0]);
    // CALUATE_D_AND_TT reads the wavelengths from PREFERENCES, so this hook has to run before the
    // positions are computed.
    if (XRAY_PAGE.UPDATE_WAVELENGTHS) XRAY_PAGE.UPDATE_WAVELENGTHS();
    for (int f = first; f <= last; ++f) {
        // The shift of 0.0 given here also becomes the remembered zero shift.
        CALUATE_D_AND_TT(f, d.CELL_PARAMS[SLOT(f)][0], 0.0f, ok);
        if (!ok) {
            SHRINK_TO_COUNTED();
            return false;
        }
    }
    int brush = FIRST_BRUSH;
    if (before > 0) {
        // Colours go on from the last pattern held: if that has 49, three new patterns get 50, 2
        // and 3.
        brush = d.BRUSH[SLOT(before)] + 1;
        if (brush > LAST_BRUSH || brush < FIRST_BRUSH) brush = FIRST_BRUSH;
    }
    for (int f = first; f <= last; ++f) {
        d.BRUSH[SLOT(f)] = brush;
        brush = brush >= LAST_BRUSH ? FIRST_BRUSH : brush + 1;
    }
    if (last < static_cast<int>(COUNT(d))) {   // cannot happen: the scan counted these patterns
        NUM_DIFF_FILES = before;
        SHRINK_TO_COUNTED();
        return false;
    }
    // The steps below check pattern numbers against NUM_DIFF_FILES, so the new patterns must be
    // counted first; otherwise SORT_DIFF_FILE_ORDER would return at once.
    NUM_DIFF_FILES = last;
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERNS_ADDED);
    for (int f = first; f <= last; ++f)
        for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) INI_SORT_ASSOCIATION(i, f);
    // Orders the new patterns among themselves; those held before keep their places.
    SORT_DIFF_FILE_ORDER(first);
    // Set after the sort, so the flags fall on the pattern with the smallest score. Without peaks
    // nothing is sorted, and they go to the first kept pattern of the file.
    d.ACTIVE[SLOT(first)] = {1, 1};
    return true;
}

// Reports the first kept pattern that was cut, or returns an empty text when there is none.
std::string DIFF_FILE_CUT_TEXT(const DIFF_FILE_READ& file, int imported) {
    const auto cut = std::find_if(file.PATTERNS.begin(), file.PATTERNS.end(),
                                  [](const DIFF_PATTERN_READ& p) { return KEPT_PATTERN(p) && p.CUT; });
    if (cut == file.PATTERNS.end()) return {};
    const std::string rows = std::to_string(cut->HKL.size());
    const std::string count = std::to_string(imported) + (imported == 1 ? " pattern" : " patterns");
    const auto text = [&](const std::string& name) {
        return "The file ends inside the reflection table of " + name + ": " + count + " imported, " + name +
               " with " + rows + " reflections.";
    };
    // the name comes twice: it is cut so that the whole stays within a message box's text
    constexpr std::size_t BOX_TEXT = 100;
    // Measured with an empty name: for 3 patterns and 12 reflections it is 89, so each of the two
    // names gets (100 - 89) / 2 = 5 characters.
    const std::size_t fixed = text("").size();
    const std::size_t room = fixed < BOX_TEXT ? (BOX_TEXT - fixed) / 2 : 1;
    return text(cut->NAME.substr(0, std::max<std::size_t>(room, 1)));
}

void OPEN_AND_READ_DIFF_FILE(bool& ok) {
    ok = false;
    DIFF_IMPORT_NOTE.clear();
    std::string path = DIFF_FILE_NAME;
    // The last name is handed to the dialog hook as a start. When the hook returns false,
    // DIFF_FILE_NAME stays as it was and ok stays false.
    if (!XRAY_PAGE.CHOOSE_DIFFRACTION_FILE || !XRAY_PAGE.CHOOSE_DIFFRACTION_FILE(path)) return;
    DIFF_FILE_NAME = path;
    const auto bytes = READ_FILE_BYTES(TRIM(path));
    if (!bytes) return;
    const DIFF_FILE_READ file = READ_DIFF_PATTERNS(*bytes);
    // Needed afterwards, because the import changes NUM_DIFF_FILES and the note reports just the
    // patterns added.
    const int before = NUM_DIFF_FILES;
    ok = IMPORT_DIFF_PATTERNS(file);
    if (ok) DIFF_IMPORT_NOTE = DIFF_FILE_CUT_TEXT(file, NUM_DIFF_FILES - before);
}

// ---- Ordering --------------------------------------------------------------------------------

float DIFF_FILE_SORT(int j) {
    // Adds up, over the peaks, the distance to the nearest reflection, so a smaller score is a
    // better match. Peaks at 20.0 and 30.0 with reflections at 20.1 and 29.5 give 0.1 + 0.5 = 0.6.
    // A pattern without reflections scores infinity and sorts last.
    const auto& s = X_RAY_PEAK_STORE;
    const auto& d = DIFF_FILE_ARRAYS;
    if (!s.MADE || s.NUM_PEAKS <= 0 || j < 1 || j > NUM_DIFF_FILES || !d.MADE) return 0.0f;
    const std::size_t f = SLOT(j);
    const int n = std::clamp(d.NUMDATA[f], 0, d.NREFL);
    float sum = 0.0f;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        const float x = s.PEAK_LOCS[SLOT(i)];
        // a reflection without a position (NaN) is never the nearest; none at all: infinite
        float dist = std::numeric_limits<float>::infinity();
        for (int k = 1; k <= n; ++k) {
            const float e = std::fabs(x - d.TTHETA[f][SLOT(k)][0]);
            if (dist > e) dist = e;
        }
        sum += dist;
    }
    return sum;
}

// Swaps all the data of two patterns, in the peak store as well. With with_brush false the colours
// stay with the positions instead of moving. A member added to the store must be swapped here,
// resized in SHAPE_DIFF_ARRAYS and erased in DELETE_DIFF_FILES.
void EXCHANGE_DIFF_PATTERNS(int a, int b, bool with_brush) {
    auto& d = DIFF_FILE_ARRAYS;
    if (a == b || a < 1 || b < 1 || a > static_cast<int>(COUNT(d)) || b > static_cast<int>(COUNT(d))) return;
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERNS_EXCHANGED, a, b);
    const std::size_t x = SLOT(a), y = SLOT(b);
    std::swap(d.NUMDATA[x], d.NUMDATA[y]);
    std::swap(d.HKL[x], d.HKL[y]);
    if (with_brush) std::swap(d.BRUSH[x], d.BRUSH[y]);
    std::swap(d.DSPACE[x], d.DSPACE[y]);
    std::swap(d.INTENS[x], d.INTENS[y]);
    std::swap(d.TTHETA[x], d.TTHETA[y]);
    std::swap(d.CELL_PARAMS[x], d.CELL_PARAMS[y]);
    std::swap(d.ACTIVE[x], d.ACTIVE[y]);
    std::swap(d.SYM_NAME[x], d.SYM_NAME[y]);
    std::swap(d.NAME[x], d.NAME[y]);
    std::swap(d.PATH[x], d.PATH[y]);
}

// Selection sort of patterns j to n by rising score, with at most one exchange per position, since
// an exchange moves whole patterns and their peak data.
void SORT_DIFF_FILE_ORDER(int j) {
    const int n = NUM_DIFF_FILES;
    if (X_RAY_PEAK_STORE.NUM_PEAKS <= 0 || j < 1 || j > n || n <= 0 || !DIFF_FILE_ARRAYS.MADE) return;
    // a score depends only on the pattern's own reflections: compute each once
    std::vector<float> score(static_cast<std::size_t>(n + 1), 0.0f);
    for (int k = j; k <= n; ++k) score[static_cast<std::size_t>(k)] = DIFF_FILE_SORT(k);
    for (int i = j; i < n; ++i) {
        int best = i;
        for (int k = i + 1; k <= n; ++k)
            if (score[static_cast<std::size_t>(best)] > score[static_cast<std::size_t>(k)]) best = k;
        if (best != i) {
            EXCHANGE_DIFF_PATTERNS(i, best, false);
            // The scores must move with their patterns, or later rounds would compare values that
            // belong to other positions.
            std::swap(score[static_cast<std::size_t>(i)], score[static_cast<std::size_t>(best)]);
        }
    }
}

// Column 1 sorts by name, column 0 brings patterns with the second ACTIVE flag to the front.
// Unlike the sort after an import, each pattern takes its colour along.
void SORT_XRAY_IMP_STUFF(int column) {
    const int n = NUM_DIFF_FILES;
    auto& d = DIFF_FILE_ARRAYS;
    if (n <= 0 || !d.MADE || (column != 0 && column != 1)) return;
    for (int i = 1; i < n; ++i) {
        int best = i;
        for (int k = i + 1; k <= n; ++k) {
            // Names are compared padded with blanks to equal length. For column 0 the first
            // flagged pattern found is kept, so A, B*, C* (flagged ones starred) becomes B*, A, C*
            // and then B*, C*, A.
            const std::size_t kb = SLOT(k), bb = SLOT(best);
            const bool before = column == 1
                                    ? PAD_FIELD(d.NAME[kb], DIFF_LINE_LENGTH) < PAD_FIELD(d.NAME[bb], DIFF_LINE_LENGTH)
                                    : d.ACTIVE[kb][1] && !d.ACTIVE[bb][1];
            if (before) best = k;
        }
        if (best != i) EXCHANGE_DIFF_PATTERNS(i, best, true);
    }
}

// ---- Deleting --------------------------------------------------------------------------------

void DELETE_DIFF_FILES(int i) {
    auto& d = DIFF_FILE_ARRAYS;
    const int n = NUM_DIFF_FILES;
    if (n <= 0 || !d.MADE || d.NREFL <= 0 || i < 1 || i > n) return;
    if (n == 1) {
        MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERN_REMOVED, 1);
        FREE_DIFF_ARRAYS();
        NUM_DIFF_FILES = 0;
        return;
    }
    // the pattern that closes the gap (the next one, or for the last the one before)
    // takes over both flags of the deleted pattern
    const std::array<char, 2> flags = d.ACTIVE[SLOT(i)];
    if (i < n)
        d.ACTIVE[SLOT(i + 1)] = flags;
    else
        d.ACTIVE[SLOT(n - 1)] = flags;
    // Walks the deleted pattern to the end of the peak data: removing 2 of 4 exchanges 3 with 2,
    // then 4 with 3, which leaves 1, 3, 4, 2, and the last is then removed. Erasing the slot below
    // gives the store the same order 1, 3, 4.
    for (int k = i + 1; k <= n; ++k) MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERNS_EXCHANGED, k, k - 1);
    MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERN_REMOVED, n);
    ERASE_SLOT(i, d.NAME, d.PATH, d.SYM_NAME, d.NUMDATA, d.BRUSH, d.HKL, d.DSPACE, d.INTENS, d.TTHETA,
               d.CELL_PARAMS, d.ACTIVE);
    NUM_DIFF_FILES = n - 1;
}
