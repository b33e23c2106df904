/*
 * Builds the texts that drive an external background-removal program, kvshell, and takes its
 * result back into the primary spectrum. KVOUT_LINES gives the spectrum, KVAUTO_LINES the answers
 * to the driver's prompts and KVBATCH_LINE the command that feeds them in; afterwards PARSE_KVIN
 * reads the result, KVIN_MAKES_SENSE judges it and APPLY_KVIN_TO_PRIMARY stores it. The file names
 * live in KOVIN_GLOBALS, so NAME_EXCHANGE_FILES has to run before the answers or a failure text
 * that quotes one are built. Spectra are read from and written to SPECDATA.
 */
#include "edit/BaselineWithKovin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "edit/SpecUNDO.h"
#include "plot/MainRgnViewer.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

// The id sits between stem and extension, as in kvOut.1234.kov, so that program copies with
// different ids do not share files. EXCHANGE_FILE_COPY takes these names apart again; a changed
// stem or extension must be changed there too.
void NAME_EXCHANGE_FILES(unsigned long copy_id) {
    auto& g = KOVIN_GLOBALS;
    const std::string id = std::to_string(copy_id);
    auto name = [&id](const char* stem, const char* ext) {
        std::string n = stem;
        n += '.';
        n += id;
        n += ext;
        return n;
    };
    g.OUT_NAME = name("kvOut", ".kov");
    g.IN_NAME = name("kvIn", ".kov");
    g.ANSWERS_NAME = name("kvAuto", ".fill");
    g.BATCH_NAME = name("kvBatch", ".bat");
}

// Recovers the id from an exchange file name: kvIn.42.kov gives 42. copy_id is written only when
// the result is true.
bool EXCHANGE_FILE_COPY(std::string_view name, unsigned long& copy_id) {
    for (const auto& [stem, ext] : {std::pair{"kvOut.", ".kov"}, std::pair{"kvIn.", ".kov"},
                                    std::pair{"kvAuto.", ".fill"}, std::pair{"kvBatch.", ".bat"}}) {
        const std::string_view s = stem, e = ext;
        // Using <= demands at least one character between stem and extension, so kvIn..kov is no
        // match.
        if (name.size() <= s.size() + e.size() || !name.starts_with(s) || !name.ends_with(e)) continue;
        const std::string_view digits = name.substr(s.size(), name.size() - s.size() - e.size());
        // Giving up at once is right because no name can begin with two of the four stems.
        if (digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // Ten digits always fit 64 bits; a process id never exceeds 32 (a name beyond that
        // was copied in from elsewhere and is not this program's).
        std::uint64_t id = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), id);
        if (id > 0xFFFFFFFFu) return false;
        copy_id = static_cast<unsigned long>(id);
        return true;
    }
    return false;
}

namespace {

// The tokens of one line as the driver splits them: at blanks, tabs and commas.
std::vector<std::string_view> DRIVER_TOKENS(std::string_view line) {
    // The views point into the caller's line, which must outlive them. Runs of separators count as
    // one, so "1,,2" gives two tokens and a blank line none.
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '\r') ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool FINITE_NUMBER(std::string_view token) {
    const auto v = PARSE_REAL64(token);
    return v && std::isfinite(*v);
}

}  // namespace

// Returns an empty text for a usable file, otherwise a clause that can follow "is damaged: " in
// KOVIN_FAILURE_TEXT. The layout is first x, x step, then the values, spread over lines in any
// way.
std::string PEAK_SHAPE_PROBLEM(std::string_view bytes) {
    const std::vector<std::string> lines = SPLIT_LINES(bytes);
    if (lines.empty()) return "it is empty";
    const std::vector<std::string_view> head = DRIVER_TOKENS(lines[0]);
    if (head.empty() || !FINITE_NUMBER(head[0])) return "its first line holds no first x";
    // next is the first line searched for values; whatever follows the x step on its own line is
    // neither checked nor counted.
    std::size_t next = 1;
    if (head.size() < 2) {   // the step on the next line
        const std::vector<std::string_view> step = lines.size() > 1 ? DRIVER_TOKENS(lines[1]) : std::vector<std::string_view>{};
        if (step.empty() || !FINITE_NUMBER(step[0])) return "it holds no x step";
        next = 2;
    } else if (!FINITE_NUMBER(head[1])) {
        return "it holds no x step";
    }
    std::size_t values = 0;
    // With "0 0.1" on the first line and "1 2 3" on the second, three values are counted and the
    // file passes.
    for (std::size_t k = next; k < lines.size(); ++k)
        for (std::string_view token : DRIVER_TOKENS(lines[k])) {
            if (!FINITE_NUMBER(token)) return "it holds a value that is not a number";
            ++values;
        }
    if (values < 3) return "it holds fewer than 3 values";
    return {};
}

