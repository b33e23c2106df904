#include "raman-search/DotProdSearch.h"

#include "raman-search/RamanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "shell/StatFncts.h"
#include "shell/TestHooks.h"

namespace {

// The query grid of the FIND_MATCH cases: x 10..13, normalised intensities 6, 0, 0, 8.
const float GX[] = {10.0f, 11.0f, 12.0f, 13.0f};
const float GQ[] = {6.0f, 0.0f, 0.0f, 8.0f};

TEST(DotProdSearch, FindMatchScoresOneUnbrokenRun) {
    const struct { const char* record; double score; } cases[] = {
        {"10 6\n11 0\n12 0\n13 8\n==\n", 100.0},            // the query itself
        {"10 18\n11 0\n12 0\n13 24\n==\n", 100.0},          // scaled: the same
        {"12 0\n13 1\n==\n", 80.0},                         // upper half only: 100 x 1 x 8/10
        {"12.5 1\n13 1\n==\n", 0.0},                        // starts beyond the second-to-last grid x
        {"14 1\n==\n", 0.0},                                // starts beyond the query
        {"10 6\n11 0\n13 8\n==\n", 60.0},                   // a gap ends the run
        {"8 5\n9 5\n10 6\n11 0\n12 0\n13 8\n==\n", 100.0},  // points below the query are passed over
        {"10 6\n11 0\n", 60.0},                             // the file ends inside the record
        {"10 0\n11 0\n==\n", 0.0},                          // zero run: no division
        {"==\n", 0.0},
        {"8 5\n==\n", 0.0},
        {"10 6\nnot a pair\n12 0\n13 8\n==\n", 60.0},
    };
    for (const auto& c : cases) {
        const LIB_LINES L = READ_LIBRARY_LINES(c.record);
        std::size_t pos = 0;
        EXPECT_NEAR(FIND_MATCH(L, pos, GX, GQ, 4), c.score, 1e-4) << c.record;
    }
    // a one-point grid never starts on its (last) point
    const LIB_LINES one = READ_LIBRARY_LINES("10 6\n==\n");
    std::size_t pos = 0;
    EXPECT_EQ(FIND_MATCH(one, pos, GX, GQ, 1), 0.0);
}

TEST(DotProdSearch, LibraryLinesAsTheSearchReadsThem) {
    const LIB_LINES L = READ_LIBRARY_LINES("  ##\r\n   Calcite.txt  \r\n1 2\r\n ==\r\nx\r\n##\r\n");
    ASSERT_EQ(L.size(), 6u);
    EXPECT_EQ(L.KIND, (std::vector<std::uint8_t>{LIB_LINE_HEADER, LIB_LINE_OTHER, LIB_LINE_PAIR, LIB_LINE_END,
                                                 LIB_LINE_OTHER, LIB_LINE_HEADER}));
    EXPECT_EQ(L.NAME_AT(1), "Calcite.txt");
    EXPECT_EQ(L.NAME_AT(2), "");
    // a pair beyond column 100 is not seen
    const LIB_LINES W = READ_LIBRARY_LINES(std::string(99, ' ') + "1 2\n");
    EXPECT_EQ(W.KIND[0], LIB_LINE_OTHER);
}

// The fixture library searched with Quartz's own points.
const float QX[] = {200.0f, 201.0f, 202.0f, 203.0f, 203.5f};
const float QY[] = {3.0f, 0.0f, 4.0f, 0.0f, 0.0f};

TEST(DotProdSearch, SearchRanksTheFixtureLibrary) {
    RAMAN_FIXTURE f("search");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    SEARCH_SORT_MODE = SORT_BY_MATCH;
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 1));
    ASSERT_EQ(NUM_LIB_ENTRIES, 3);
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[2], 100.0f);
    EXPECT_EQ(SEARCH_RESULTS.MI_PERCENTS[0], 0.0f);
    // 0, 0, 100 in library order: the exchange puts entry 2 before entry 1
    EXPECT_EQ(SEARCH_RESULTS.MI_SORTINDEXPERCENTS, (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(f.PAGE.ROWS.size(), 3u);
    EXPECT_EQ(f.PAGE.ROWS[0].MATCH, "         100   ");
    EXPECT_EQ(f.PAGE.ROWS[0].NAME, "  (532nm)");
    EXPECT_EQ(f.PAGE.ROWS[1].MATCH, "--             ");
    EXPECT_EQ(f.PAGE.ROWS[1].NAME, "Calcite  (785nm)");
    EXPECT_EQ(f.PAGE.ROWS[1].ID, "Z000010");
    EXPECT_EQ(f.PAGE.ROWS[2].NAME, "Apatite  (Apanm)");

    // points 2..4 in view: the grid 201..203 of the query (0, 4, 0) against Quartz's
    // step-1 record gives 100; with one point in view the whole spectrum is searched
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 2, 4));
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[2], 100.0f);
    const float QY2[] = {3.0f, 4.0f, 4.0f, 0.0f, 0.0f};
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY2, 5, 3, 3));
    // whole query on the step-1 grid: 3, 4, 4, 0 (norm sqrt 41); record 6, 0, 8, 0
    const double want = (3.0 * 6 + 4.0 * 8) / std::sqrt(41.0) / 10.0 * 100.0;
    EXPECT_NEAR(SEARCH_RESULTS.MI_PERCENTS[2], want, 1e-3);
    // no points: the search ends before scoring and leaves the percentages
    EXPECT_FALSE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, nullptr, nullptr, 0, 1, 1));
    EXPECT_NEAR(SEARCH_RESULTS.MI_PERCENTS[2], want, 1e-3);
}

