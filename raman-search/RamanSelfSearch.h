// The consistency exam of the compiled Raman library: every entry of the slow file is
// scored against every other one and three reports are written. Portable core.
#pragma once
// Eight-lane vectors where the processor and the system have them, chosen at run time
// (the Windows build moves their stack copies unaligned: GCC cannot align its stack
// beyond 16 bytes there).
#if defined(__x86_64__) && defined(__GNUC__)
#define VX_EXAM_AVX2 1
#else
#define VX_EXAM_AVX2 0
#endif
#include <cstddef>
#include <functional>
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
// The same entries read from the file at path in blocks of about block_bytes, each block
// cut at entry boundaries and its parts parsed on all cores (none for a missing file).
inline constexpr std::size_t EXAM_READ_BLOCK = std::size_t{16} << 20;
std::vector<EXAM_ENTRY> READ_EXAM_FILE_ENTRIES(const std::string& path, std::size_t block_bytes = EXAM_READ_BLOCK);

// GET_MATCH: unnormalised 32-bit dot product of the subject's points with an entry's,
// over the run of shared grid points starting at the higher first x.
float GET_MATCH(const EXAM_ENTRY& subject, const EXAM_ENTRY& other);

// A score as the reports show it: a whole number (halves away from zero) in three
// columns, "***" when it needs more.
std::string EXAM_SCORE_TEXT(float score);

// SORT_PERC_CONST: selection sort into descending scores (strict ">"), names moved along.
void SORT_PERC_CONST(std::vector<float>& perc, std::vector<std::string>& names);

// The slow file's entries prepared for scoring all pairs: every entry that lies on the
// whole-number grid in steps of 1.0 with finite values (as the compilation writes them)
// is placed in one contiguous float array, eight entries side by side per grid point, so
// that one pass scores a subject against eight entries in SIMD lanes, each lane adding
// its own products in the order GET_MATCH adds them. Other entries keep their points and
// are scored by GET_MATCH itself.
class EXAM_LIBRARY {
  public:
    static constexpr int LANES = 8;
    void ADD(EXAM_ENTRY entry);          // in file order
    void ADD_BLOCK(std::vector<EXAM_ENTRY>& entries);   // the same for entries in file order, on all cores (moved from)
    void FINISH();                       // after the last ADD
    int SIZE() const { return static_cast<int>(NAMES.size()); }
    const std::string& NAME(int k) const { return NAMES[static_cast<std::size_t>(k)]; }
    // Scores of subjects first..first+count-1 against every entry (itself included):
    // out[(s - first) * SIZE() + c] is GET_MATCH of subject s and entry c, bit for bit.
    void SCORE_ROWS(int first, int count, std::vector<float>& out) const;
    EXAM_ENTRY ENTRY(int k) const;       // the entry's points as read

  private:
    struct GROUP { int START = 0, END = 0; std::size_t OFFSET = 0; };
    void CLOSE_GROUP();
    template <int TILE, bool WIDE>
    void SCORE_REGULAR(int first, int count, std::vector<float>& out) const;
    void SCORE_REGULAR_AVX2(int first, int count, std::vector<float>& out) const;
    std::vector<std::string> NAMES;
    std::vector<int> START, COUNT;        // grid start and point count of regular entries
    std::vector<char> REGULAR;
    std::vector<GROUP> GROUPS;
    std::vector<float> DATA;              // all groups, grid point by grid point, LANES wide
    std::vector<EXAM_ENTRY> PENDING;      // the entries of the group being filled
    std::vector<int> IRREGULAR_INDEX;     // ascending entry numbers, parallel to IRREGULAR
    std::vector<EXAM_ENTRY> IRREGULAR;
};

// True when the exam scores with eight-lane AVX2 vectors: the processor has AVX2, the
// system saves its registers (and no test asks for the four-lane kernel). Either way the
// scores are the same.
bool EXAM_USES_AVX2();

// The three reports' lines for a slow file's bytes (all entries examined, the last too).
struct EXAM_REPORTS {
    std::vector<std::string> ALL, NO_NAME, HI_MATCH;
};
EXAM_REPORTS RUN_CONSISTENCY_EXAM(std::string_view slow_bytes);

// What an exam came to. Nothing is written when the library could not be read to its
// end; a report that could not be written leaves it and the reports after it as the
// former exam wrote them, while those before it are new.
struct EXAM_OUTCOME {
    std::string NOT_READ;                   // the slow file's path, when it could not be read to its end
    std::string NOT_WRITTEN;                // the path of the report that could not be written
    std::vector<std::string> NEW_REPORTS;   // the names of the reports this exam wrote
};
// CHECK_SELF_CONST_RAMAN_LIB: streams folder + "RamanLib" + slow file (never creating it)
// and rewrites the three reports in folder from their start. Subjects are scored on all
// the machine's cores; the reports are written in subject order, each replacing its
// former file whole or not at all (nothing is examined when one cannot be made).
// library_read is called once the reading of the slow file is over, before the scoring.
EXAM_OUTCOME CHECK_SELF_CONST_RAMAN_LIB(const std::string& search_records_folder,
                                        const std::function<void()>& library_read = {});
inline constexpr const char* TTL_CONSISTENCY_EXAM = "Raman Library Consistency Exam";
// The exam's one message: where its reports are, or what could not be read or written,
// naming the reports that are new and those kept from the former exam.
std::string EXAM_OUTCOME_TEXT(const EXAM_OUTCOME& outcome, const std::string& folder);
std::string EXAM_FINISHED_TEXT(const std::string& folder);
