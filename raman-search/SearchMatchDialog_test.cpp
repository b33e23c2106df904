#include "raman-search/SearchMatchDialog.h"

#include "raman-search/RamanTestSupport.h"
#include "shell/Veldrimax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Entries as the name loading would make them, without files.
void SET_ENTRIES(const std::vector<std::string>& files, const std::vector<std::string>& ids,
                 const std::vector<float>& percents) {
    FORGET_LIBRARY_ENTRIES();
    const int n = static_cast<int>(files.size());
    NUM_LIB_ENTRIES = n;
    auto& R = SEARCH_RESULTS;
    R.MI_FILENAMES = files;
    R.MIZIRVO_ID = ids;
    R.MI_PERCENTS = percents;
    for (int k = 1; k <= n; ++k) R.MI_SORTINDEX.push_back(k);
    R.MINAMES.assign(files.size(), "M");
    R.MI_WAVE.assign(files.size(), "785");
    R.LOCALITIES.assign(files.size(), "");
    R.CHEMISTRIES.assign(files.size(), "");
}

TEST(SearchMatchDialog, SortsKeepTheirExchangeTieOrder) {
    SET_ENTRIES({"a.", "b.", "c.", "d."}, {"Z2", "Z1", "Z2", "Z10"}, {50.0f, 50.0f, 80.0f, -85.2f});
    SORT_PERCENTS();
    // 50, 50, 80: entry 3 first, then entry 2 before entry 1; negative matches last
    EXPECT_EQ(SEARCH_RESULTS.MI_SORTINDEXPERCENTS, (std::vector<int>{3, 2, 1, 4}));
    SORT_ZIRVOIDS();
    // bytewise on seven characters: "Z1" < "Z10" < "Z2"; the two "Z2" in exchange order
    EXPECT_EQ(SEARCH_RESULTS.MI_SORTINDEXID, (std::vector<int>{2, 4, 3, 1}));
    SEARCH_SORT_MODE = SORT_BY_ID;
    EXPECT_EQ(ENTRY_OF_ROW(1), 4);
    EXPECT_EQ(ENTRY_OF_ROW(4), 0);
    SEARCH_SORT_MODE = SORT_BY_LIBRARY;
    EXPECT_EQ(ENTRY_OF_ROW(3), 4);
    FORGET_LIBRARY_ENTRIES();
}

// The exchange selection sort as written out for the orders, for comparison with the
// fast replay on large lists.
template <class KEY, class BETTER>
std::vector<int> LITERAL_ORDER(std::vector<KEY> key, BETTER better) {
    std::vector<int> idx;
    for (std::size_t k = 0; k < key.size(); ++k) idx.push_back(static_cast<int>(k) + 1);
    for (std::size_t i = 0; i + 1 < key.size(); ++i) {
        std::size_t m = i;
        for (std::size_t k = i + 1; k < key.size(); ++k)
            if (better(key[k], key[m])) m = k;
        std::swap(key[i], key[m]);
        std::swap(idx[i], idx[m]);
    }
    return idx;
}