TEST(DotProdSearch, SearchTakesThePrimarySpectrumsPointsInView) {
    RAMAN_FIXTURE f("primary");
    SET_RAMAN_PAGE(nullptr);   // the collection itself
    ASSERT_EQ(LOAD_SPECTRUM_BYTES("1 1\n2 1\n", "other.txt", true), SPEC_READ_STATUS::LOADED);
    ASSERT_EQ(LOAD_SPECTRUM_BYTES("200 3\n201 5\n202 4\n203 0\n203.5 0\n", "query.txt", false), SPEC_READ_STATUS::LOADED);
    PRIMARY_SPEC = 2;
    MAIN_RGN_WINDOW.XMIN = 201.5f;   // points 3..4 in view: 202 and 203 carry Quartz's 4 and 0
    MAIN_RGN_WINDOW.XMAX = 203.2f;
    SEARCH_SORT_MODE = SORT_BY_MATCH;
    CREATE_SEARCH_LIB(LIB_SEARCH);   // compiles, then searches
    ASSERT_EQ(NUM_LIB_ENTRIES, 3);
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[2], 100.0f);
    MAIN_RGN_WINDOW.XMIN = 1000.0f;   // beside the data: the whole spectrum, 3, 5, 4, 0 against 6, 0, 8, 0
    MAIN_RGN_WINDOW.XMAX = 2000.0f;
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_NEAR(SEARCH_RESULTS.MI_PERCENTS[2], (3.0 * 6 + 4.0 * 8) / std::sqrt(50.0) * 10.0, 1e-3);
    MAIN_RGN_WINDOW = VIEW_WINDOW{};
}

TEST(DotProdSearch, OpeningAHitGoesThroughTheCollection) {
    RAMAN_FIXTURE f("collection");
    SET_RAMAN_PAGE(nullptr);
    CREATE_SEARCH_LIB(LIB_COMPILE);
    CREATE_SEARCH_LIB(LIB_RELIST);
    EXPECT_EQ(OPEN_LIBRARY_HIT(1, RAMAN_LIB_FOLDER), "<) Calcite  (785nm)");
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(TRIM_RIGHT(SPECDATA.NAME[0]), "Calcite__Z000010_785");
    EXPECT_TRUE(ENTRY_MARKED_LOADED(2));
    EXPECT_EQ(OPEN_LIBRARY_HIT(1, RAMAN_LIB_FOLDER), "Calcite  (785nm)");
    EXPECT_EQ(NUM_SPECTRA, 0);
    // an entry whose file holds no points adds nothing and stays unmarked
    WRITE_TEXT_LINES(f.LIB("Quartz__Z000020_532.txt"), {"no points any more"});
    EXPECT_EQ(OPEN_LIBRARY_HIT(2, RAMAN_LIB_FOLDER), "  (532nm)");
    EXPECT_EQ(NUM_SPECTRA, 0);
}

TEST(DotProdSearch, AllZeroQueryScoresZeroNotNaN) {
    RAMAN_FIXTURE f("zeroquery");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    const float QZ[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QZ, 5, 1, 5));
    for (float p : SEARCH_RESULTS.MI_PERCENTS) EXPECT_EQ(p, 0.0f);
}

