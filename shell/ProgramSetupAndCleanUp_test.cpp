/*
 * Checks the colour table against fixed levels, an independent generator and literal values, then
 * the path building and the citation text. Both tests work on program-wide state: the first leaves
 * the table filled and the seed just restarted, the second puts PROGRAM_FOLDER back.
 */
#include "shell/ProgramSetupAndCleanUp.h"

#include <gtest/gtest.h>

#include <random>

#include "shell/Veldrimaxglobals.h"

namespace {

TEST(ColourTable, FixedEntriesAndTheGeneratorsDraws) {
    // Cleared first, so that colours left by an earlier fill cannot pass for this one's.
    RAND_BRUSH = {};
    FILL_RAND_BRUSH();
    const int fixed[6][3] = {{255, 0, 0}, {30, 144, 255}, {0, 255, 0},
                             {106, 90, 205}, {100, 149, 237}, {218, 165, 32}};
    for (int k = 0; k < 6; ++k) {
        const auto& c = RAND_BRUSH[static_cast<std::size_t>(k)];
        // Exact equality holds because both sides make the same float division.
        EXPECT_EQ(c.R, static_cast<float>(fixed[k][0]) / 255.0f) << k + 1;
        EXPECT_EQ(c.G, static_cast<float>(fixed[k][1]) / 255.0f) << k + 1;
        EXPECT_EQ(c.B, static_cast<float>(fixed[k][2]) / 255.0f) << k + 1;
        EXPECT_EQ(BRUSH_LEVEL(c.R), fixed[k][0]);
        EXPECT_EQ(BRUSH_LEVEL(c.G), fixed[k][1]);
        EXPECT_EQ(BRUSH_LEVEL(c.B), fixed[k][2]);
    }
    // The standard library's minimal standard generator (multiplier 48271, seed 1) is
    // the independent reference; its first output is the discarded draw.
    std::minstd_rand ref;
    auto next = [&] { return static_cast<float>(static_cast<double>(ref()) / 2147483648.0); };
    // This call also uses up the reference's first output, which keeps the two sequences in step
    // for the loop below.
    EXPECT_EQ(next(), 48271.0f / 2147483648.0f);
    for (std::size_t k = 6; k < 50; ++k) {
        const float r = next(), g = next(), b = next();
        EXPECT_EQ(RAND_BRUSH[k].R, r) << k + 1;
        EXPECT_EQ(RAND_BRUSH[k].G, g) << k + 1;
        EXPECT_EQ(RAND_BRUSH[k].B, b) << k + 1;
    }
    // Literal values catch an error that the generator and its reference might share; index counts
    // from 1, so 7 is element 6, the first drawn colour.
    const struct { int index; float r, g, b; } known[] = {
        {7, 0.0850324f, 0.6013526f, 0.8916113f},
        {8, 0.9679557f, 0.1896898f, 0.5149758f},
        {9, 0.3980084f, 0.2629062f, 0.7435125f},
        {50, 0.8284380f, 0.5325512f, 0.7804095f},
    };
    for (const auto& c : known) {
        const auto& e = RAND_BRUSH[static_cast<std::size_t>(c.index - 1)];
        EXPECT_NEAR(e.R, c.r, 1e-7f) << c.index;
        EXPECT_NEAR(e.G, c.g, 1e-7f) << c.index;
        EXPECT_NEAR(e.B, c.b, 1e-7f) << c.index;
    }
    // A second fill (a later start) gives the same table, whatever was drawn in between.
    const auto first = RAND_BRUSH;
    // One extra draw moves the seed on, so the second fill matches only if it restarts the
    // generator.
    PSEUDO_RANDOM();
    FILL_RAND_BRUSH();
    for (std::size_t k = 0; k < 50; ++k) EXPECT_EQ(RAND_BRUSH[k].B, first[k].B);
    EXPECT_EQ(PSEUDO_RANDOM(true), 48271.0f / 2147483648.0f);   // the restart makes a draw
}

TEST(ProgramFolder, PathsBesideTheProgramAndTheCitationText) {
    const std::string saved = PROGRAM_FOLDER;
    PROGRAM_FOLDER = "base/";
#ifdef _WIN32
    EXPECT_EQ(PROGRAM_PATH("RecentFiles\\RCNTFILE.rfl"), "base/RecentFiles\\RCNTFILE.rfl");
#else
    EXPECT_EQ(PROGRAM_PATH("RecentFiles\\RCNTFILE.rfl"), "base/RecentFiles/RCNTFILE.rfl");
#endif
    EXPECT_EQ(PROGRAM_PATH("VX.ini"), "base/VX.ini");
    PROGRAM_FOLDER = saved;

    // Stops the test here on a wrong count, since the next line indexes the first entry.
    ASSERT_EQ(CITATION_LINES().size(), 5u);
    // Searching backwards from position 0 can match only at the very start of the line.
    EXPECT_EQ(CITATION_LINES()[0].rfind("Veldrimax", 0), 0u);
    for (const auto& line : CITATION_LINES()) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
}

}  // namespace