// Gives n + 1 lines, a header and one y per point, or none when s, counted from 1, names no
// spectrum or its data are too short.
std::vector<std::string> KVOUT_LINES(int s) {
    std::vector<std::string> lines;
    if (s < 1 || s > NUM_SPECTRA || SPECDATA.NUMDATA.size() < static_cast<std::size_t>(s)) return lines;
    const int n = SPECDATA.NUMDATA[SLOT(s)];
    const auto& x = SPECDATA.X[SLOT(s)];
    const auto& y = SPECDATA.Y[SLOT(s)];
    // Two points are the minimum because the step in the header is x[1] - x[0].
    if (n < 2 || static_cast<int>(x.size()) < n || static_cast<int>(y.size()) < n) return lines;
    lines.reserve(static_cast<std::size_t>(n) + 1);
    // Only the first interval is passed on, so the driver is told of an evenly spaced x axis: 10.0
    // and 10.5 give the step 0.5. Nothing is put between the two numbers here; their separation
    // has to come from FREE_FORM_REAL.
    lines.push_back(FREE_FORM_REAL(x[0]) + FREE_FORM_REAL(x[1] - x[0]));
    for (int i = 0; i < n; ++i) lines.push_back(FREE_FORM_REAL(y[static_cast<std::size_t>(i)]));
    return lines;
}

std::vector<std::string> KVAUTO_LINES() {
    const auto& g = KOVIN_GLOBALS;
    // The order is the order of the driver's prompts, and an empty entry is an answer too, a bare
    // Enter. Adding or dropping one would shift every later answer to the wrong prompt.
    return {"edg", g.OUT_NAME, TRIM(g.PEAKSHAPE_NAME), std::to_string(g.NBSENS_ANSWER),
            "",    "y",        "",  "sav", g.IN_NAME, "", "qui", ""};
}

std::string KVBATCH_LINE(const std::string& answers_path) {
    std::string path;
    for (char c : TRIM(answers_path)) {
        if (c == '"') continue;   // never part of a Windows path; it would end the quotes
        // In a batch file a single % starts a variable, so C:\50%\a has to be written C:\50%%\a.
        // This doubling suits a batch file, not a command typed at the prompt.
        if (c == '%') path += '%';
        path += c;
    }
    // The redirection makes the driver read its answers from the file instead of the keyboard, and
    // the quotes allow blanks in the path.
    return "kvshell < \"" + path + "\"";
}

// Expects a header line and n value lines. values changes only on success, because the numbers are
// collected in a local list first.
bool PARSE_KVIN(std::string_view bytes, int n, std::vector<float>& values) {
    if (n < 1) return false;
    const std::vector<std::string> lines = SPLIT_LINES(bytes);
    if (lines.size() < static_cast<std::size_t>(n) + 1) return false;
    float head[2];
    // The header must hold two readable numbers, but they are not compared with the spectrum.
    if (READ_FREE_FORM_REALS(lines[0], head, 2) != 2) return false;
    std::vector<float> read(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float v = 0.0f;
        if (READ_FREE_FORM_REALS(lines[static_cast<std::size_t>(i) + 1], &v, 1) != 1 || !std::isfinite(v)) return false;
        // The sign is dropped, so -0.5 is taken as 0.5 and -0 as 0.
        read[static_cast<std::size_t>(i)] = std::fabs(v);
    }
    // the driver writes one line per point: a further value means another spectrum's result
    for (std::size_t k = static_cast<std::size_t>(n) + 1; k < lines.size(); ++k)
        if (!TRIM(lines[k]).empty()) return false;
    values = std::move(read);
    return true;
}

// Tells whether the points already form their own lower convex hull within the tolerance: 4 1 0 1
// 4 does, 0 1 0 does not. An empty list does; a value that is not finite makes the answer false.
bool OWN_LOWER_EDGE(const std::vector<float>& y) {
    double largest = 0.0;
    for (float v : y) {
        if (!std::isfinite(v)) return false;
        largest = std::max(largest, static_cast<double>(std::fabs(v)));
    }
    // The driver reads each value to seven digits (half a unit in the seventh, at a point
    // and at either end of its hull segment), and the values themselves are floats.
    const double tolerance = 2.0e-6 * largest;
    auto at = [&y](std::size_t i) { return static_cast<double>(y[i]); };
    // The lower convex hull over the points (index, value), left to right: a point leaves
    // it when it does not lie below the line from the point before it to the next one.
    std::vector<std::size_t> hull;
    for (std::size_t i = 0; i < y.size(); ++i) {
        while (hull.size() >= 2) {
            const std::size_t a = hull[hull.size() - 2], b = hull.back();
            // Positive when b lies below the line from a to i. For 0 1 0 with a = 0, b = 1, i = 2
            // it is 1 * 0 - 1 * 2 = -2, so the middle point leaves the hull; a point exactly on
            // the line gives 0 and leaves too.
            const double turn = static_cast<double>(b - a) * (at(i) - at(a)) - (at(b) - at(a)) * static_cast<double>(i - a);
            if (turn > 0.0) break;
            hull.pop_back();
        }
        hull.push_back(i);
    }
    // Points dropped from the hull may still lie on it but for rounding, so each is measured
    // against its segment. In 0 1 0 the middle one stands 1 above, far over the tolerance of 2e-6.
    for (std::size_t k = 0; k + 1 < hull.size(); ++k) {
        const std::size_t a = hull[k], b = hull[k + 1];
        const double slope = (at(b) - at(a)) / static_cast<double>(b - a);
        for (std::size_t i = a + 1; i < b; ++i)
            if (at(i) - (at(a) + slope * static_cast<double>(i - a)) > tolerance) return false;
    }
    return true;
}

