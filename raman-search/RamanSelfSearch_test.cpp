#include "raman-search/RamanSelfSearch.h"

#include "raman-search/RamanTestSupport.h"
#include "shell/StatFncts.h"
#include "shell/TestHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>
#include <thread>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

namespace {

std::string NAME150(const std::string& n) { return PAD_FIELD(n, 150); }

TEST(RamanSelfSearch, ReportsOfASmallLibraryByteForByte) {
    // A and B are namesakes ("Alpha" before "Z0"); C has no namesake; D has no "Z0"
    const std::string slow = CRLF({"##", "AlphaZ0001.txt", "10 6", "11 8", "==",
                                   "##", "AlphaZ0002.txt", "10 6", "11 8", "==",
                                   "##", "BetaZ0003.txt", "10 8", "11 6", "==",
                                   "##", "Gamma.txt", "11 10", "=="});
    const EXAM_REPORTS r = RUN_CONSISTENCY_EXAM(slow);
    const auto A = NAME150("AlphaZ0001.txt"), B = NAME150("AlphaZ0002.txt"), C = NAME150("BetaZ0003.txt"),
               D = NAME150("Gamma.txt");
    const std::vector<std::string> c_block{C, "      96 " + A, "      96 " + B, "      60 " + D};
    std::vector<std::string> all{A, "     100 " + B, "      96 " + C, "      80 " + D,
                                 B, "     100 " + A, "      96 " + C, "      80 " + D};
    all.insert(all.end(), c_block.begin(), c_block.end());
    // the last entry is examined too
    for (const auto& l : {D, "      80 " + A, "      80 " + B, "      60 " + C}) all.push_back(l);
    EXPECT_EQ(r.ALL, all);
    EXPECT_TRUE(r.NO_NAME.empty());
    EXPECT_EQ(r.HI_MATCH, c_block);   // no namesake and a best score above 90
}

TEST(RamanSelfSearch, NamesakeBeyondTheTenBestGoesToTheNoNameReport) {
    // X1 and X2 share "X" but do not overlap; ten others overlap X1 well
    std::vector<std::string> lines{"##", "XZ01", "10 1", "11 1", "==", "##", "XZ02", "50 1", "==", "##", "Lone", "90 1", "=="};
    for (int k = 0; k < 10; ++k) {
        std::string name(1, 'O');
        name += std::to_string(k);
        name += "Z0";
        name += std::to_string(k);
        const std::vector<std::string> e{"##", name, "10 1", "11 1", "=="};
        lines.insert(lines.end(), e.begin(), e.end());
    }
    const EXAM_REPORTS r = RUN_CONSISTENCY_EXAM(CRLF(lines));
    ASSERT_EQ(r.ALL.size(), 13u * 11u);   // 13 subjects, ten matches each
    // X1's namesake ranks below ten scores of 2; X2 scores 0 against all and its
    // namesake is among its ten listed (ties keep file order at the top)
    ASSERT_EQ(r.NO_NAME.size(), 11u);
    EXPECT_EQ(r.NO_NAME[0], NAME150("XZ01"));
}

TEST(RamanSelfSearch, HighMatchIsStrictlyAboveNinety) {
    const struct { const char* y; bool reported; } cases[] = {{"9", false}, {"9.001", true}};
    for (const auto& c : cases) {
        const EXAM_REPORTS r = RUN_CONSISTENCY_EXAM(CRLF({"##", "A", std::string("10 ") + c.y, "==", "##", "B", "10 10", "=="}));
        EXPECT_EQ(!r.HI_MATCH.empty(), c.reported) << c.y;
    }
}

TEST(RamanSelfSearch, ScoreTextAndRanking) {
    const struct { float v; const char* text; } cases[] = {
        {89.5f, " 90"}, {-0.5f, " -1"}, {0.0f, "  0"}, {100.0f, "100"}, {-99.49f, "-99"}, {-99.5f, "***"},
        {-100.0f, "***"}, {0.49f, "  0"},
    };
    for (const auto& c : cases) EXPECT_EQ(EXAM_SCORE_TEXT(c.v), c.text) << c.v;
    std::vector<float> p{3, 3, 5};
    std::vector<std::string> n{"A", "B", "E"};
    SORT_PERC_CONST(p, n);
    EXPECT_EQ(n, (std::vector<std::string>{"E", "B", "A"}));
    p = {5, 3, 3};
    n = {"A", "B", "E"};
    SORT_PERC_CONST(p, n);
    EXPECT_EQ(n, (std::vector<std::string>{"A", "B", "E"}));
}

TEST(RamanSelfSearch, RangesThatDoNotOverlapScoreZero) {
    const auto e = READ_EXAM_ENTRIES(CRLF({"##", "S", "10 1", "11 1", "==", "##", "Below", "5 1", "6 1", "==",
                                           "##", "Above", "20 1", "==", "##", "Inside", "9 1", "10 2", "11 3", "12 4", "=="}));
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(GET_MATCH(e[0], e[1]), 0.0f);
    EXPECT_EQ(GET_MATCH(e[0], e[2]), 0.0f);
    EXPECT_EQ(GET_MATCH(e[0], e[3]), 5.0f);   // from the higher first x: 1 x 2 + 1 x 3
    EXPECT_EQ(GET_MATCH(e[3], e[0]), 5.0f);
}

TEST(RamanSelfSearch, ExamReadsOnlyAndRewritesEveryReport) {
    RAMAN_FIXTURE f("exam", false);
    for (const char* rep : {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH})
        WRITE_TEXT_LINES(SEARCH_RECORDS_FOLDER + rep, {"from an earlier run"});
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);   // no references: told, and nothing examined
    EXPECT_FALSE(std::filesystem::exists(f.LIB(SLOW_FILE_NAME)));   // never created
    EXPECT_EQ(f.PAGE.MESSAGES, std::vector<std::string>{"Raman Library: " + NO_REFERENCES_TEXT(RAMAN_LIB_FOLDER)});
    for (const char* rep : {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH})
        EXPECT_EQ(f.BYTES(SEARCH_RECORDS_FOLDER + rep), "from an earlier run\r\n") << rep;
    // the fixture library compiled and examined: every block is 1 + 2 lines
    RAMAN_FIXTURE::COPY_FIXTURE_LIBRARY();
    CREATE_SEARCH_LIB(LIB_COMPILE);
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);
    const auto all = SPLIT_LINES(f.BYTES(SEARCH_RECORDS_FOLDER + REPORT_ALL_FILES));
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[0], NAME150("Apatite__Z000030.txt"));
    EXPECT_EQ(all[1], "       0 " + NAME150("Calcite__Z000010_785.txt"));
}

}  // namespace