TEST(SearchMatchDialog, LargeListsGetTheSameOrderAsTheLiteralSort) {
    std::srand(7);
    for (int n : {63, 64, 65, 300, 1000, 3000}) {
        std::vector<std::string> files, ids;
        std::vector<float> p;
        for (int k = 0; k < n; ++k) {
            std::string f(1, 'f'), id(1, 'Z');
            f += std::to_string(k);
            f += ".txt";
            id += std::to_string(std::rand() % 7);
            files.push_back(f);
            ids.push_back(PAD_FIELD(id, 7));
            // many ties, some negative, -0 beside +0, and scores as a search gives them
            const float tie = static_cast<float>(std::rand() % 5) - 1.0f;
            p.push_back(k % 3 == 2 ? static_cast<float>(std::rand() % 100000) / 7.0f : tie == 0.0f && k % 2 ? -0.0f : tie);
        }
        SET_ENTRIES(files, ids, p);
        SORT_PERCENTS();
        const std::vector<int> literal = LITERAL_ORDER(p, [](float a, float b) { return a > b; });
        EXPECT_EQ(SEARCH_RESULTS.MI_SORTINDEXPERCENTS, literal) << n;
        for (int places : {1, 25, n / 2}) {   // the first places alone, as the literal sort settles them
            SORT_PERCENTS_TOP(places);
            ASSERT_EQ(SEARCH_RESULTS.MI_SORTINDEXPERCENTS.size(), literal.size());
            EXPECT_TRUE(std::equal(literal.begin(), literal.begin() + places, SEARCH_RESULTS.MI_SORTINDEXPERCENTS.begin()))
                << n << " " << places;
        }
        SORT_ZIRVOIDS();
        EXPECT_EQ(SEARCH_RESULTS.MI_SORTINDEXID,
                  LITERAL_ORDER(ids, [](const std::string& a, const std::string& b) { return a < b; })) << n;
        p[static_cast<std::size_t>(n / 2)] = NAN;   // a NaN takes the written-out road
        SET_ENTRIES(files, ids, p);
        SORT_PERCENTS();
        EXPECT_EQ(SEARCH_RESULTS.MI_SORTINDEXPERCENTS, LITERAL_ORDER(p, [](float a, float b) { return a > b; })) << n;
    }
    FORGET_LIBRARY_ENTRIES();
}

TEST(SearchMatchDialog, MatchCellText) {
    const struct { float p; const char* text; } cases[] = {
        {0.49f, "--             "}, {0.5f, "           1   "}, {-85.2f, "          85   "},
        {100.0f, "         100   "}, {NAN, "--             "}, {0.0f, "--             "},
    };
    for (const auto& c : cases) EXPECT_EQ(MATCH_CELL_TEXT(c.p), c.text) << c.p;
}

TEST(SearchMatchDialog, ChemistryText) {
    const struct { const char* in; const char* out; } cases[] = {
        {"Ca^2+^CO3", "CaCO3"},
        {"  Ca Mg (CO3)2  ", "CaMg(CO3)2"},
        {"Fe^3+^2O3^unclosed", "Fe2O3"},
        {"", ""},
        {"^^SiO2", "SiO2"},
    };
    for (const auto& c : cases) EXPECT_EQ(CHEMISTRY_TEXT(c.in), c.out) << c.in;
}

TEST(SearchMatchDialog, ListMarkComparesUpToTheFirstDot) {
    SET_ENTRIES({"Calcite7", "Quartz.txt", ".hidden"}, {"", "", ""}, {0, 0, 0});
    EXPECT_FALSE(ENTRY_MARKED_LOADED(1));   // nothing loaded
    SPECDATA.NAME = {"Calcite_from_elsewhere"};
    NUM_SPECTRA = 1;
    // without a ".": compared without the last character, so "Calcite" prefixes mark it
    EXPECT_TRUE(ENTRY_MARKED_LOADED(1));
    EXPECT_FALSE(ENTRY_MARKED_LOADED(2));
    EXPECT_TRUE(ENTRY_MARKED_LOADED(3));    // an empty key marks whenever spectra are loaded
    SPECDATA.NAME = {"Quartz"};
    EXPECT_TRUE(ENTRY_MARKED_LOADED(2));
    EXPECT_EQ(NAME_CELL_TEXT(2, true), "<) M  (785nm)");
    SPECDATA = SPECDATA_RECORD{};
    NUM_SPECTRA = 0;
    FORGET_LIBRARY_ENTRIES();
}