// An all-zero result is believable only if nothing stood above the spectrum's own lower edge;
// otherwise it would wipe out real peaks.
bool KVIN_MAKES_SENSE(const std::vector<float>& input, const std::vector<float>& values) {
    if (values.size() != input.size()) return false;
    const bool all_zero = std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
    return !all_zero || OWN_LOWER_EDGE(input);
}

bool APPLY_KVIN_TO_PRIMARY(const std::vector<float>& values) {
    // The target is whichever spectrum is primary at this call. All checks come before the copy,
    // so false means that its data are unchanged.
    const int p = PRIMARY_SPEC;
    if (p < 1 || p > NUM_SPECTRA || SPECDATA.NUMDATA.size() < static_cast<std::size_t>(p)) return false;
    const int n = SPECDATA.NUMDATA[SLOT(p)];
    auto& y = SPECDATA.Y[SLOT(p)];
    if (n < 1 || static_cast<int>(values.size()) != n || static_cast<int>(y.size()) < n) return false;
    std::copy(values.begin(), values.end(), y.begin());
    float ymin = 0.0f, ymax = 0.0f;
    // The extremes must be taken after the copy, or the stored range would still describe the
    // spectrum with its background.
    SPEC_Y_EXTREMES(p, ymin, ymax);
    if (SPECDATA.Y_EXTREMES.size() >= static_cast<std::size_t>(p)) SPECDATA.Y_EXTREMES[SLOT(p)] = {ymin, ymax};
    return true;
}

// An empty text means that there is nothing to report, as for DONE and NO_SPECTRUM. exit_code,
// seconds and points each matter to one result only.
std::string KOVIN_FAILURE_TEXT(KOVIN_RESULT result, unsigned long exit_code, float seconds, long points) {
    switch (result) {
    case KOVIN_RESULT::DONE:
    case KOVIN_RESULT::NO_SPECTRUM: return {};
    case KOVIN_RESULT::DRIVER_MISSING: return "Background removal needs kvshell.exe in the KovinSoft folder beside the program.";
    case KOVIN_RESULT::LIBRARY_MISSING:
        return "Background removal needs " + KOVIN_GLOBALS.LIBRARY_NAME + " in the KovinSoft folder beside the program.";
    case KOVIN_RESULT::PEAK_SHAPE_MISSING:
        return "Background removal needs " + KOVIN_GLOBALS.PEAKSHAPE_NAME + " in the KovinSoft folder beside the program.";
    case KOVIN_RESULT::PEAK_SHAPE_BAD:
        return KOVIN_GLOBALS.PEAKSHAPE_NAME + " in the KovinSoft folder is damaged: " + KOVIN_GLOBALS.PEAK_SHAPE_FAULT + ".";
    case KOVIN_RESULT::TOO_FEW_POINTS: return "The primary spectrum has too few points for background removal.";
    case KOVIN_RESULT::TOO_MANY_POINTS:
        return "Background removal takes at most " + std::to_string(KOVIN_MAX_POINTS) + " points; the primary spectrum has " +
               std::to_string(points) + ".";
    case KOVIN_RESULT::FILES_NOT_WRITTEN: return "The exchange files could not be written in the KovinSoft folder.";
    case KOVIN_RESULT::NOT_STARTED: return "The background removal driver could not be started.";
    // The limit is rounded to whole seconds, so 59.6 is shown as 60.
    case KOVIN_RESULT::TIMED_OUT:
        return "The background removal driver did not finish within " +
               std::to_string(static_cast<long>(std::lround(seconds))) + " seconds and was stopped.";
    case KOVIN_RESULT::EXIT_CODE:
        return "The background removal driver failed (exit code " + std::to_string(exit_code) + ").";
    case KOVIN_RESULT::NO_RESULT:
        return "The background removal driver wrote no result file (" + KOVIN_GLOBALS.IN_NAME + ").";
    case KOVIN_RESULT::BAD_RESULT:
        return "The result file of the background removal (" + KOVIN_GLOBALS.IN_NAME + ") is short or unreadable.";
    case KOVIN_RESULT::SENSELESS_RESULT:
        return "The background removal driver gave all zeros (" + KOVIN_GLOBALS.IN_NAME + "); the spectrum is kept.";
    }
    // Reached only by a value outside the listed results.
    return {};
}