namespace {

// The exam as a plain loop: every pair by GET_MATCH, every subject's scores fully
// selection-sorted. The prepared, SIMD and threaded exam must give the same bytes.
EXAM_REPORTS PLAIN_EXAM(const std::vector<EXAM_ENTRY>& entries) {
    auto mineral = [](const std::string& name, std::string& m) {
        const std::size_t z = name.find("Z0");
        if (z == std::string::npos) return false;
        m = TRIM_RIGHT(std::string_view(name).substr(0, z));
        return true;
    };
    auto namesakes = [&](const std::string& a, const std::string& b) {
        std::string ma, mb;
        return mineral(a, ma) && mineral(b, mb) && ma == mb;
    };
    EXAM_REPORTS rep;
    const std::size_t n = entries.size();
    if (n < 2) return rep;
    for (std::size_t s = 0; s < n; ++s) {
        std::vector<float> perc;
        std::vector<std::string> names;
        bool shared = false;
        for (std::size_t c = 0; c < n; ++c) {
            if (c == s) continue;
            names.push_back(entries[c].NAME);
            shared = shared || namesakes(entries[s].NAME, entries[c].NAME);
            perc.push_back(GET_MATCH(entries[s], entries[c]));
        }
        SORT_PERC_CONST(perc, names);
        std::vector<std::string> block{entries[s].NAME};
        bool in_top = false;
        for (std::size_t j = 0; j < std::min<std::size_t>(n - 1, 10); ++j) {
            block.push_back("     " + EXAM_SCORE_TEXT(perc[j]) + " " + names[j]);
            in_top = in_top || namesakes(entries[s].NAME, names[j]);
        }
        rep.ALL.insert(rep.ALL.end(), block.begin(), block.end());
        if (!in_top && shared) rep.NO_NAME.insert(rep.NO_NAME.end(), block.begin(), block.end());
        if (!shared && perc[0] > 90.0f) rep.HI_MATCH.insert(rep.HI_MATCH.end(), block.begin(), block.end());
    }
    return rep;
}

// A slow file of random entries like compiled ones (whole-number grid, squares summing
// to about 100), with a few off the grid: a gap, a half-number start, a missing closing
// line, a not-a-number value and an entry without points.
std::string RANDOM_SLOW_FILE(int entries, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> start(90, 160), len(0, 60), pick(0, 40);
    std::uniform_real_distribution<float> y(-1.0f, 3.0f);
    std::vector<std::string> lines;
    const char* minerals[] = {"Calcite", "Quartz", "Gypsum", "Rutile", "Talc", "Barite"};
    for (int e = 0; e < entries; ++e) {
        lines.push_back("##");
        const int kind = pick(rng);
        lines.push_back(std::string(minerals[e % 6]) + (kind % 7 == 0 ? "_" : "__Z0") + std::to_string(e) + ".txt");
        const int x0 = start(rng), n = kind == 1 ? 0 : len(rng);
        for (int k = 0; k < n; ++k) {
            if (kind == 2 && k == n / 2) continue;   // a gap
            const float x = static_cast<float>(x0 + k) + (kind == 3 ? 0.5f : 0.0f);
            const float v = kind == 4 && k == 1 ? std::nanf("") : (e % 9 == 0 ? 1.0f : y(rng));   // ties
            lines.push_back(FREE_FORM_REAL(x) + FREE_FORM_REAL(v));
        }
        if (kind != 5) lines.push_back("==");
    }
    return CRLF(lines);
}

}  // namespace

