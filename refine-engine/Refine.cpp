// The refinement run: the first refinement, the 2-theta zero-shift search and the final,
// listed refinement, and the files of a run.
#include "refine-engine/Refine.h"

#include <cmath>
#include <cstdio>

#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace {

constexpr double TRIAL_SHIFTS[3] = {0.01, 0.05, -0.05};   // degrees 2-theta, in this order
constexpr double SHIFT_CONVERGED = static_cast<double>(0.025f);   // the 32-bit 0.025, compared in 64 bits
constexpr int MAX_PASSES = 5;
// A zero shift beyond this (degrees 2-theta) is no instrument's: the indexed peaks do not
// belong to the cell, and the shift has taken up what the cell cannot explain.
constexpr double MAX_ZERO_SHIFT = 1.0;

constexpr const char* METRIC_LINE1 = " There must be an error in the cell parameters";
constexpr const char* METRIC_LINE2 = "    because the metric cannot be inverted.";

enum class STAGE_FAILURE { NONE, SINGULAR, METRIC };

// "1 distinct reflection", "2 distinct reflections".
std::string COUNTED(int n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

std::string FAILURE_TEXT(STAGE_FAILURE f, const REFINE_INPUT& in) {
    if (f == STAGE_FAILURE::METRIC)
        return "There must be an error in the cell parameters because the metric cannot be inverted.";
    return std::string("The indexed reflections do not determine every cell parameter of ") + SYSTEM_NAME(in.XTL) +
           ": the normal equations are singular.";
}

// Failure lines at the end of a listing, so that it never passes for a finished run.
void LIST_FAILURE(const std::string& message, std::vector<std::string>& listing) {
    listing.emplace_back();
    if (message.rfind("There must be an error in the cell parameters", 0) == 0) {
        listing.push_back(METRIC_LINE1);
        listing.push_back(METRIC_LINE2);
    } else {
        listing.push_back(" " + message);
    }
}

REFINE_ARRAYS ARRAYS_OF(const REFINE_INPUT& in) {
    REFINE_ARRAYS r;
    r.DO = in.DO;
    r.QO = in.QO;
    r.SQW = in.SQW;
    r.TTHETA = in.TTHETA;
    return r;
}

// One refinement of arrays r: linear estimate (or the start cell), non-linear refinement,
// table and statistics.
STAGE_FAILURE REFINE_ONCE(const REFINE_INPUT& in, int npar, REFINE_ARRAYS& r, bool use_start_cell,
                          double mach_err, bool listing_on, std::vector<std::string>& listing) {
    if (use_start_cell) {
        r.RCELL = in.RCELL;
    } else if (!ESTIMATE(in.XTL, in.HKL, r.QO, in.NREF, npar, r.RCELL, r.CTCINV)) {
        return STAGE_FAILURE::SINGULAR;
    }
    if (!NONLIN(in.XTL, in.HKL, r.SQW, in.NREF, npar, r.RCELL, r.QO, r.CTCINV, r.ITERATIONS))
        return STAGE_FAILURE::SINGULAR;
    if (listing_on && r.ITERATIONS >= 0) {
        listing.push_back(" Number of iterations = " + LISTING_INT(r.ITERATIONS, 3));
        listing.emplace_back();
    }
    if (!CALCVAL(in, r, npar, mach_err, listing_on, listing)) return STAGE_FAILURE::METRIC;
    STATS(in, r, npar, listing_on, listing);
    return STAGE_FAILURE::NONE;
}

// The search's data: every observed 2-theta of base moved by t, d and Q from it, unit weights.
void SHIFT_DATA(const REFINE_INPUT& in, const std::vector<double>& base, double t, REFINE_ARRAYS& s) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(in.NREF); ++i) {
        s.TTHETA[i] = base[i] + t;
        const double d = in.WAVE[i] / (2.0 * std::sin(s.TTHETA[i] * REFINE_RAD / 2.0));
        s.DO[i] = d;
        s.SQW[i] = 1.0;
        s.QO[i] = 1.0 / (d * d);
    }
}

void TAKE_RESULT(const REFINE_ARRAYS& r, REFINE_RESULT& result) {
    result.CELL_VALID = true;
    result.CELL = r.CELL_VALUE;
    result.CELL_ERR = r.CELL_ERROR;
    result.VOLUME = r.VOLUME;
    result.VOLUME_ERR = r.VOLUME_ERROR;
    result.ITERATIONS = r.ITERATIONS;
    result.TTH_DIFF = r.TTH_DIFF;
}

