// The refinement input file and its reader. A file looks like this:
//
//   Quartz, Cu tube                      <- title, taken as it stands
//   Hexagonal                            <- crystal system (or 6 numbers, then the system)
//   1.541838 1.540562 1.544390           <- 1 to 3 wavelengths; absent for d-spacings
//   20.8594    1   0   0   2             <- 2-theta (or d) h k l [wave number] [sigma]
//   26.6395    1   0   1   2
//   STOP                                 <- optional: any line of fewer than 4 words ends it
//
// Words are separated by blanks and commas only (a tab belongs to a word); lines are read
// in 80 columns and hold at most 7 words.
#include <algorithm>
#include <cmath>

#include "refine-engine/Refine.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"

namespace {

constexpr std::size_t LINE_COLUMNS = 80;
constexpr int MAX_WORDS = 7;
constexpr std::size_t NUMBER_CHARS = 16;     // characters of a word that are converted
constexpr std::size_t DECIMALS_CHARS = 20;   // characters of a word counted for its decimals
constexpr std::size_t KEYWORD_CHARS = 12;

// The engine's banner: the name with its version (26 characters) and the credits
// (39 characters).
constexpr const char* ENGINE_NAME = "Veldrimax Cell Refine v1.0";
constexpr const char* ENGINE_CREDITS = "**  The Veldrimax Developers Team, 2026";

struct LINE_READER {
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool at_end() const { return next >= lines.size(); }
    // The next line as 80 columns (cut; shorter lines are not padded here); false at the end.
    bool read(std::string& line) {
        if (at_end()) return false;
        const std::string& raw = lines[next++];
        line = raw.substr(0, std::min(raw.size(), LINE_COLUMNS));
        return true;
    }
};

enum class WORDS_STATUS { OK, TOO_MANY };

// Line into words: count 0 at the end of the text and for an empty line.
WORDS_STATUS READLN(LINE_READER& reader, std::vector<std::string>& chum) {
    chum.clear();
    std::string line;
    if (!reader.read(line)) return WORDS_STATUS::OK;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
        if (i >= line.size()) break;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != ',') ++j;
        chum.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return static_cast<int>(chum.size()) > MAX_WORDS ? WORDS_STATUS::TOO_MANY : WORDS_STATUS::OK;
}

// A word's characters may only be those of a decimal number: the shared number reader
// would also take words such as "inf" or "nan".
bool NUMBER_CHARACTERS(std::string_view w) {
    return std::all_of(w.begin(), w.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e' || c == 'D' ||
               c == 'd';
    });
}

// Word into a real; decimals: the characters after the word's last point (exponent
// included), 0 without a point.
bool CH2NUM(const std::string& word, double& value, int& decimals) {
    const std::size_t n = std::min(word.size(), DECIMALS_CHARS);
    const std::size_t dot = word.substr(0, n).rfind('.');
    decimals = dot == std::string::npos ? 0 : static_cast<int>(n - (dot + 1));
    const std::string_view w = std::string_view(word).substr(0, std::min(word.size(), NUMBER_CHARS));
    if (!NUMBER_CHARACTERS(w)) return false;
    const auto v = PARSE_REAL64(w);
    if (!v) return false;
    value = *v;
    return true;
}

bool CH2INT(const std::string& word, int& value) {
    const std::string_view w = std::string_view(word).substr(0, std::min(word.size(), NUMBER_CHARS));
    if (w.find_first_not_of("+-0123456789") != std::string_view::npos) return false;
    const auto v = PARSE_INT(w);
    if (!v) return false;
    value = *v;
    return true;
}

int MIN_REFLECTIONS(XTL_SYSTEM xtl) { return NPAR_OF(xtl); }

// The six numbers of a start cell into the reciprocal start cell (cosine form).
bool START_CELL_OF(const double six[6], VEC6& rcell) {
    const VEC6 cell{six[0], six[1], six[2], six[3], six[4], six[5]};
    MAT3 g{}, gs{};
    double det = 0.0;
    MKMETRIC(cell, g);
    if (!INV3D(g, gs, det)) return false;
    if (det >= 1.0 || std::isnan(det)) {   // a direct cell
        rcell[0] = std::sqrt(gs[0][0]);
        rcell[1] = std::sqrt(gs[1][1]);
        rcell[2] = std::sqrt(gs[2][2]);
        rcell[3] = gs[1][2] / (rcell[2] * rcell[1]);
        rcell[4] = gs[0][2] / (rcell[2] * rcell[0]);
        rcell[5] = gs[0][1] / (rcell[1] * rcell[0]);
    } else {                                // already reciprocal, angles in degrees
        for (int i = 0; i < 3; ++i) rcell[i] = six[i];
        for (int i = 3; i < 6; ++i) rcell[i] = std::cos(six[i] * REFINE_RAD);
    }
    return true;
}