TEST(DotProdSearch, SlowStagePairsRecordsByTheWholeName) {
    RAMAN_FIXTURE f("slowname");
    // a hand-made library: the slow file's first record is named "Qua", a prefix of the
    // entry "Quartz.txt"; only the record of the whole name may score it
    WRITE_TEXT_LINES(f.LIB(NAME_LIST_FILE_NAME), {"Quartz.txt"});
    WRITE_TEXT_LINES(NAME_INFO_PATH, {"Z1", "Quartz", "", "", "532"});
    WRITE_TEXT_LINES(f.LIB(FAST_FILE_NAME), {"##", "Quartz.txt", "200 6", "202 8", "=="});
    WRITE_TEXT_LINES(f.LIB(SLOW_FILE_NAME), {"##", "Qua", "200 1", "201 1", "202 1", "203 1", "==",
                                             "##", "Quartz.txt", "202 1", "==",
                                             "##", "Quartz.txt", "200 1", "=="});
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 5));
    // the second record scores (only grid point 202: 8 x 1 / 1 x 10 = 80); the third,
    // of the same name, is not paired again
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[0], 80.0f);
}

TEST(DotProdSearch, SlowRecordWithoutItsClosingLineReadsTheNextHeader) {
    RAMAN_FIXTURE f("noclose");
    // Quartz's points run straight into the next header line, which is read as the line
    // that ends them: the first Calcite record is passed over, the second one scores
    WRITE_TEXT_LINES(f.LIB(NAME_LIST_FILE_NAME), {"Quartz.txt", "Calcite.txt"});
    WRITE_TEXT_LINES(NAME_INFO_PATH, {});
    WRITE_TEXT_LINES(f.LIB(FAST_FILE_NAME), {"##", "Quartz.txt", "200 6", "==", "##", "Calcite.txt", "200 6", "=="});
    WRITE_TEXT_LINES(f.LIB(SLOW_FILE_NAME), {"##", "Quartz.txt", "200 1", "201 1",
                                             "##", "Calcite.txt", "200 1", "==",
                                             "##", "Calcite.txt", "202 1", "=="});
    for (int pass = 0; pass < 2; ++pass) {   // the first search and a repeat one
        ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 5));
        EXPECT_NEAR(SEARCH_RESULTS.MI_PERCENTS[0], 60.0 / std::sqrt(2.0), 1e-4);   // 6 x 1 + 0 x 1, norm root 2
        EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[1], 80.0f);
    }
}

TEST(DotProdSearch, MissingFilesAreNotCreatedAndShortFastFilesKeepScores) {
    RAMAN_FIXTURE f("missing");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 5));
    std::filesystem::remove(f.LIB(FAST_FILE_NAME));
    std::filesystem::remove(f.LIB(SLOW_FILE_NAME));
    const float QZ[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QZ, 5, 1, 5));
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[2], 100.0f);   // nothing scored: kept
    EXPECT_FALSE(std::filesystem::exists(f.LIB(FAST_FILE_NAME)));
    EXPECT_FALSE(std::filesystem::exists(f.LIB(SLOW_FILE_NAME)));   // so the next search compiles
}

TEST(DotProdSearch, RepeatSearchOfAChangedLibraryReadsTheFilesAgain) {
    RAMAN_FIXTURE f("cache");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 5));
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[2], 100.0f);
    // same names, other data (a different size): the cached lines must not be used
    WRITE_TEXT_LINES(f.LIB(FAST_FILE_NAME), {"##", "Apatite__Z000030.txt", "==", "##", "Calcite__Z000010_785.txt",
                                             "==", "##", "Quartz__Z000020_532.txt", "200 1", "202 0", "=="});
    WRITE_TEXT_LINES(f.LIB(SLOW_FILE_NAME), {"##", "Quartz__Z000020_532.txt", "200 1", "201 0", "202 0", "203 0", "=="});
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 5));
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[2], 60.0f);
}

// A slow record that cannot be read whole (a disk failing after the file was indexed)
// stops the search with one message: no list from scores of part of a record, and
// nothing of the failed read is kept for the next search.
TEST(DotProdSearch, ASlowRecordThatCannotBeReadStopsTheSearchWithAWord) {
    RAMAN_FIXTURE f("unread-record");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    f.PAGE.MESSAGES.clear();
    FAIL_RECORD_READS_HOOK = true;
    EXPECT_FALSE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 5));
    FAIL_RECORD_READS_HOOK = false;
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_NE(f.PAGE.MESSAGES[0].find(RAMAN_LIB_FOLDER + SLOW_FILE_NAME + " could not be read to its end"), std::string::npos)
        << f.PAGE.MESSAGES[0];
    ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, QX, QY, 5, 1, 5));
    EXPECT_FLOAT_EQ(SEARCH_RESULTS.MI_PERCENTS[2], 100.0f);   // as a search that never failed
    EXPECT_EQ(f.PAGE.MESSAGES.size(), 1u);
}