TEST(RamanSelfSearch, PreparedScoresAreBitIdenticalToGetMatch) {
    // the eight-lane kernel where the machine has it (in both builds), then the four-lane one
    struct ALLOW_AGAIN {
        ~ALLOW_AGAIN() { NO_EXAM_AVX2_HOOK = false; }
    } allow_again;
    for (const bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 where there is one" : "AVX2 forced off");
        NO_EXAM_AVX2_HOOK = !avx2;
#if defined(__x86_64__) && defined(__GNUC__)
        EXPECT_EQ(EXAM_USES_AVX2(), avx2 && __builtin_cpu_supports("avx2"));
#endif
        const std::vector<EXAM_ENTRY> entries = READ_EXAM_ENTRIES(RANDOM_SLOW_FILE(300, 7));
        EXAM_LIBRARY one_by_one, in_blocks;
        for (const EXAM_ENTRY& e : entries) one_by_one.ADD(e);
        one_by_one.FINISH();
        // blocks of entries as the file is read, of sizes that do not line up with the lanes
        for (std::size_t from = 0, size = 1; from < entries.size(); from += size, size = size * 3 % 61 + 1) {
            std::vector<EXAM_ENTRY> block(entries.begin() + static_cast<std::ptrdiff_t>(from),
                                          entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), from + size)));
            in_blocks.ADD_BLOCK(block);
        }
        in_blocks.FINISH();
        const int n = one_by_one.SIZE();
        ASSERT_EQ(n, static_cast<int>(entries.size()));
        ASSERT_EQ(in_blocks.SIZE(), n);
        std::vector<float> rows, block_rows;
        for (int first = 0; first < n; first += 37) {   // blocks that do not line up with the lanes
            const int count = std::min(37, n - first);
            one_by_one.SCORE_ROWS(first, count, rows);
            in_blocks.SCORE_ROWS(first, count, block_rows);
            ASSERT_EQ(rows.size(), block_rows.size());
            ASSERT_EQ(std::memcmp(rows.data(), block_rows.data(), rows.size() * sizeof(float)), 0);
            for (int s = first; s < first + count; ++s)
                for (int c = 0; c < n; ++c) {
                    const float plain = GET_MATCH(entries[static_cast<std::size_t>(s)], entries[static_cast<std::size_t>(c)]);
                    const float fast = rows[static_cast<std::size_t>((s - first) * n + c)];
                    ASSERT_EQ(std::memcmp(&plain, &fast, sizeof plain), 0) << s << " " << c << " " << plain << " " << fast;
                }
        }
    }
}