void FIT_START_CELL(REFINE_INPUT& in) {
    VEC6& r = in.RCELL;
    switch (in.XTL) {
    case XTL_SYSTEM::CUBIC:
    case XTL_SYSTEM::TETRAGONAL:
    case XTL_SYSTEM::ORTHORHOMBIC:
    case XTL_SYSTEM::HEXAGONAL: in.START_CELL = 0; break;
    case XTL_SYSTEM::MONOCLINIC1: r[3] = r[4] = 0.0; break;
    case XTL_SYSTEM::MONOCLINIC2: r[3] = r[5] = 0.0; break;
    case XTL_SYSTEM::MONOCLINIC3: r[4] = r[5] = 0.0; break;
    case XTL_SYSTEM::RHOMBOHEDRAL: {
        const double edge = (r[0] + r[1] + r[2]) / 3.0, angle = (r[3] + r[4] + r[5]) / 3.0;
        r = {edge, edge, edge, angle, angle, angle};
        break;
    }
    default: break;
    }
}

void WRITE_HEAD(const REFINE_INPUT& in, std::vector<std::string>& listing) {
    const std::string stars = " " + std::string(78, '*');
    listing.emplace_back();
    listing.push_back(stars);
    listing.push_back(std::string(7, ' ') + "**" + ENGINE_NAME + ENGINE_CREDITS);
    listing.push_back(stars);
    listing.emplace_back();
    listing.push_back(" " + TRIM_RIGHT(in.REFINE_TITLE));
    listing.emplace_back();
    listing.push_back(" Symmetry constraint is: " + PAD_FIELD(in.XTLSYS, KEYWORD_CHARS));
    listing.emplace_back();
    if (in.REFL_KIND == 2) {
        for (int j = 0; j < in.NWAVE; ++j)
            listing.push_back(" Wavelength #" + std::to_string(j + 1) + " = " +
                              LISTING_FIXED(in.WAVES[static_cast<std::size_t>(j)], 9, 6));
        listing.emplace_back();
    }
}

// The keyword's 12 columns folded to upper case, with the two synonyms.
std::string NORMALISE_KEYWORD(std::string_view text) {
    std::string k = PAD_FIELD(text, KEYWORD_CHARS);
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (k == PAD_FIELD("MONOCLINIC", KEYWORD_CHARS)) k = PAD_FIELD("MONOCLINIC2", KEYWORD_CHARS);
    if (k == PAD_FIELD("ISOMETRIC", KEYWORD_CHARS)) k = PAD_FIELD("CUBIC", KEYWORD_CHARS);
    return k;
}

void ADD_REFLECTION(REFINE_INPUT& in) {
    in.HKL.emplace_back();
    in.DO.push_back(0.0);
    in.QO.push_back(0.0);
    in.SQW.push_back(1.0);
    in.TTHETA.push_back(0.0);
    in.WAVE.push_back(0.0);
    in.WAVEID.push_back(0);
}

// One reflection line of 4 to 7 words into the next slot.
bool READ_REFLECTION(const std::vector<std::string>& w, REFINE_INPUT& in, std::string& message) {
    const int nw = static_cast<int>(w.size());
    if (nw == 7 || (nw == 6 && in.NWAVE < 2)) {
        message = "A reflection line has too many numbers: " + w[0];
        return false;
    }
    ADD_REFLECTION(in);
    const std::size_t i = static_cast<std::size_t>(in.NREF - 1);
    MILLER& m = in.HKL[i];
    if (!CH2INT(w[1], m.H) || !CH2INT(w[2], m.K) || !CH2INT(w[3], m.L)) {
        message = "h, k and l must be whole numbers: " + w[1] + " " + w[2] + " " + w[3];
        return false;
    }
    double first = 0.0, sigma = 0.0;
    int decimals = 0, wave_number = 1;
    bool has_sigma = false;
    if (!CH2NUM(w[0], first, decimals)) {
        message = "Not a number: " + w[0];
        return false;
    }
    if (nw >= 5 && in.NWAVE >= 2) {
        if (!CH2INT(w[4], wave_number)) {
            message = "The wavelength number must be a whole number: " + w[4];
            return false;
        }
        if (wave_number < 1 || wave_number > in.NWAVE) {   // only wavelengths the file gave
            message = "Wavelength number " + w[4] + " is not on the wavelength line";
            return false;
        }
    }
    const std::size_t sigma_word = (nw == 6) ? 5 : 4;
    if ((nw == 5 && in.NWAVE < 2) || nw == 6) {
        has_sigma = true;
        if (!CH2NUM(w[sigma_word], sigma, decimals)) {
            message = "Not a number: " + w[sigma_word];
            return false;
        }
    }
    if (in.NWAVE == 0) {
        in.DO[i] = first;
        if (has_sigma) in.SQW[i] = -(first * first * first) / (2.0 * sigma);
    } else {
        const double wave = in.WAVES[static_cast<std::size_t>(wave_number - 1)];
        in.TTHETA[i] = first;
        in.WAVE[i] = wave;
        in.WAVEID[i] = wave_number;
        in.DO[i] = wave / (2.0 * std::sin(first * REFINE_RAD / 2.0));
        if (has_sigma) {
            const double s = sigma * REFINE_RAD * 0.5;
            in.SQW[i] = wave * wave / (4.0 * s * std::sin(first * REFINE_RAD));
        }
    }
    in.MAX_DECIMALS = std::max(in.MAX_DECIMALS, decimals);
    return true;
}

}  // namespace