TEST(DotProdSearch, NameLoadingReadsTheNameInfoItems) {
    RAMAN_FIXTURE f("names", false);
    WRITE_TEXT_LINES(f.LIB(NAME_LIST_FILE_NAME), {"  B.txt", "", std::string(120, 'C')});
    WRITE_TEXT_LINES(NAME_INFO_PATH, {"Z00002 extra", "Quartz, Alpha", " Brazil ", "SiO2", "532nm",
                                      "", "'Rose Quartz' x", "", "", "",
                                      "Z00001", "Calcite", "Mexico", "CaCO3", "78"});
    LOAD_LIBRARY_NAMES(f.LIB(NAME_LIST_FILE_NAME));
    ASSERT_EQ(NUM_LIB_ENTRIES, 3);   // a blank line is an entry too
    const auto& R = SEARCH_RESULTS;
    EXPECT_EQ(R.MI_FILENAMES[0], "B.txt");
    EXPECT_EQ(R.MI_FILENAMES[2], std::string(100, 'C'));
    EXPECT_EQ(R.MIZIRVO_ID, (std::vector<std::string>{"Z00002 ", "       ", "Z00001 "}));
    EXPECT_EQ(R.MINAMES, (std::vector<std::string>{"Quartz", "Rose Quartz", "Calcite"}));
    EXPECT_EQ(R.LOCALITIES[0], " Brazil");
    EXPECT_EQ(R.MI_WAVE, (std::vector<std::string>{"532", "   ", "78 "}));
    // ids ascending, blank first
    EXPECT_EQ(R.MI_SORTINDEXID, (std::vector<int>{2, 3, 1}));
    SEARCH_SORT_MODE = SORT_BY_ID;
    RELIST_LIBRARY();
    ASSERT_EQ(f.PAGE.ROWS.size(), 3u);
    EXPECT_EQ(f.PAGE.ROWS[0].NAME, "Rose Quartz  (   nm)");
    EXPECT_EQ(f.PAGE.ROWS[2].ID, "Z00002 ");
}

TEST(DotProdSearch, NoNameListShowsTheCompileState) {
    RAMAN_FIXTURE f("nolist", false);
    std::string folder = RAMAN_LIB_FOLDER;
    float step = 0.0f;
    READ_LIBRARY(LIB_READ_SEARCH, 0, folder, step);
    EXPECT_EQ(f.PAGE.BUTTON, std::vector<std::string>{"Compile"});
    EXPECT_EQ(f.PAGE.STATUS, std::vector<std::string>{TXT_LIBRARY_NEEDS_COMPILING});
    EXPECT_EQ(f.PAGE.FILLS, 0);
    EXPECT_FALSE(LIB_ENTRIES.MADE);
}

TEST(DotProdSearch, OpeningAHitAddsItAndOpeningAgainRemovesIt) {
    RAMAN_FIXTURE f("open");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    CREATE_SEARCH_LIB(LIB_RELIST);
    ASSERT_EQ(NUM_LIB_ENTRIES, 3);
    EXPECT_FALSE(OPEN_LIBRARY_HIT(3, RAMAN_LIB_FOLDER).has_value());
    EXPECT_FALSE(OPEN_LIBRARY_HIT(-1, RAMAN_LIB_FOLDER).has_value());
    EXPECT_EQ(OPEN_LIBRARY_HIT(1, RAMAN_LIB_FOLDER), "<) Calcite  (785nm)");
    EXPECT_EQ(f.PAGE.ADDED, std::vector<std::string>{f.LIB("Calcite__Z000010_785.txt")});
    EXPECT_EQ(WORK_FILE, f.LIB("Calcite__Z000010_785.txt"));
    EXPECT_EQ(NUM_SPECTRA, 1);
    RELIST_LIBRARY();
    EXPECT_EQ(f.PAGE.ROWS[1].NAME, "<) Calcite  (785nm)");
    EXPECT_EQ(OPEN_LIBRARY_HIT(1, RAMAN_LIB_FOLDER), "Calcite  (785nm)");
    EXPECT_EQ(NUM_SPECTRA, 0);
    // a spectrum whose name merely begins with the base name is not the entry's
    SPECDATA.NAME = {"Calcite__Z000010_785x"};
    NUM_SPECTRA = 1;
    EXPECT_EQ(OPEN_LIBRARY_HIT(1, RAMAN_LIB_FOLDER), "<) Calcite  (785nm)");
    EXPECT_EQ(NUM_SPECTRA, 2);
    // a file that adds nothing leaves the row unmarked
    f.PAGE.UNREADABLE.insert(f.LIB("Apatite__Z000030.txt"));
    EXPECT_EQ(OPEN_LIBRARY_HIT(0, RAMAN_LIB_FOLDER), "Apatite  (Apanm)");
    EXPECT_EQ(NUM_SPECTRA, 2);
}