TEST(RamanSelfSearch, ReportsMatchThePlainExamWithTies) {
    for (unsigned seed : {1u, 2u}) {
        const std::string slow = RANDOM_SLOW_FILE(120, seed);
        const EXAM_REPORTS fast = RUN_CONSISTENCY_EXAM(slow), plain = PLAIN_EXAM(READ_EXAM_ENTRIES(slow));
        EXPECT_EQ(fast.ALL, plain.ALL);
        EXPECT_EQ(fast.NO_NAME, plain.NO_NAME);
        EXPECT_EQ(fast.HI_MATCH, plain.HI_MATCH);
    }
    // equal scores: the places the selection sort gives (5 E, 3 B, 3 A), not library order
    const EXAM_REPORTS r = RUN_CONSISTENCY_EXAM(CRLF({"##", "S", "1 1", "==", "##", "A", "1 3", "==", "##", "B", "1 3", "==",
                                                      "##", "E", "1 5", "=="}));
    ASSERT_GE(r.ALL.size(), 4u);
    EXPECT_EQ(r.ALL[1], "       5 " + NAME150("E"));
    EXPECT_EQ(r.ALL[2], "       3 " + NAME150("B"));
    EXPECT_EQ(r.ALL[3], "       3 " + NAME150("A"));
}

TEST(RamanSelfSearch, FileReadInBlocksGivesTheEntriesOfTheWholeBytes) {
    RAMAN_FIXTURE f("exam-blocks", false);
    // entries like compiled ones and damaged ones, a name line "##" or "==", blanks before
    // "##", lines between entries, bare LF line ends and a last line without its line end
    const std::string odd = CRLF({"##", "==", "1 2", "==", "##", "##", "3 4", "==", "   ## blank", "N", "5 6", "==",
                                  "between", "==", "##", "cut", "7 8", "oops", "9 9", "=="}) +
                            "##\nLF\n10 1\n11 2\n==\n##\nlast\n12 3";
    const std::string bytes = RANDOM_SLOW_FILE(150, 3) + odd + RANDOM_SLOW_FILE(150, 4) + odd;
    const std::string path = f.LIB("blocks.txt");
    ASSERT_TRUE(WRITE_FILE_BYTES(path, bytes));
    const std::vector<EXAM_ENTRY> whole = READ_EXAM_ENTRIES(bytes);
    for (std::size_t block : {std::size_t{7}, std::size_t{200}, std::size_t{4096}, EXAM_READ_BLOCK}) {
        const std::vector<EXAM_ENTRY> read = READ_EXAM_FILE_ENTRIES(path, block);
        ASSERT_EQ(read.size(), whole.size()) << block;
        for (std::size_t k = 0; k < whole.size(); ++k) {
            ASSERT_EQ(read[k].NAME, whole[k].NAME) << block << " " << k;
            ASSERT_EQ(read[k].X.size(), whole[k].X.size()) << block << " " << k;
            ASSERT_EQ(read[k].Y.size(), whole[k].Y.size()) << block << " " << k;
            if (whole[k].X.empty()) continue;   // no points: nothing to compare bit for bit
            EXPECT_EQ(std::memcmp(read[k].X.data(), whole[k].X.data(), whole[k].X.size() * sizeof(float)), 0) << k;
            EXPECT_EQ(std::memcmp(read[k].Y.data(), whole[k].Y.data(), whole[k].Y.size() * sizeof(float)), 0) << k;
        }
    }
    EXPECT_TRUE(READ_EXAM_FILE_ENTRIES(f.LIB("missing.txt")).empty());
    EXPECT_FALSE(std::filesystem::exists(f.LIB("missing.txt")));
}

