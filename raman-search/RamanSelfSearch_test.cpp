#include "raman-search/RamanSelfSearch.h"

#include "raman-search/RamanTestSupport.h"

#include <gtest/gtest.h>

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
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);
    EXPECT_FALSE(std::filesystem::exists(f.LIB(SLOW_FILE_NAME)));   // never created
    for (const char* rep : {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH})
        EXPECT_EQ(f.BYTES(SEARCH_RECORDS_FOLDER + rep), "") << rep;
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