TEST(DotProdSearch, MissingReferenceFileIsRebuiltFromTheCombinedLibrary) {
    RAMAN_FIXTURE f("rebuild", false);
    std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/raman-search/testdata/library/RamanSearchFile.rsf",
                          f.LIB(COMBINED_LIBRARY_NAME));
    WRITE_TEXT_LINES(f.LIB(NAME_LIST_FILE_NAME), {"Gypsum__Z000050_785.txt", "Barite__Z000070.txt", "../Evil.txt"});
    WRITE_TEXT_LINES(NAME_INFO_PATH, {"Z000050", "Gypsum", "", "", "785", "Z000070", "Barite", "", "", "Bar",
                                      "Z000080", "Evil", "", "", "Evi"});
    LOAD_LIBRARY_NAMES(f.LIB(NAME_LIST_FILE_NAME));
    EXPECT_EQ(OPEN_LIBRARY_HIT(0, RAMAN_LIB_FOLDER), "<) Gypsum  (785nm)");
    EXPECT_EQ(f.BYTES(f.LIB("Gypsum__Z000050_785.txt")),
              CRLF({"   400.0000       6.000000    ", "   401.0000       8.000000    "}));
    EXPECT_EQ(f.PAGE.ADDED, std::vector<std::string>{f.LIB("Gypsum__Z000050_785.txt")});
    // not in the combined library: nothing added, the row stays unmarked
    EXPECT_EQ(OPEN_LIBRARY_HIT(1, RAMAN_LIB_FOLDER), "Barite  (Barnm)");
    EXPECT_FALSE(std::filesystem::exists(f.LIB("Barite__Z000070.txt")));
    // a name that leads out of the library folder is neither read nor written
    EXPECT_EQ(OPEN_LIBRARY_HIT(2, RAMAN_LIB_FOLDER), "Evil  (Evinm)");
    EXPECT_EQ(f.PAGE.ADDED.size(), 1u);
    // the rebuilt file stays and is loaded directly next time (after removal)
    EXPECT_EQ(OPEN_LIBRARY_HIT(0, RAMAN_LIB_FOLDER), "Gypsum  (785nm)");
    std::filesystem::remove(f.LIB(COMBINED_LIBRARY_NAME));
    EXPECT_EQ(OPEN_LIBRARY_HIT(0, RAMAN_LIB_FOLDER), "<) Gypsum  (785nm)");
}

TEST(DotProdSearch, CombinedLibraryMarkerLines) {
    RAMAN_FIXTURE f("marker", false);
    WRITE_TEXT_LINES(f.LIB(COMBINED_LIBRARY_NAME), {"  First.txt", "1 2", "==", "  Second.txt", "3 4", "Second.txt",
                                                    "5 6", "7,8 extra", "Third.txt"});
    EXPECT_TRUE(FILL_SPECDATA_FROM_SEARCH(RAMAN_LIB_FOLDER, "First.txt"));   // first line: leading blanks off
    EXPECT_TRUE(FILL_SPECDATA_FROM_SEARCH(RAMAN_LIB_FOLDER, std::string(" Second.txt\0junk", 16)));
    EXPECT_EQ(f.BYTES(f.LIB("Second.txt")), CRLF({"   5.000000       6.000000    ", "   7.000000       8.000000    "}));
    // a marker with nothing after it gives an empty file (the collection then adds nothing)
    EXPECT_TRUE(FILL_SPECDATA_FROM_SEARCH(RAMAN_LIB_FOLDER, "Third.txt"));
    EXPECT_EQ(f.BYTES(f.LIB("Third.txt")), "");
    EXPECT_FALSE(FILL_SPECDATA_FROM_SEARCH(RAMAN_LIB_FOLDER, "Fourth.txt"));
}

}  // namespace

namespace {

// A fast file of random records like compiled ones (even whole numbers, finite values),
// some off the grid: odd or half-number x, a gap, a value far above the others, no points,
// a record that starts on the query's last grid point.
std::string RANDOM_FAST_FILE(int records, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> start(40, 80), len(0, 40), pick(0, 30);
    std::uniform_real_distribution<float> y(-1.0f, 3.0f);
    std::string s;
    for (int r = 0; r < records; ++r) {
        const int kind = pick(rng);
        s += "##\r\nEntry" + std::to_string(r) + ".txt\r\n";
        const int x0 = kind == 6 ? 120 : 2 * start(rng), n = kind == 1 ? 0 : len(rng);
        for (int k = 0; k < n; ++k) {
            if (kind == 2 && k == 3) continue;
            const float x = static_cast<float>(x0 + 2 * k) + (kind == 3 ? 1.0f : 0.0f) + (kind == 4 ? 0.5f : 0.0f);
            // (a not-a-number word is no number in a library file: such a file is of another shape)
            const float v = kind == 5 && k == 2 ? 3.0e30f : y(rng);
            s += FREE_FORM_REAL(x) + FREE_FORM_REAL(v) + "\r\n";
        }
        s += "==\r\n";
    }
    return s;
}

}  // namespace