// The zero-shift search. Returns false with why set when it breaks down; the listing and
// result are then untouched. refused comes back true when the search ended on a zero
// shift beyond MAX_ZERO_SHIFT: no cell of this run may then be used.
bool MACHERR(const REFINE_INPUT& in, int npar, std::vector<std::string>& listing, REFINE_RESULT& result,
             std::string& why, bool& refused) {
    refused = false;
    REFINE_ARRAYS s = ARRAYS_OF(in);
    double total = 0.0;
    for (int pass = 1;; ++pass) {
        const std::vector<double> tthetao = s.TTHETA;
        std::vector<double> sigsq(3, 0.0);
        DESIGN rows(3);
        std::vector<std::string> unlisted;
        for (std::size_t k = 0; k < 3; ++k) {
            const double t = TRIAL_SHIFTS[k];
            SHIFT_DATA(in, tthetao, t, s);
            const STAGE_FAILURE f = REFINE_ONCE(in, npar, s, false, 0.0, false, unlisted);
            if (f != STAGE_FAILURE::NONE) {
                why = "Zero-shift search failed in a trial refinement (" + FAILURE_TEXT(f, in) + ")";
                return false;
            }
            sigsq[k] = s.SIGSQ;
            rows[k] = {1.0, t, t * t, 0.0, 0.0, 0.0};
        }
        VEC6 abc{};
        MAT6 inverse{};
        if (!MAKEDP(rows, sigsq, 3, 3, abc, inverse)) {
            why = "Zero-shift search failed: the parabola through the trial residuals cannot be fitted";
            return false;
        }
        const double shift = -abc[1] / (2.0 * abc[2]);
        if (!std::isfinite(shift)) {   // a flat residual, or residuals that are not numbers
            why = "Zero-shift search failed: the residual gives no finite zero shift";
            return false;
        }
        SHIFT_DATA(in, tthetao, shift, s);
        total += shift;
        if (std::fabs(shift) <= SHIFT_CONVERGED || pass == MAX_PASSES) break;
    }
    if (!(std::fabs(total) <= MAX_ZERO_SHIFT)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The zero shift came out at %.2f degrees, beyond 1 degree: the indexed peaks do not fit the cell",
                      total);
        why = text;
        refused = true;
        return false;
    }

    std::vector<std::string> lines;
    lines.push_back(" Refinement after correcting for machine error");
    lines.push_back("  ");
    lines.push_back(" MACHINE ERROR: " + LISTING_FIXED(total, 8, 3));
    lines.push_back("  ");
    const STAGE_FAILURE f = REFINE_ONCE(in, npar, s, false, total, true, lines);
    if (f != STAGE_FAILURE::NONE) {
        why = "Zero-shift search failed in the final refinement (" + FAILURE_TEXT(f, in) + ")";
        return false;
    }
    listing.insert(listing.end(), lines.begin(), lines.end());
    TAKE_RESULT(s, result);
    result.MACH_ERR = total;
    return true;
}

}  // namespace

bool REFINE_TEXT(std::string_view text, REFINE_RESULT& result, std::vector<std::string>& listing) {
    result = REFINE_RESULT{};
    listing.clear();
    REFINE_INPUT in;
    if (!DATAIN(text, in, listing, result.MESSAGE)) {
        LIST_FAILURE(result.MESSAGE, listing);
        return false;
    }
    const int npar = NPAR_OF(in.XTL);
    const bool start_cell = in.START_CELL == 1;
    // With no more distinct reflections than free parameters every reflection is fitted
    // exactly: nothing checks the cell, and the errors come out 0 or as nonsense.
    const int free = npar + (in.REFL_KIND == 2 ? 1 : 0);
    const int distinct = DISTINCT_REFLECTIONS(in.XTL, in.HKL, in.NREF);
    if (distinct <= free) {
        result.MESSAGE = COUNTED(distinct, "distinct reflection") + " cannot refine " + COUNTED(free, "free parameter") +
                         " (the " + SYSTEM_NAME(in.XTL) + " cell" + (in.REFL_KIND == 2 ? " and the zero shift)" : ")");
        LIST_FAILURE(result.MESSAGE, listing);
        return false;
    }

    // the first refinement, listed for d-spacing input only
    REFINE_ARRAYS first = ARRAYS_OF(in);
    std::vector<std::string> first_lines;
    const STAGE_FAILURE f = REFINE_ONCE(in, npar, first, start_cell, 0.0, in.D_SPACING_INPUT, first_lines);
    if (f != STAGE_FAILURE::NONE) {
        result.MESSAGE = FAILURE_TEXT(f, in);
        LIST_FAILURE(result.MESSAGE, listing);
        return false;
    }
    result.MACH_ERR = 0.0;
    if (in.REFL_KIND == 1) {
        listing.insert(listing.end(), first_lines.begin(), first_lines.end());
        TAKE_RESULT(first, result);
        result.OK = true;
        return true;
    }

    std::string why;
    bool refused = false;
    if (MACHERR(in, npar, listing, result, why, refused)) {
        result.OK = true;
        return true;
    }
    if (refused) {
        result = REFINE_RESULT{};
        result.MESSAGE = why;
        LIST_FAILURE(result.MESSAGE, listing);
        return false;
    }
    // The search broke down: the first, unshifted refinement is the result, listed as such.
    listing.push_back(" " + why);
    listing.push_back(" Refinement without machine error correction");
    listing.push_back("  ");
    REFINE_ARRAYS again = ARRAYS_OF(in);
    REFINE_ONCE(in, npar, again, start_cell, 0.0, true, listing);   // repeats the first run, which succeeded
    TAKE_RESULT(again, result);
    result.MACH_ERR = 0.0;
    result.MESSAGE = why;
    result.OK = false;
    return false;
}

std::string REFINE_LISTING_PATH(std::string_view input_path) {
    auto [folder, name] = SPLIT_PROGRAM_NAME(TRIM_RIGHT(input_path));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return folder + TRIM_RIGHT(name) + "Refine.out";
}

bool REFINEMAIN(std::string_view input_path, REFINE_RESULT& result) {
    const std::string path = TRIM_RIGHT(input_path.substr(0, std::min<std::size_t>(input_path.size(), 255)));
    REFINE_OUT_PATH = REFINE_LISTING_PATH(path);
    std::vector<std::string> listing;
    const auto bytes = READ_FILE_BYTES(path);
    if (!bytes) {
        result = REFINE_RESULT{};
        result.MESSAGE = "Cannot read the refinement input file " + path;
        LIST_FAILURE(result.MESSAGE, listing);
    } else {
        REFINE_TEXT(*bytes, result, listing);
    }
    result.LISTING_WRITTEN = WRITE_TEXT_LINES(REFINE_OUT_PATH, listing);
    if (result.CELL_VALID) REFINE_MACH_ERR = result.MACH_ERR;
    return result.OK;
}