TEST(SearchMatchDialog, MineralDetails) {
    SET_ENTRIES({"a.", "b."}, {"Z000001", "Z000002"}, {0, 0});
    SEARCH_RESULTS.MINAMES = {"Calcite", "Quartz"};
    SEARCH_RESULTS.CHEMISTRIES = {"Ca^2+^CO3", ""};
    SEARCH_RESULTS.LOCALITIES = {"  Chihuahua, Mexico", ""};
    SEARCH_SORT_MODE = SORT_BY_LIBRARY;
    EXPECT_EQ(MINERAL_DETAILS_TEXT(0), "Z000001\rCalcite\rCaCO3\rChihuahua, Mexico");
    EXPECT_EQ(HEADER_TEXTS.CHEMISTRY, "CaCO3");
    EXPECT_EQ(HEADER_TEXTS.LOCALITY, "  Chihuahua, Mexico");
    EXPECT_EQ(MINERAL_DETAILS_TEXT(-1), " ");
    EXPECT_EQ(MINERAL_DETAILS_TEXT(-99), "Number of files in search library:            2");
    EXPECT_EQ(MINERAL_DETAILS_TEXT(2), "");
    FORGET_LIBRARY_ENTRIES();
}

TEST(SearchMatchDialog, TypeAheadFindsTheNextNameWithTheLetterAndWraps) {
    SET_ENTRIES(std::vector<std::string>(11, "f."), std::vector<std::string>(11, ""), std::vector<float>(11, 0.0f));
    SEARCH_RESULTS.MINAMES = {"Apatite", "Beryl", "Quartz", "Calcite", "Diopside", "Quartzite",
                              "Epidote", "Fluorite", "Garnet", "Qandilite", "quartz lower"};
    SEARCH_SORT_MODE = SORT_BY_LIBRARY;
    EXPECT_EQ(GET_MINERAL_ROW('Q', 5), 9);    // the next one after row 5
    EXPECT_EQ(GET_MINERAL_ROW('Q', 9), 2);    // wraps round past the end (lower case never matches)
    EXPECT_EQ(GET_MINERAL_ROW('Q', -99), 2);  // just shown: from the first row
    EXPECT_EQ(GET_MINERAL_ROW('Q', -1), 2);
    EXPECT_EQ(GET_MINERAL_ROW('Z', 4), 4);    // no match: the row stays
    EXPECT_EQ(GET_MINERAL_ROW('Z', -1), -1);
    SEARCH_RESULTS.MINAMES[2] = "x";
    SEARCH_RESULTS.MINAMES[9] = "x";
    EXPECT_EQ(GET_MINERAL_ROW('Q', 5), 5);    // only the current row matches: it stays
    // rows follow the list order: by id the first row shows entry 11
    SEARCH_RESULTS.MIZIRVO_ID = {"Z9", "Z9", "Z9", "Z9", "Z9", "Z9", "Z9", "Z9", "Z9", "Z9", "Z0"};
    SEARCH_RESULTS.MINAMES[10] = "Garnet2";
    SORT_ZIRVOIDS();
    SEARCH_SORT_MODE = SORT_BY_ID;
    EXPECT_EQ(GET_MINERAL_ROW('G', -1), 0);
    SEARCH_SORT_MODE = SORT_BY_LIBRARY;
    FORGET_LIBRARY_ENTRIES();
}

TEST(SearchMatchDialog, WebAddressOnlyFromADatabaseId) {
    EXPECT_EQ(REFERENCE_ENTRY_ADDRESS(" Z000010 "), std::string(REFERENCE_SITE) + "/Z000010");
    EXPECT_EQ(REFERENCE_ENTRY_ADDRESS("R1"), std::string(REFERENCE_SITE) + "/R1");
    for (const char* bad : {"", "       ", "Z00001&", "a b", "../x", "Z0000100", "%PATH%", "x\"y", "Z|calc"})
        EXPECT_EQ(REFERENCE_ENTRY_ADDRESS(bad), "") << bad;
    EXPECT_TRUE(SAFE_WEB_ADDRESS(REFERENCE_ENTRY_ADDRESS("Z000010")));
}

}  // namespace