namespace {

// A compiled library of `entries` fixture-like references, for the exam's end and failures.
void COMPILE_LIBRARY_OF(int entries) {
    for (int e = 0; e < entries; ++e) {
        std::vector<std::string> lines;
        for (int k = 0; k < 40; ++k)
            lines.push_back(std::to_string(100 + k + e % 5) + " " + std::to_string((k * (e + 3)) % 17 + 1));
        WRITE_TEXT_LINES(RAMAN_LIB_FOLDER + "Mineral" + std::to_string(e % 9) + "__Z0" + std::to_string(1000 + e) + ".txt", lines);
    }
    CREATE_SEARCH_LIB(LIB_COMPILE);
}

const char* const REPORTS[] = {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH};

}  // namespace

TEST(RamanSelfSearch, FinishedExamSaysWhereItsReportsAre) {
    RAMAN_FIXTURE f("exam-end", false);
    COMPILE_LIBRARY_OF(12);
    f.PAGE.MESSAGES.clear();
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_EQ(f.PAGE.MESSAGES[0], std::string(TTL_CONSISTENCY_EXAM) + ": " + EXAM_FINISHED_TEXT(SEARCH_RECORDS_FOLDER));
    EXPECT_NE(f.PAGE.MESSAGES[0].find(TRIM_RIGHT(SEARCH_RECORDS_FOLDER)), std::string::npos);
    EXPECT_NE(f.BYTES(SEARCH_RECORDS_FOLDER + REPORT_ALL_FILES), "<missing>");
}

// Reports that cannot be written: none of them replaced when the first fails, and when a
// later one fails the message names the reports that are new and those kept.
TEST(RamanSelfSearch, ReportsThatCannotBeWrittenAreToldAndTheFormerOnesKept) {
    RAMAN_FIXTURE f("exam-fail", false);
    COMPILE_LIBRARY_OF(12);
    // the last words of each message: which reports are new and which are the former exam's
    struct CASE { const char* what; int failing_writes; const char* blocked; int fresh; const char* tail; };
    for (const CASE& c : {CASE{"the disk full as the first report is closed", 1, nullptr, 0,
                               "(the folder may be write-protected or the disk full). The former reports are kept."},
                          CASE{"a folder where the second report should go", 0, REPORT_NO_NAME, 1,
                               "(a folder of that name stands in its place). New from this exam: ConsistencyAllFiles.rsf. "
                               "Kept from the former exam: ConsistencyNoName.rsf and ConsistencyHiMatchDiffName.rsf."},
                          CASE{"a folder where the third report should go", 0, REPORT_HI_MATCH, 2,
                               "(a folder of that name stands in its place). New from this exam: ConsistencyAllFiles.rsf "
                               "and ConsistencyNoName.rsf. Kept from the former exam: ConsistencyHiMatchDiffName.rsf."}}) {
        SCOPED_TRACE(c.what);
        for (const char* rep : REPORTS) WRITE_TEXT_LINES(SEARCH_RECORDS_FOLDER + rep, {"from an earlier run"});
        if (c.blocked) {
            std::filesystem::remove(SEARCH_RECORDS_FOLDER + c.blocked);
            std::filesystem::create_directories(SEARCH_RECORDS_FOLDER + c.blocked);
        }
        f.PAGE.MESSAGES.clear();
        FAIL_TEXT_WRITES_HOOK = c.failing_writes;
        CREATE_SEARCH_LIB(LIB_CONSISTENCY);
        FAIL_TEXT_WRITES_HOOK = 0;
        ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);   // told once, naming the file
        const std::string failed = SEARCH_RECORDS_FOLDER + (c.blocked ? c.blocked : REPORT_ALL_FILES);
        EXPECT_EQ(f.PAGE.MESSAGES[0], std::string(TTL_CONSISTENCY_EXAM) + ": The consistency exam's report " + failed +
                                          " could not be written " + c.tail);
        for (int k = 0; k < 3; ++k) {
            if (c.blocked && std::string(REPORTS[k]) == c.blocked) continue;
            EXPECT_EQ(f.BYTES(SEARCH_RECORDS_FOLDER + REPORTS[k]) == "from an earlier run\r\n", k >= c.fresh) << REPORTS[k];
        }
        // no temporary file left: the two library folders and the three reports
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SEARCH_RECORDS_FOLDER), std::filesystem::directory_iterator()), 5);
        if (c.blocked) std::filesystem::remove_all(SEARCH_RECORDS_FOLDER + c.blocked);
    }
}