TEST(DotProdSearch, PreparedScoresAreFindMatchBitForBit) {
    const std::string bytes = RANDOM_FAST_FILE(300, 3);
    const PREPARED_LIBRARY P = PREPARE_LIBRARY_FILE(bytes, 2.0f);
    const PREPARED_LIBRARY unlaned = PREPARE_LIBRARY_FILE(bytes, 2.0f, false);   // records one by one
    ASSERT_TRUE(P.WELL_FORMED);
    ASSERT_TRUE(unlaned.WELL_FORMED && !unlaned.LANED && unlaned.LANE_DATA.empty());
    const LIB_LINES L = READ_LIBRARY_LINES(bytes);
    ASSERT_EQ(P.NAME.size(), L.HEADER_LINE.size());
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> q(-0.5f, 2.0f);
    // queries on the grid (ending on 120, where one record starts), one off it, one point
    for (const auto& shape : std::vector<std::pair<float, int>>{{90.0f, 16}, {60.0f, 31}, {91.0f, 10}, {100.0f, 1}}) {
        std::vector<float> gx, gq;
        for (int j = 0; j < shape.second; ++j) {
            gx.push_back(shape.first + 2.0f * static_cast<float>(j));
            gq.push_back(q(rng));
        }
        std::vector<double> fast;
        P.SCORE_ALL(gx.data(), gq.data(), shape.second, fast);
        std::vector<double> one_by_one;
        unlaned.SCORE_ALL(gx.data(), gq.data(), shape.second, one_by_one);
        ASSERT_EQ(std::memcmp(one_by_one.data(), fast.data(), fast.size() * sizeof(double)), 0);
        for (std::size_t r = 0; r < P.NAME.size(); ++r) {
            std::size_t pos = L.HEADER_LINE[r] + 2;
            const double plain = FIND_MATCH(L, pos, gx.data(), gq.data(), shape.second);
            ASSERT_EQ(std::memcmp(&plain, &fast[r], sizeof plain), 0) << r << " " << plain << " " << fast[r];
        }
    }
    // a record without its closing line: the file is searched line by line
    EXPECT_FALSE(PREPARE_LIBRARY_FILE("##\r\nA\r\n2 1\r\n##\r\nB\r\n2 1\r\n==\r\n", 2.0f).WELL_FORMED);
}

