#include "edit/BaselineWithKovin.h"

#include <cmath>

#include "edit/SpecUNDO.h"
#include "plot/MainRgnViewer.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

std::vector<std::string> KVOUT_LINES(int s) {
    std::vector<std::string> lines;
    if (s < 1 || s > NUM_SPECTRA || SPECDATA.NUMDATA.size() < static_cast<std::size_t>(s)) return lines;
    const int n = SPECDATA.NUMDATA[SLOT(s)];
    const auto& x = SPECDATA.X[SLOT(s)];
    const auto& y = SPECDATA.Y[SLOT(s)];
    if (n < 2 || static_cast<int>(x.size()) < n || static_cast<int>(y.size()) < n) return lines;
    lines.reserve(static_cast<std::size_t>(n) + 1);
    lines.push_back(FREE_FORM_REAL(x[0]) + FREE_FORM_REAL(x[1] - x[0]));
    for (int i = 0; i < n; ++i) lines.push_back(FREE_FORM_REAL(y[static_cast<std::size_t>(i)]));
    return lines;
}

std::vector<std::string> KVAUTO_LINES() {
    return {"edg", "kvOut.kov", TRIM(KOVIN_GLOBALS.PEAKSHAPE_NAME), std::to_string(KOVIN_GLOBALS.NBSENS_ANSWER),
            "",    "y",         "",  "sav", "kvIn.kov", "", "qui", ""};
}

std::string KVBATCH_LINE(const std::string& answers_path) {
    std::string path;
    for (char c : TRIM(answers_path)) {
        if (c == '"') continue;   // never part of a Windows path; it would end the quotes
        if (c == '%') path += '%';
        path += c;
    }
    return "kvshell < \"" + path + "\"";
}

bool PARSE_KVIN(std::string_view bytes, int n, std::vector<float>& values) {
    if (n < 1) return false;
    const std::vector<std::string> lines = SPLIT_LINES(bytes);
    if (lines.size() < static_cast<std::size_t>(n) + 1) return false;
    float head[2];
    if (READ_FREE_FORM_REALS(lines[0], head, 2) != 2) return false;
    std::vector<float> read(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float v = 0.0f;
        if (READ_FREE_FORM_REALS(lines[static_cast<std::size_t>(i) + 1], &v, 1) != 1 || !std::isfinite(v)) return false;
        read[static_cast<std::size_t>(i)] = std::fabs(v);
    }
    values = std::move(read);
    return true;
}

bool APPLY_KVIN_TO_PRIMARY(const std::vector<float>& values) {
    const int p = PRIMARY_SPEC;
    if (p < 1 || p > NUM_SPECTRA || SPECDATA.NUMDATA.size() < static_cast<std::size_t>(p)) return false;
    const int n = SPECDATA.NUMDATA[SLOT(p)];
    auto& y = SPECDATA.Y[SLOT(p)];
    if (n < 1 || static_cast<int>(values.size()) != n || static_cast<int>(y.size()) < n) return false;
    std::copy(values.begin(), values.end(), y.begin());
    float ymin = 0.0f, ymax = 0.0f;
    SPEC_Y_EXTREMES(p, ymin, ymax);
    if (SPECDATA.Y_EXTREMES.size() >= static_cast<std::size_t>(p)) SPECDATA.Y_EXTREMES[SLOT(p)] = {ymin, ymax};
    return true;
}

std::string KOVIN_FAILURE_TEXT(KOVIN_RESULT result, unsigned long exit_code, float seconds) {
    switch (result) {
    case KOVIN_RESULT::DONE:
    case KOVIN_RESULT::NO_SPECTRUM: return {};
    case KOVIN_RESULT::DRIVER_MISSING: return "Background removal needs kvshell.exe in the KovinSoft folder beside the program.";
    case KOVIN_RESULT::LIBRARY_MISSING:
        return "Background removal needs " + KOVIN_GLOBALS.LIBRARY_NAME + " in the KovinSoft folder beside the program.";
    case KOVIN_RESULT::PEAK_SHAPE_MISSING:
        return "Background removal needs " + KOVIN_GLOBALS.PEAKSHAPE_NAME + " in the KovinSoft folder beside the program.";
    case KOVIN_RESULT::TOO_FEW_POINTS: return "The primary spectrum has too few points for background removal.";
    case KOVIN_RESULT::FILES_NOT_WRITTEN: return "The exchange files could not be written in the KovinSoft folder.";
    case KOVIN_RESULT::NOT_STARTED: return "The background removal driver could not be started.";
    case KOVIN_RESULT::TIMED_OUT:
        return "The background removal driver did not finish within " +
               std::to_string(static_cast<long>(std::lround(seconds))) + " seconds and was stopped.";
    case KOVIN_RESULT::EXIT_CODE:
        return "The background removal driver failed (exit code " + std::to_string(exit_code) + ").";
    case KOVIN_RESULT::NO_RESULT: return "The background removal driver wrote no result file (kvIn.kov).";
    case KOVIN_RESULT::BAD_RESULT: return "The result file of the background removal (kvIn.kov) is short or unreadable.";
    }
    return {};
}