// A library file that cannot be read to its end (a disk or a network folder failing
// part-way) stops the exam with one message; no report is written from a part of it.
TEST(RamanSelfSearch, ALibraryThatCannotBeReadToItsEndIsToldAndNoReportWritten) {
    RAMAN_FIXTURE f("exam-unread", false);
    COMPILE_LIBRARY_OF(200);
    for (const char* rep : REPORTS) WRITE_TEXT_LINES(SEARCH_RECORDS_FOLDER + rep, {"from an earlier run"});
    const std::string slow = RAMAN_LIB_FOLDER + SLOW_FILE_NAME;
    f.PAGE.MESSAGES.clear();
    FAIL_BLOCK_READS_AFTER_HOOK = static_cast<long long>(*FILE_SIZE(slow) / 2);
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);
    FAIL_BLOCK_READS_AFTER_HOOK = -1;
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_EQ(f.PAGE.MESSAGES[0], std::string(TTL_CONSISTENCY_EXAM) + ": The consistency exam stopped: the library file " +
                                      slow + " could not be read to its end. The former reports are kept.");
    for (const char* rep : REPORTS) EXPECT_EQ(f.BYTES(SEARCH_RECORDS_FOLDER + rep), "from an earlier run\r\n") << rep;
    EXPECT_EQ(f.PAGE.STATUS.back(), " ");
}

TEST(RamanSelfSearch, FailureInAWorkerIsToldOnceAndEveryThreadJoined) {
    RAMAN_FIXTURE f("exam-throw", false);
    COMPILE_LIBRARY_OF(200);   // four blocks of subjects
    for (const char* rep : REPORTS) WRITE_TEXT_LINES(SEARCH_RECORDS_FOLDER + rep, {"from an earlier run"});
    f.PAGE.MESSAGES.clear();
    EXAM_BLOCK_HOOK = [](int first) {
        if (first == 64) throw std::bad_alloc();
    };
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);   // a thread left running here would end the program
    EXAM_BLOCK_HOOK = nullptr;
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_EQ(f.PAGE.MESSAGES[0], std::string(TTL_CONSISTENCY_EXAM) +
                                      ": The consistency exam stopped: there is not enough memory. The former reports are kept.");
    for (const char* rep : REPORTS) EXPECT_EQ(f.BYTES(SEARCH_RECORDS_FOLDER + rep), "from an earlier run\r\n") << rep;
    EXPECT_EQ(f.PAGE.STATUS.back(), " ");
    // the same exam afterwards runs to its end
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);
    EXPECT_EQ(f.PAGE.MESSAGES.back(), std::string(TTL_CONSISTENCY_EXAM) + ": " + EXAM_FINISHED_TEXT(SEARCH_RECORDS_FOLDER));
}