namespace {

// The search as a plain reading of the library files line by line (every line classed
// by READ_LIBRARY_LINES, every record scored by FIND_MATCH): the streamed, prepared and
// indexed search must give the same names, scores and order, bit for bit.
bool PLAIN_NEXT_RECORD(const LIB_LINES& L, std::size_t& h, std::size_t& pos) {
    while (h < L.HEADER_LINE.size() && L.HEADER_LINE[h] < pos) ++h;
    if (h >= L.HEADER_LINE.size()) return false;
    pos = L.HEADER_LINE[h] + std::size_t{1};
    return true;
}

void PLAIN_SEARCH(const std::string& fast_bytes, const std::string& slow_bytes, const std::vector<float>& qx,
                  const std::vector<float>& qy) {
    auto grid_of = [&](float step, INT_TABLE& grid, int& ng) {
        ng = GRID_CAPACITY(qx.front(), qx.back(), 1.0f);
        FILL_INT_DATA(qx.data(), qy.data(), static_cast<int>(qx.size()), grid, ng, step);
        NORMALIZE_INT_DATA(grid, ng);
    };
    INT_TABLE grid;
    int ng = 0;
    grid_of(2.0f, grid, ng);
    const LIB_LINES F = READ_LIBRARY_LINES(fast_bytes);
    std::size_t pos = 0, h = 0;
    int k = 0;
    while (PLAIN_NEXT_RECORD(F, h, pos)) {
        if (pos >= F.size() || k >= NUM_LIB_ENTRIES) break;
        ++k;
        LIB_ENTRIES.NAMES[SLOT(k)] = F.NAME_AT(pos++);
        LIB_ENTRIES.PERC_MATCH[SLOT(k)] = FIND_MATCH(F, pos, grid.X.data(), grid.Y.data(), ng);
    }
    for (int e = 1; e <= NUM_LIB_ENTRIES; ++e)
        SEARCH_RESULTS.MI_PERCENTS[SLOT(e)] = static_cast<float>(LIB_ENTRIES.PERC_MATCH[SLOT(e)]);
    SORT_PERCENTS_TOP(25);   // the slow stage needs only the best places
    grid_of(1.0f, grid, ng);
    const LIB_LINES S = READ_LIBRARY_LINES(slow_bytes);
    const int K = std::min(NUM_LIB_ENTRIES, 25);
    std::vector<char> done(static_cast<std::size_t>(K), 0);
    int matched = 0;
    pos = h = 0;
    while (matched < K && PLAIN_NEXT_RECORD(S, h, pos)) {
        if (pos >= S.size()) break;
        const std::string name = S.NAME_AT(pos++);
        for (int j = 1; j <= K; ++j) {
            const int e = SEARCH_RESULTS.MI_SORTINDEXPERCENTS[SLOT(j)];
            if (done[SLOT(j)] || LIB_ENTRIES.NAMES[SLOT(e)] != name) continue;
            LIB_ENTRIES.PERC_MATCH[SLOT(e)] = FIND_MATCH(S, pos, grid.X.data(), grid.Y.data(), ng);
            done[SLOT(j)] = 1;
            ++matched;
            break;
        }
    }
    for (int e = 1; e <= NUM_LIB_ENTRIES; ++e)
        SEARCH_RESULTS.MI_PERCENTS[SLOT(e)] = static_cast<float>(LIB_ENTRIES.PERC_MATCH[SLOT(e)]);
    SORT_PERCENTS();
}

// A library file of `records` records on the grid of `step` like compiled ones, names
// repeating (every name twice in the slow file), and with `faults` some of other shapes:
// a record without its closing line (so its points run into the next header), a name
// line that is a header line, a line that is no pair, blanks before the markers, a
// header line as the very last line.
std::string RANDOM_LIBRARY_TEXT(int records, float step, unsigned seed, bool faults, bool twice) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> start(90, 130), len(0, 70), pick(0, 24);
    std::uniform_real_distribution<float> y(-1.0f, 3.0f);
    std::string s;
    for (int round = 0; round < (twice ? 2 : 1); ++round) {
        for (int r = 0; r < records; ++r) {
            const int kind = faults ? pick(rng) : 99;
            s += kind == 1 ? "   ##\r\n" : "##\r\n";
            s += kind == 2 ? "##Entry" : "Entry";
            s += std::to_string(r % (records - 3)) + ".txt\r\n";   // the last names repeat earlier ones
            const int n = len(rng), x0 = static_cast<int>(step) * start(rng);
            for (int k = 0; k < n; ++k) {
                if (kind == 3 && k == n / 2) s += "not a pair\r\n";
                const float x = static_cast<float>(x0) + step * static_cast<float>(k) + (kind == 4 ? 0.5f : 0.0f);
                s += FREE_FORM_REAL(x) + FREE_FORM_REAL(r % 11 == 0 ? 1.0f : y(rng)) + (kind == 5 ? "\n" : "\r\n");
            }
            if (kind != 6) s += kind == 7 ? "  ==\r\n" : "==\r\n";
        }
    }
    if (faults) s += "##\r\n";
    return s;
}

}  // namespace

TEST(DotProdSearch, StreamedSearchGivesTheScoresAndOrderOfAPlainReading) {
    struct CASE { const char* what; bool fast_faults, slow_faults; };
    for (const CASE c : {CASE{"compiled shape", false, false}, CASE{"slow file of other shapes", false, true},
                         CASE{"both files of other shapes", true, true}}) {
        SCOPED_TRACE(c.what);
        RAMAN_FIXTURE f("streamed", false);
        constexpr int N = 400;
        std::vector<std::string> names;
        for (int r = 0; r < N; ++r) names.push_back("Entry" + std::to_string(r % (N - 3)) + ".txt");
        WRITE_TEXT_LINES(f.LIB(NAME_LIST_FILE_NAME), names);
        const std::string fast = RANDOM_LIBRARY_TEXT(N, 2.0f, 11, c.fast_faults, false);
        const std::string slow = RANDOM_LIBRARY_TEXT(N, 1.0f, 12, c.slow_faults, true);
        WRITE_FILE_BYTES(f.LIB(FAST_FILE_NAME), fast);
        WRITE_FILE_BYTES(f.LIB(SLOW_FILE_NAME), slow);
        LOAD_LIBRARY_NAMES(f.LIB(NAME_LIST_FILE_NAME));
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> q(0.0f, 3.0f);
        for (const auto& range : std::vector<std::pair<float, float>>{{100.0f, 160.0f}, {181.0f, 260.0f}, {95.5f, 300.0f}}) {
            std::vector<float> qx, qy;
            for (float x = range.first; x <= range.second; x += 0.7f) {
                qx.push_back(x);
                qy.push_back(q(rng));
            }
            const int n = static_cast<int>(qx.size());
            for (int pass = 0; pass < 2; ++pass) {   // the first search and a repeat one
                // entries without a fast record keep their former scores: both searches start alike
                const LIBRARY_ENTRY_ARRAYS before = LIB_ENTRIES;
                ASSERT_TRUE(SEARCH_LIBRARY_ON(RAMAN_LIB_FOLDER, qx.data(), qy.data(), n, 1, n));
                const std::vector<std::string> got_names = LIB_ENTRIES.NAMES;
                const std::vector<float> got = SEARCH_RESULTS.MI_PERCENTS;
                const std::vector<int> got_order = SEARCH_RESULTS.MI_SORTINDEXPERCENTS;
                LIB_ENTRIES = before;
                PLAIN_SEARCH(fast, slow, qx, qy);
                EXPECT_EQ(got_names, LIB_ENTRIES.NAMES);
                ASSERT_EQ(got.size(), SEARCH_RESULTS.MI_PERCENTS.size());
                EXPECT_EQ(std::memcmp(got.data(), SEARCH_RESULTS.MI_PERCENTS.data(), got.size() * sizeof(float)), 0);
                EXPECT_EQ(got_order, SEARCH_RESULTS.MI_SORTINDEXPERCENTS);
            }
        }
    }
}

