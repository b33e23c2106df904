// Reader and writer of the driver's exchange files on small texts.
#include "baseline-engine/KvExchangeFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// An exponent counts only when digits follow it, so "1e+" stays 1, and reading stops at the first
// character that cannot continue a number: "0x10" gives 0 and "0.5d3" gives 0.5. Words such as
// "inf" give 0. Overflow gives a signed infinity and underflow gives 0.
TEST(KvExchangeFiles, TokenValueTakesTheLongestLeadingNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct { const char* token; double value; } cases[] = {
        {"1.5e3", 1500.0}, {"12abc", 12.0},   {"abc", 0.0},    {"-.5", -0.5},    {"+2", 2.0},
        {"5.", 5.0},       {"1e", 1.0},       {"1e+", 1.0},    {"2E-2x", 0.02},  {".", 0.0},
        {"-", 0.0},        {"+-3", 0.0},      {"0.5d3", 0.5},  {"7\r", 7.0},     {"1e400", inf},
        {"-1e400", -inf},  {"1e-400", 0.0},   {"inf", 0.0},    {"0x10", 0.0},    {"-0012.50", -12.5},
    };
    for (const auto& c : cases) EXPECT_EQ(KV_TOKEN_VALUE(c.token), c.value) << c.token;
}

TEST(KvExchangeFiles, TokensSplitOnAnyMixOfBlanksTabsAndCommas) {
    // Separators in front, behind and doubled must not produce empty tokens; ",," between 6 and 7
    // counts as one gap.
    const auto t = KV_TOKENS(" 5\t,6 ,, 7,8\t");
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), (std::vector<std::string>{"5", "6", "7", "8"}));
    EXPECT_TRUE(KV_TOKENS(" ,\t, ").empty());
}

// Wraps a braced list in a call, because the commas of a bare braced list would split the
// arguments of EXPECT_EQ.
std::vector<float> FLOATS(std::initializer_list<float> v) { return v; }

TEST(KvExchangeFiles, TypeOneHeaderThenValuesOnAnyLine) {
    // One object takes several parses in a row, so each parse has to replace the values of the one
    // before.
    KV_SPECTRUM_TEXT s;
    ASSERT_EQ(PARSE_KV_FILE("100 2\r\n5\r\n6 7\r\n8,9\r\n", KV_FILE_Y_HEADER, 100, s), KV_PARSE::OK);
    EXPECT_EQ(s.first_x, 100.0);
    EXPECT_EQ(s.x_interval, 2.0);
    EXPECT_EQ(s.y, FLOATS({5, 6, 7, 8, 9}));
    // Each x follows from the header: 100 + 4 * 2 = 108 for the fifth value.
    EXPECT_EQ(s.x, FLOATS({100, 102, 104, 106, 108}));

    // Interval on the next line when line 1 holds one number; the rest of either is ignored.
    ASSERT_EQ(PARSE_KV_FILE("100\n2 99 98\n3 4\n", KV_FILE_Y_HEADER, 100, s), KV_PARSE::OK);
    EXPECT_EQ(s.x_interval, 2.0);
    // The 99 and 98 behind the interval are dropped, so the values start on the third line.
    EXPECT_EQ(s.y, FLOATS({3, 4}));
    ASSERT_EQ(PARSE_KV_FILE("10 0.5 junk 77\n1\n", KV_FILE_Y_HEADER, 100, s), KV_PARSE::OK);
    EXPECT_EQ(s.y, FLOATS({1}));
    // The header line held both numbers, so the very next line is already data and gives the
    // single point at x = 10.
    EXPECT_EQ(s.x, FLOATS({10}));

    // x is first + i * interval in 64 bits, rounded once.
    ASSERT_EQ(PARSE_KV_FILE("0.1 0.1\n0 0 0 0\n", KV_FILE_Y_HEADER, 100, s), KV_PARSE::OK);
    EXPECT_EQ(s.x[3], static_cast<float>(3.0 * 0.1 + 0.1));
}

TEST(KvExchangeFiles, TypeZeroAndPairLayouts) {
    KV_SPECTRUM_TEXT s;
    // Without a header the 4 on the first line is a value, and x simply counts the points from 1.
    ASSERT_EQ(PARSE_KV_FILE("4\n5 6\n", KV_FILE_Y, 100, s), KV_PARSE::OK);
    EXPECT_EQ(s.y, FLOATS({4, 5, 6}));
    EXPECT_EQ(s.x, FLOATS({1, 2, 3}));
    ASSERT_EQ(PARSE_KV_FILE("1 10 2 20 3\n4,40\n", KV_FILE_XY, 100, s), KV_PARSE::OK);
    EXPECT_EQ(s.x, FLOATS({1, 2, 4}));
    EXPECT_EQ(s.y, FLOATS({10, 20, 40}));
}

