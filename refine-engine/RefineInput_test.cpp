/*
 * Feeds short refinement files, written as string literals, to DATAIN and checks what it accepts,
 * rejects and stores. READ_TEXT gathers the return value, the parsed input, the listing and the
 * message in one READ, and tables of cases run through it in loops. No refinement follows, so the
 * reflections only have to be well formed and numerous enough; many cases repeat a single line.
 * The later tests look at the derived values: spacings, weights, decimals, start cells and the
 * head of the listing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "refine-engine/Refine.h"

namespace {

struct READ {
    bool ok = false;
    REFINE_INPUT in;
    std::vector<std::string> listing;
    std::string message;
};

// DATAIN resets the input and the message but only appends to the listing, so a fresh READ is used
// for each text.
READ READ_TEXT(const std::string& text) {
    READ r;
    r.ok = DATAIN(text, r.in, r.listing, r.message);
    return r;
}

// Repeats one reflection to reach a required count; DATAIN counts duplicates separately.
std::string LINES(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\n";
    return s;
}

// Each text breaks one rule of the format and must return false with a message. The counts sit
// just outside the limits: 5 lines where triclinic needs 6, 3 where monoclinic needs 4, and 100
// where 99 are allowed.
TEST(RefineInput, Rejections) {
    // Some cases turn on the word rules. A sixth word is accepted only with two or more
    // wavelengths, since the fifth is then the wave number. A keyword on its own line after an
    // empty one is taken from the raw columns, so its leading blank makes it unknown. Indices may
    // hold only signs and digits, which rules out 1.0 and 1E0.
    const struct { const char* what; std::string text; } cases[] = {
        {"empty file", ""},
        {"two words on the system line", "T\n1 2\nCUBIC\n3.1 1 1 1\n"},
        {"keyword due but the file ends", "T\n\n"},
        {"flat start cell", "T\n3 4 5 90 90 0\nTRICLINIC\n" + LINES("3.1 1 0 0", 6)},
        {"start cell word not a number", "T\n3 4 5 90 90 x\nTRICLINIC\n" + LINES("3.1 1 0 0", 6)},
        {"nothing after the keyword", "T\nCUBIC\n"},
        {"empty line after the keyword", "T\nCUBIC\n\n3.1 1 1 1\n"},
        {"six words with one wavelength", "T\nCUBIC\n1.54\n30 1 1 1 1 0.01\n"},
        {"six words of d-spacings", "T\nCUBIC\n3.1 1 1 1 1 0.01\n"},
        {"seven words", "T\nCUBIC\n1.5 1.6\n30 1 1 1 1 0.01 9\n"},
        {"eight words", "T\nCUBIC\n3.1 1 1 1\n3.1 1 1 1 1 1 1 1\n"},
        {"eight words on the system line", "T\n1 2 3 4 5 6 7 8\nCUBIC\n3.1 1 1 1\n"},
        {"d not a number", "T\nCUBIC\n3.1x 1 1 1\n"},
        {"d is infinity", "T\nCUBIC\ninf 1 1 1\n"},
        {"index with a point", "T\nCUBIC\n3.1 1.0 1 1\n"},
        {"index with an exponent", "T\nCUBIC\n3.1 1 1 1E0\n"},
        {"wavelength not a number", "T\nCUBIC\n1.54 x\n30 1 1 1\n"},
        {"wave number not whole", "T\nCUBIC\n1.5 1.6\n30 1 1 1 1.5\n"},
        {"wave number beyond the line", "T\nCUBIC\n1.5 1.6\n30 1 1 1 3\n"},
        {"wave number zero", "T\nCUBIC\n1.5 1.6\n30 1 1 1 0\n"},
        {"unknown keyword", "T\nCUBICAL\n3.1 1 1 1\n"},
        {"keyword after a blank", "T\n\n CUBIC\n3.1 1 1 1\n"},
        {"too few for triclinic", "T\nTRICLINIC\n" + LINES("3.1 1 0 0", 5)},
        {"too few for monoclinic", "T\nmonoclinic\n" + LINES("3.1 1 0 0", 3)},
        {"100 reflections", "T\nCUBIC\n" + LINES("3.1 1 0 0", 100)},
    };
    for (const auto& c : cases) {
        const READ r = READ_TEXT(c.text);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
    }
    // only a failed minimum count, which comes last, leaves the head of the listing
    EXPECT_EQ(READ_TEXT("T\nTRICLINIC\n" + LINES("3.1 1 0 0", 5)).listing.size(), 9u);
    // the system named as the refinement page names it
    EXPECT_EQ(READ_TEXT("T\nTRICLINIC\n" + LINES("3.1 1 0 0", 5)).message, "Too few reflections for Triclinic: at least 6 are needed");
    // The upper limit is checked while the lines are being read, before the head is written, so
    // the listing stays empty.
    EXPECT_TRUE(READ_TEXT("T\nCUBIC\n" + LINES("3.1 1 0 0", 100)).listing.empty());
    // The limit is printed in a field of 4 columns, hence the three blanks before 99.
    EXPECT_EQ(READ_TEXT("T\nCUBIC\n" + LINES("3.1 1 0 0", 100)).message, "Too many reflections, must not exceed   99");
}

// Checks where words and the reflection list end. STOP is not compared as a keyword: like the
// other short lines, it ends the list by having fewer than 4 words. The line with the tab ends it
// too, because 3.0, the tab and 1 form one word and leave only three. In the column cases, "3.1 1
// 1" takes 7 columns, so 72 blanks put the last digit in column 80 and 73 push it past the cut.
TEST(RefineInput, WordsAndTheEndOfTheList) {
    const struct { const char* what; std::string text; int nref; } cases[] = {
        {"commas separate", "T\nCUBIC\n28.443,1,1,1\n", 1},
        {"comma runs separate", "T\nCUBIC\n28.443 , 1 1, 1\n", 1},
        {"a tab belongs to a word", "T\nCUBIC\n3.1 1 1 1\n3.0\t1 1 1\n2.9 1 1 1\n", 1},
        {"STOP", "T\nCUBIC\n3.1 1 1 1\nSTOP\n2.9 2 0 0\n", 1},
        {"stop", "T\nCUBIC\n3.1 1 1 1\nstop\n2.9 2 0 0\n", 1},
        {"Stop", "T\nCUBIC\n3.1 1 1 1\nStop\n2.9 2 0 0\n", 1},
        {"empty line", "T\nCUBIC\n3.1 1 1 1\n\n2.9 2 0 0\n", 1},
        {"two words", "T\nCUBIC\n3.1 1 1 1\n1 2\n2.9 2 0 0\n", 1},
        {"end of file without a line end", "T\nCUBIC\n3.1 1 1 1\n2.9 2 0 0", 2},
        {"CR LF lines", "T\r\nCUBIC\r\n3.1 1 1 1\r\n2.9 2 0 0\r\n", 2},
        {"a word ending in column 80 counts",
         "T\nCUBIC\n3.1 1 1" + std::string(72, ' ') + "7\n", 1},
        {"a word from column 81 is cut away",
         "T\nCUBIC\n3.1 1 1 1\n3.1 1 1" + std::string(73, ' ') + "7\n", 1},
        {"99 reflections", "T\nCUBIC\n" + LINES("3.1 1 0 0", 99), 99},
    };
    for (const auto& c : cases) {
        const READ r = READ_TEXT(c.text);
        // The count means nothing after a failed read, so the test stops here.
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        EXPECT_EQ(r.in.NREF, c.nref) << c.what;
    }
    // The digit in column 80 must also arrive as the l index, not merely be counted as a word.
    const READ col80 = READ_TEXT("T\nCUBIC\n3.1 1 1" + std::string(72, ' ') + "7\n");
    EXPECT_EQ(col80.in.HKL[0].L, 7);
}

TEST(RefineInput, WavelengthsWeightsAndDecimals) {
    // A line of four words names no wavelength, so the first one applies. The decimals of the
    // wavelengths are not counted: 30 has no point, so MAX_DECIMALS stays 0.
    READ r = READ_TEXT("T\nCUBIC\n1.54060 1.54443\n30 1 1 1\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.in.NWAVE, 2);
    EXPECT_EQ(r.in.REFL_KIND, 2);
    EXPECT_FALSE(r.in.D_SPACING_INPUT);
    EXPECT_EQ(r.in.WAVE[0], 1.5406);
    EXPECT_EQ(r.in.WAVEID[0], 1);
    EXPECT_EQ(r.in.MAX_DECIMALS, 0);

    r = READ_TEXT("T\nCUBIC\n0.3 1 1 1\n");   // four words: already a d-spacing reflection
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.in.D_SPACING_INPUT);
    EXPECT_EQ(r.in.NWAVE, 0);
    EXPECT_EQ(r.in.DO[0], 0.3);
    EXPECT_DOUBLE_EQ(r.in.QO[0], 1.0 / 0.09);

    // With several wavelengths the fifth word is the wave number, not an uncertainty, so the
    // weight keeps its default of 1.
    r = READ_TEXT("T\nCUBIC\n1.1 1.2 1.3\n28.443 1 1 1 2\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.in.WAVE[0], 1.2);
    EXPECT_EQ(r.in.WAVEID[0], 2);
    EXPECT_EQ(r.in.SQW[0], 1.0);
    // Dividing by 360 halves 2-theta and converts it to radians in one step; d comes to about
    // 2.442.
    EXPECT_NEAR(r.in.DO[0], 1.2 / (2.0 * std::sin(28.443 * 3.14159265358979 / 360.0)), 1e-12);
    EXPECT_EQ(r.in.MAX_DECIMALS, 3);

    r = READ_TEXT("T\nCUBIC\n3.135 1 1 1 2\n");   // d with its uncertainty
    ASSERT_TRUE(r.ok);
    // Q = 1 / d^2 changes by -2 / d^3 per unit of d, so the reciprocal of its uncertainty is -d^3
    // / (2 sigma). With sigma = 2 that is about -7.70.
    EXPECT_DOUBLE_EQ(r.in.SQW[0], -3.135 * 3.135 * 3.135 / 4.0);

    r = READ_TEXT("T\nCUBIC\n1.5\n30 1 1 1 0.02\n");   // 2-theta with its uncertainty
    ASSERT_TRUE(r.ok);
    // Half of the 2-theta uncertainty, in radians: about 1.745e-4. The 0.5 in the next line's
    // divisor is sin(30 degrees), and the weight comes to about 6446.
    const double s = 0.02 * 3.14159265358979 / 180.0 * 0.5;
    EXPECT_NEAR(r.in.SQW[0], 1.5 * 1.5 / (4.0 * s * 0.5), 1e-9);
    EXPECT_EQ(r.in.MAX_DECIMALS, 2);   // the uncertainty's decimals

    // Six words give the wave number and then the uncertainty, whose decimals replace the single
    // one of 30.1. The maximum is then taken over the lines.
    r = READ_TEXT("T\nCUBIC\n1.5 1.6\n30.1 1 1 1 2 1.5E-3\n31.12345 2 0 0\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.in.WAVE[0], 1.6);
    EXPECT_EQ(r.in.MAX_DECIMALS, 5);   // 1.5E-3 counts 4, 31.12345 counts 5
}

// Keywords are cut or padded to 12 columns and folded to upper case, so OrthorhombicXYZ still
// names a system, and monoclinic alone means the second setting.
TEST(RefineInput, KeywordsAndStartCells) {
    const struct { const char* second; const char* xtlsys; } keywords[] = {
        {"monoclinic", "MONOCLINIC2 "}, {"Isometric", "CUBIC       "},
        {"OrthorhombicXYZ", "ORTHORHOMBIC"}, {"Monoclinic3", "MONOCLINIC3 "},
    };
    for (const auto& k : keywords) {
        // Four lines meet the monoclinic minimum and exceed what the other systems here need.
        const READ r = READ_TEXT(std::string("T\n") + k.second + "\n" + LINES("3.1 1 0 1", 4));
        ASSERT_TRUE(r.ok) << k.second << r.message;
        EXPECT_EQ(r.in.XTLSYS, k.xtlsys);
    }

    // A cubic fit uses no start cell, so the six numbers are read and checked but the flag goes
    // back to 0.
    READ r = READ_TEXT("T\n5.0 5.0 5.0 90 90 90\nCUBIC\n3.1 1 0 0\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.in.START_CELL, 0);
    // The determinant of the metric tells the two forms apart: 5^6 = 15625 is at least 1 and means
    // a direct cell, which is inverted, while 0.2^6 = 6.4e-5 is taken as already reciprocal. Both
    // must end with edges of 0.2 and cosines near 0.
    for (const char* cell : {"5.0 5.0 5.0 90 90 90", "0.2 0.2 0.2 90 90 90"}) {
        r = READ_TEXT(std::string("T\n") + cell + "\nTRICLINIC\n" + LINES("3.1 1 0 0", 6));
        ASSERT_TRUE(r.ok) << cell;
        EXPECT_EQ(r.in.START_CELL, 1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.in.RCELL[static_cast<std::size_t>(i)], 0.2, 1e-15) << cell;
        for (int i = 3; i < 6; ++i) EXPECT_NEAR(r.in.RCELL[static_cast<std::size_t>(i)], 0.0, 1e-15) << cell;
    }
    r = READ_TEXT("T\n0.2 0.21 0.22 80 85 96\nRHOMBOHEDRAL\n" + LINES("3.1 1 0 0", 2));
    ASSERT_TRUE(r.ok);
    // The rhombohedral start cell averages the cosines, not the angles, giving about 0.0521; the
    // edges average to 0.21.
    const double angle = (std::cos(80 * REFINE_RAD) + std::cos(85 * REFINE_RAD) + std::cos(96 * REFINE_RAD)) / 3.0;
    const VEC6 rhomb{0.21, 0.21, 0.21, angle, angle, angle};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(r.in.RCELL[i], rhomb[i], 1e-15);
    r = READ_TEXT("T\n0.2 0.21 0.22 80 85 96\nMONOCLINIC2\n" + LINES("3.1 1 0 0", 4));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.in.RCELL[3], 0.0);
    EXPECT_EQ(r.in.RCELL[5], 0.0);
    // The free angle passes through the same expression as in START_CELL_OF, so exact equality can
    // be asked for.
    EXPECT_EQ(r.in.RCELL[4], std::cos(85 * REFINE_RAD));
}

TEST(RefineInput, HeadOfTheListing) {
    const READ r = READ_TEXT("Quartz, Cu   \nHexagonal\n1.541838 1.540562\n20.8594 1 0 0 2\n26.6395 1 0 1 2\n");
    ASSERT_TRUE(r.ok) << r.message;
    // Trailing blanks of the title are trimmed, while the system name keeps its 12 columns.
    // Wavelengths are printed with six decimals in 9 columns.
    const std::vector<std::string> expected = {
        "",
        " " + std::string(78, '*'),
        r.listing[2],   // banner: our own text, checked for its frame only
        " " + std::string(78, '*'),
        "",
        " Quartz, Cu",
        "",
        " Symmetry constraint is: HEXAGONAL   ",
        "",
        " Wavelength #1 =  1.541838",
        " Wavelength #2 =  1.540562",
        "",
    };
    EXPECT_EQ(r.listing, expected);
    // 7 blanks, 2 stars, 26 characters of name and 39 of credits make 74, so the credits begin at
    // index 35.
    EXPECT_EQ(r.listing[2].size(), 74u);
    EXPECT_EQ(r.listing[2].substr(0, 9), "       **");
    EXPECT_EQ(r.listing[2].substr(35, 4), "**  ");

    const READ untitled = READ_TEXT("\nCUBIC\n3.1 1 0 0\n");
    ASSERT_TRUE(untitled.ok);
    // An empty title still takes its line, as a single blank, so the lines after it keep their
    // places.
    EXPECT_EQ(untitled.listing[5], " ");
    EXPECT_EQ(untitled.listing.size(), 9u);   // d-spacings: no wavelength lines
}

}  // namespace