TEST(DotProdSearch, FilesReadInSmallBlocksPrepareAndIndexAsTheWholeBytes) {
    RAMAN_FIXTURE f("blocks", false);
    const std::string fast = RANDOM_LIBRARY_TEXT(40, 2.0f, 21, false, false);
    const std::string slow = RANDOM_LIBRARY_TEXT(40, 1.0f, 22, true, false) + "##\r\nlast name without a line end";
    WRITE_FILE_BYTES(f.LIB(FAST_FILE_NAME), fast);
    WRITE_FILE_BYTES(f.LIB(SLOW_FILE_NAME), slow);
    const PREPARED_LIBRARY whole = PREPARE_LIBRARY_FILE(fast, 2.0f);
    const LIB_LINES S = READ_LIBRARY_LINES(slow);
    // the offsets of the slow file's lines, for the index as a reading line by line sees it
    std::vector<std::uint64_t> line_at{0};
    for (std::size_t p = 0; p < slow.size(); ++p)
        if (slow[p] == '\n') line_at.push_back(p + 1);
    // blocks shorter than a line, than a record, and longer than the file
    for (std::size_t block : {std::size_t{20}, std::size_t{700}, std::size_t{1} << 20}) {
        SCOPED_TRACE(block);
        const PREPARED_LIBRARY P = PREPARE_LIBRARY_PATH(f.LIB(FAST_FILE_NAME), 2.0f, true, block);
        ASSERT_TRUE(P.WELL_FORMED);
        EXPECT_EQ(P.NAME, whole.NAME);
        EXPECT_EQ(P.COUNT, whole.COUNT);
        EXPECT_EQ(P.REGULAR, whole.REGULAR);
        EXPECT_EQ(P.X0, whole.X0);
        EXPECT_EQ(P.LANE_DATA, whole.LANE_DATA);
        EXPECT_EQ(P.Y, whole.Y);
        for (std::size_t r = 0; r < P.NAME.size(); ++r)
            for (std::size_t k = 0; k < static_cast<std::size_t>(P.COUNT[r]); ++k) ASSERT_EQ(P.Y_AT(r, k), whole.Y_AT(r, k));
        EXPECT_FALSE(PREPARE_LIBRARY_PATH(f.LIB(SLOW_FILE_NAME), 1.0f, true, block).WELL_FORMED);

        const SLOW_FILE_INDEX I = INDEX_SLOW_FILE(f.LIB(SLOW_FILE_NAME), block);
        ASSERT_EQ(I.HEADER.size(), S.HEADER_LINE.size());
        EXPECT_EQ(I.SIZE, slow.size());
        for (std::size_t h = 0; h < I.HEADER.size(); ++h) {
            const std::size_t line = S.HEADER_LINE[h];
            EXPECT_EQ(I.HEADER[h], line_at[line]);
            if (line + 1 >= S.size()) {
                EXPECT_EQ(I.DATA[h], SLOW_FILE_INDEX::NO_NAME);
                continue;
            }
            EXPECT_EQ(I.NAME[h], S.NAME_AT(line + 1));
            EXPECT_EQ(I.DATA[h], line + 2 < line_at.size() ? line_at[line + 2] : slow.size());
        }
    }
}