TEST(KvExchangeFiles, FilesWithoutDataOrWithTooMany) {
    // A complete header without values is OK with count 0, but a missing interval is NO_DATA; a
    // blank first or second line is not skipped in search of it. The limit counts points, so eight
    // numbers in pairs are 4 points against a limit of 3, and TOO_MANY still leaves the first 3 in
    // place.
    const struct { const char* text; int type; int max; KV_PARSE want; std::size_t count; } cases[] = {
        {"", KV_FILE_Y_HEADER, 10, KV_PARSE::OK, 0},
        {"100 2\r\n", KV_FILE_Y_HEADER, 10, KV_PARSE::OK, 0},
        {"100 2\n\n \n", KV_FILE_Y_HEADER, 10, KV_PARSE::OK, 0},
        {"100\r\n", KV_FILE_Y_HEADER, 10, KV_PARSE::NO_DATA, 0},
        {"\n1 2\n3\n", KV_FILE_Y_HEADER, 10, KV_PARSE::NO_DATA, 0},
        {"100\n\n3\n", KV_FILE_Y_HEADER, 10, KV_PARSE::NO_DATA, 0},
        {"0 1\n1 2 3\n", KV_FILE_Y_HEADER, 3, KV_PARSE::OK, 3},
        {"0 1\n1 2 3 4\n", KV_FILE_Y_HEADER, 3, KV_PARSE::TOO_MANY, 3},
        {"1 2 3 4 5 6 7 8", KV_FILE_XY, 3, KV_PARSE::TOO_MANY, 3},
    };
    for (const auto& c : cases) {
        KV_SPECTRUM_TEXT s;
        EXPECT_EQ(PARSE_KV_FILE(c.text, c.type, c.max, s), c.want) << c.text;
        EXPECT_EQ(s.y.size(), c.count) << c.text;
    }
}

TEST(KvExchangeFiles, FixedSixDecimalsLikePrintf) {
    // A negative value that rounds to zero keeps its sign, and 1e20 is beyond any 64-bit integer,
    // so the digits cannot come from a conversion through one.
    const struct { double v; const char* text; } cases[] = {
        {100.0, "100.000000"},      {0.5, "0.500000"},       {-2.0, "-2.000000"},
        {static_cast<double>(0.1f), "0.100000"},              {1234567.0, "1234567.000000"},
        {-4e-7, "-0.000000"},       {1.0000005, "1.000001"}, {1e20, "100000000000000000000.000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(KV_FIXED6(c.v), c.text) << c.v;
}

TEST(KvExchangeFiles, SavedLinesEndInOneBlank) {
    const float x[] = {100.0f, 100.5f};
    const float y[] = {1.5f, -2.0f};
    // The header is made from the first x and the interval passed in, not from the x array; the
    // pair layout does the reverse and puts two blanks between its columns.
    EXPECT_EQ(KV_FILE_LINES(x, y, 2, 100.0, 0.5, KV_FILE_Y_HEADER),
              (std::vector<std::string>{"100.000000 0.500000 ", "1.500000 ", "-2.000000 "}));
    EXPECT_EQ(KV_FILE_LINES(x, y, 2, 100.0, 0.5, KV_FILE_XY),
              (std::vector<std::string>{"100.000000  1.500000 ", "100.500000  -2.000000 "}));
    EXPECT_EQ(KV_FILE_LINES(x, y, 2, 100.0, 0.5, KV_FILE_Y), (std::vector<std::string>{"1.500000 ", "-2.000000 "}));
    // With no points the header line is still written.
    EXPECT_EQ(KV_FILE_LINES(x, y, 0, 3.0, 1.0, KV_FILE_Y_HEADER), (std::vector<std::string>{"3.000000 1.000000 "}));
}

TEST(KvExchangeFiles, SavedFileReadsBackTheSameValues) {
    // The zeros show that x plays no part in this layout. The y values have exact binary fractions
    // of at most two decimals, so six decimals lose nothing and exact comparison holds.
    const float x[] = {0, 0, 0};
    const float y[] = {0.25f, -17.5f, 123456.75f};
    std::string bytes;
    for (const auto& line : KV_FILE_LINES(x, y, 3, 250.0, 1.5, KV_FILE_Y_HEADER)) bytes += line + "\r\n";
    KV_SPECTRUM_TEXT s;
    ASSERT_EQ(PARSE_KV_FILE(bytes, KV_FILE_Y_HEADER, 10, s), KV_PARSE::OK);
    EXPECT_EQ(s.y, FLOATS({0.25f, -17.5f, 123456.75f}));
    EXPECT_EQ(s.first_x, 250.0);
    EXPECT_EQ(s.x_interval, 1.5);
}

}  // namespace