bool DATAIN(std::string_view text, REFINE_INPUT& in, std::vector<std::string>& listing, std::string& message) {
    in = REFINE_INPUT{};
    message.clear();
    LINE_READER reader{SPLIT_LINES(text), 0};
    std::vector<std::string> w;
    std::string line;

    if (!reader.read(line)) {
        message = "The refinement input file is empty";
        return false;
    }
    in.REFINE_TITLE = PAD_FIELD(line, LINE_COLUMNS);

    if (READLN(reader, w) == WORDS_STATUS::TOO_MANY) {
        message = "The crystal system line has too many words";
        return false;
    }
    std::string keyword;
    if (w.size() == 6) {
        double six[6];
        int decimals = 0;
        for (std::size_t i = 0; i < 6; ++i)
            if (!CH2NUM(w[i], six[i], decimals)) {
                message = "The start cell holds a word that is not a number: " + w[i];
                return false;
            }
        if (!START_CELL_OF(six, in.RCELL)) {
            message = "There must be an error in the cell parameters because the metric cannot be inverted.";
            return false;
        }
        in.START_CELL = 1;
    } else if (w.size() == 1) {
        keyword = w[0].substr(0, std::min(w[0].size(), KEYWORD_CHARS));
    } else if (!w.empty()) {
        message = "The second line must hold the crystal system or a start cell of six numbers";
        return false;
    }
    if (w.size() != 1) {
        if (!reader.read(line)) {
            message = "The crystal system is missing";
            return false;
        }
        keyword = line.substr(0, std::min(line.size(), KEYWORD_CHARS));
    }
    in.XTLSYS = NORMALISE_KEYWORD(keyword);
    in.XTL = XTL_OF_KEYWORD(in.XTLSYS);
    if (in.XTL == XTL_SYSTEM::NONE) {
        message = "Unknown crystal system: " + TRIM_RIGHT(in.XTLSYS);
        return false;
    }

    in.NREF = 0;
    in.REFL_KIND = 1;
    in.D_SPACING_INPUT = true;
    in.MAX_DECIMALS = 0;
    if (READLN(reader, w) == WORDS_STATUS::TOO_MANY) {
        message = "A line holds more than seven words";
        return false;
    }
    if (w.empty()) {
        message = "The refinement input file holds no reflections";
        return false;
    }
    bool first_is_reflection = w.size() >= 4;
    if (!first_is_reflection) {
        for (std::size_t j = 0; j < w.size(); ++j) {
            int decimals = 0;
            if (!CH2NUM(w[j], in.WAVES[j], decimals)) {
                message = "Not a wavelength: " + w[j];
                return false;
            }
        }
        in.NWAVE = static_cast<int>(w.size());
        in.REFL_KIND = 2;
        in.D_SPACING_INPUT = false;
    }
    for (;;) {
        if (!first_is_reflection) {
            if (READLN(reader, w) == WORDS_STATUS::TOO_MANY) {
                message = "A line holds more than seven words";
                return false;
            }
        }
        first_is_reflection = false;
        if (w.size() < 4) break;   // end of text, empty line, STOP, or any short line
        if (in.NREF + 1 > REFINE_MAX_REFL) {
            message = "Too many reflections, must not exceed " + LISTING_INT(REFINE_MAX_REFL, 4);
            return false;
        }
        ++in.NREF;
        if (!READ_REFLECTION(w, in, message)) return false;
    }

    if (in.START_CELL == 1) FIT_START_CELL(in);
    WRITE_HEAD(in, listing);
    for (int i = 0; i < in.NREF; ++i) {
        const double d = in.DO[static_cast<std::size_t>(i)];
        in.QO[static_cast<std::size_t>(i)] = 1.0 / (d * d);
    }
    if (in.NREF < MIN_REFLECTIONS(in.XTL)) {
        message = std::string("Too few reflections for ") + SYSTEM_NAME(in.XTL) + ": at least " +
                  std::to_string(MIN_REFLECTIONS(in.XTL)) + " are needed";
        return false;
    }
    return true;
}
