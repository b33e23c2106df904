#include "raman-search/RamanSelfSearch.h"

#include "raman-search/CreateLibraryFile.h"
#include "shell/TextFiles.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t EXAM_LINE_WIDTH = 256;
constexpr std::size_t EXAM_NAME_WIDTH = 150;
constexpr int EXAM_TOP = 10;
constexpr float HIGH_MATCH = 90.0f;

std::string_view CLASS_OF(std::string_view line) { return LEFT_BLANKS_OFF(line).substr(0, 2); }

// The mineral part of a name field: the text before "Z0"; no mineral without "Z0".
bool MINERAL_OF(const std::string& name, std::string& mineral) {
    const std::size_t z = name.find("Z0");
    if (z == std::string::npos) return false;
    mineral = TRIM_RIGHT(std::string_view(name).substr(0, z));
    return true;
}

bool NAMESAKES(const std::string& a, const std::string& b) {
    std::string ma, mb;
    return MINERAL_OF(a, ma) && MINERAL_OF(b, mb) && ma == mb;
}

}  // namespace

std::string EXAM_SCORE_TEXT(float score) {
    if (!std::isfinite(score) || std::fabs(score) >= 1000.0f) return "***";
    const long v = std::lround(score);
    if (v < -99 || v > 999) return "***";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3ld", v);
    return buf;
}

std::vector<EXAM_ENTRY> READ_EXAM_ENTRIES(std::string_view bytes) {
    const std::vector<std::string> lines = SPLIT_LINES(bytes);
    std::vector<EXAM_ENTRY> entries;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (CLASS_OF(CUT_TO(lines[i++], EXAM_LINE_WIDTH)) != "##") continue;
        EXAM_ENTRY e;
        e.NAME = PAD_FIELD(i < lines.size() ? CUT_TO(lines[i], EXAM_LINE_WIDTH) : std::string_view(), EXAM_NAME_WIDTH);
        if (i < lines.size()) ++i;
        // points up to the closing line; a damaged entry ends at its first line that is no pair
        while (i < lines.size()) {
            const std::string_view line = CUT_TO(lines[i], EXAM_LINE_WIDTH);
            const std::string_view cls = CLASS_OF(line);
            if (cls == "##") break;   // a missing closing line: the next entry starts here
            ++i;
            if (cls == "==") break;
            float xy[2];
            if (READ_FREE_FORM_REALS(line, xy, 2) != 2) {
                while (i < lines.size() && CLASS_OF(CUT_TO(lines[i], EXAM_LINE_WIDTH)) != "##" &&
                       CLASS_OF(CUT_TO(lines[i], EXAM_LINE_WIDTH)) != "==")
                    ++i;
                continue;
            }
            e.X.push_back(xy[0]);
            e.Y.push_back(xy[1]);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

float GET_MATCH(const EXAM_ENTRY& subject, const EXAM_ENTRY& other) {
    const std::size_t N = subject.X.size(), M = other.X.size();
    if (N == 0 || M == 0) return 0.0f;
    std::size_t k = 0;   // the comparison entry's line
    float xl = other.X[0], yl = other.Y[0];
    while (subject.X[0] > xl) {
        if (++k >= M) return 0.0f;
        xl = other.X[k];
        yl = other.Y[k];
    }
    std::size_t n = 0;
    while (n < N && !(subject.X[n] >= xl)) ++n;
    if (n >= N) return 0.0f;
    float score = 0.0f;
    for (;;) {
        if (!(std::fabs(xl - subject.X[n]) < 1e-6f)) break;
        score = score + subject.Y[n] * yl;
        if (++n >= N) break;
        if (++k >= M) break;
        xl = other.X[k];
        yl = other.Y[k];
    }
    return score;
}

void SORT_PERC_CONST(std::vector<float>& perc, std::vector<std::string>& names) {
    const std::size_t n = std::min(perc.size(), names.size());
    for (std::size_t i = 0; i + 1 < n; ++i) {
        std::size_t m = i;
        for (std::size_t k = i + 1; k < n; ++k)
            if (perc[k] > perc[m]) m = k;
        if (m != i) {
            std::swap(perc[i], perc[m]);
            std::swap(names[i], names[m]);
        }
    }
}

EXAM_REPORTS RUN_CONSISTENCY_EXAM(std::string_view slow_bytes) {
    const std::vector<EXAM_ENTRY> entries = READ_EXAM_ENTRIES(slow_bytes);
    EXAM_REPORTS rep;
    const std::size_t n = entries.size();
    if (n < 2) return rep;
    std::vector<float> perc;
    std::vector<std::string> names;
    for (std::size_t s = 0; s < n; ++s) {
        const EXAM_ENTRY& subject = entries[s];
        perc.clear();
        names.clear();
        bool name_shared = false;
        for (std::size_t c = 0; c < n; ++c) {
            if (c == s) continue;
            names.push_back(entries[c].NAME);
            if (NAMESAKES(subject.NAME, entries[c].NAME)) name_shared = true;
            perc.push_back(GET_MATCH(subject, entries[c]));
        }
        SORT_PERC_CONST(perc, names);
        const std::size_t m = std::min<std::size_t>(n - 1, EXAM_TOP);
        std::vector<std::string> block{subject.NAME};
        bool name_in_top = false;
        for (std::size_t j = 0; j < m; ++j) {
            block.push_back("     " + EXAM_SCORE_TEXT(perc[j]) + " " + names[j]);
            if (NAMESAKES(subject.NAME, names[j])) name_in_top = true;
        }
        rep.ALL.insert(rep.ALL.end(), block.begin(), block.end());
        if (!name_in_top && name_shared) rep.NO_NAME.insert(rep.NO_NAME.end(), block.begin(), block.end());
        if (!name_shared && perc[0] > HIGH_MATCH) rep.HI_MATCH.insert(rep.HI_MATCH.end(), block.begin(), block.end());
    }
    return rep;
}

void CHECK_SELF_CONST_RAMAN_LIB(const std::string& folder_in) {
    const std::string folder = TRIM_RIGHT(folder_in);
    const std::string slow = folder + "RamanLib" + LIB_PATH_SEP + SLOW_FILE_NAME;
    // read only: a missing slow file stays missing, so the next search compiles
    const auto bytes = READ_FILE_BYTES(slow);
    const EXAM_REPORTS rep = bytes ? RUN_CONSISTENCY_EXAM(*bytes) : EXAM_REPORTS{};
    WRITE_TEXT_LINES(folder + REPORT_ALL_FILES, rep.ALL);
    WRITE_TEXT_LINES(folder + REPORT_NO_NAME, rep.NO_NAME);
    WRITE_TEXT_LINES(folder + REPORT_HI_MATCH, rep.HI_MATCH);
}
