#include "raman-search/DotProdSearch.h"

#include "raman-search/RamanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "shell/StatFncts.h"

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
