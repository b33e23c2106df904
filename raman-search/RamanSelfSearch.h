// The consistency exam of the compiled Raman library: every entry of the slow file is
// scored against every other one and three reports are written. Portable core.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* REPORT_ALL_FILES = "ConsistencyAllFiles.rsf";
inline constexpr const char* REPORT_NO_NAME = "ConsistencyNoName.rsf";
inline constexpr const char* REPORT_HI_MATCH = "ConsistencyHiMatchDiffName.rsf";

// One entry of the slow file as the exam reads it: its 150-character name field and its
// points up to the closing "==" (a damaged entry ends at its first line that is no pair).
struct EXAM_ENTRY {
    std::string NAME;   // exactly 150 characters
    std::vector<float> X, Y;
};
std::vector<EXAM_ENTRY> READ_EXAM_ENTRIES(std::string_view slow_bytes);

// GET_MATCH: unnormalised 32-bit dot product of the subject's points with an entry's,
// over the run of shared grid points starting at the higher first x.
float GET_MATCH(const EXAM_ENTRY& subject, const EXAM_ENTRY& other);

// A score as the reports show it: a whole number (halves away from zero) in three
// columns, "***" when it needs more.
std::string EXAM_SCORE_TEXT(float score);

// SORT_PERC_CONST: selection sort into descending scores (strict ">"), names moved along.
void SORT_PERC_CONST(std::vector<float>& perc, std::vector<std::string>& names);

// The three reports' lines for a slow file's bytes (all entries examined, the last too).
struct EXAM_REPORTS {
    std::vector<std::string> ALL, NO_NAME, HI_MATCH;
};
EXAM_REPORTS RUN_CONSISTENCY_EXAM(std::string_view slow_bytes);

// CHECK_SELF_CONST_RAMAN_LIB: reads folder + "RamanLib" + slow file (never creating it)
// and rewrites the three reports in folder from their start.
void CHECK_SELF_CONST_RAMAN_LIB(const std::string& search_records_folder);
