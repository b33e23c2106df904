/*
 * Checks the crystal-system choice, the enough-to-refine decision and the direct cell solution
 * against tables of cells and peaks. ROWS builds peaks for the decision tests, where hkl and
 * exclusion settle the result, while D_FROM_CELL turns a known cell into d-spacings that
 * REFINE_EXACT_SOL must turn back into the same cell. The solver tests separate three outcomes: a
 * solved cell with true, an untouched cell with true when there is nothing to solve, and an
 * untouched cell with false when the data give no cell. The tests share no state, so they may run
 * in any order.
 */
#include "cell-solution/XraySymRefine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Comparisons with NaN are false, so |x - NaN| < 1e-6 never holds and a NaN edge or angle counts
// as different from whatever it is tested against.
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(CrystalSystem, ChosenFromCellByEqualities) {
    // With a different from b, alpha and beta decide: 90, 100 gives Monoclinic2 although gamma is
    // 77, and 80, 100 gives Triclinic although gamma is 90. The tolerance matters for edges only:
    // 5.0000005f is stored one float step (about 4.8e-7) above 5 and counts as equal, whereas
    // floats near 90 lie about 7.6e-6 apart, so an angle equals 90 only when it is exactly 90. The
    // all-zero cell has three equal edges and an alpha that is not 90, hence Rhombohedral.
    const struct { CELL6 cell; const char* name; } cases[] = {
        {{5.43f, 5.43f, 5.43f, 90.0f, 90.0f, 90.0f}, "Cubic"},
        {{5.0f, 5.0f, 5.0f, 90.0f, 60.0f, 60.0f}, "Cubic"},            // only alpha is tested
        {{5.0f, 5.0f, 5.0f, 60.0f, 60.0f, 60.0f}, "Rhombohedral"},
        {{4.9f, 4.9f, 5.4f, 90.0f, 90.0f, 120.0f}, "Hexagonal"},
        {{4.9f, 4.9f, 5.4f, 70.0f, 80.0f, 90.0f}, "Tetragonal"},       // alpha, beta not tested
        {{5.0f, 5.0000005f, 6.0f, 90.0f, 90.0f, 90.0f}, "Tetragonal"}, // within 1e-6: equal
        {{5.0f, 5.0001f, 6.0f, 90.0f, 90.0f, 90.0f}, "Orthorhombic"},
        {{5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 100.0f}, "Monoclinic1"},
        {{5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 77.0f}, "Monoclinic2"},
        {{5.0f, 6.0f, 7.0f, 80.0f, 90.0f, 77.0f}, "Monoclinic3"},
        {{5.0f, 6.0f, 7.0f, 80.0f, 100.0f, 90.0f}, "Triclinic"},
        {{5.0f, 6.0f, 5.0f, 90.0f, 90.0f, 90.0f}, "Orthorhombic"},     // b is never compared with c
        {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "Rhombohedral"},
        {{NaN, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, "Orthorhombic"},      // NaN a differs from b
        {{5.0f, 5.0f, 5.0f, NaN, 90.0f, 90.0f}, "Rhombohedral"},       // a NaN angle is not 90
        {{5.0f, 6.0f, 7.0f, 90.0f, NaN, 90.0f}, "Monoclinic2"},
        {{5.0f, 6.0f, 7.0f, 90.00001f, 90.0f, 90.0f}, "Monoclinic3"},  // 1e-5 off is not 90
    };
    for (const auto& c : cases) {
        // The old text is longer than some results and ends in blanks, so an implementation that
        // overwrote only the front or padded the name would fail the comparison.
        std::string name = "previous name   ";
        AUTO_CHOOSE_SYM(name, c.cell);
        // The message shows a, b and gamma, because several rows expect the same name and the name
        // alone would not tell which one failed.
        EXPECT_EQ(name, c.name) << c.cell[0] << " " << c.cell[1] << " " << c.cell[5];
    }
}

TEST(CrystalSystem, NamesForARangeOfPatterns) {
    std::vector<std::string> names = {"x", "y", "z"};
    const std::vector<CELL6> cells = {{4, 4, 4, 90, 90, 90}, {4, 4, 6, 90, 90, 120}, {3, 4, 5, 90, 90, 90}};
    GET_SYMMETRY_NAMES(names, cells, 3, 2);   // last below first: nothing
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
    // Patterns count from 1, so a first of 2 must leave "x" alone; an index taken from 0 by
    // mistake would change "y" to the wrong cell's name or skip it.
    GET_SYMMETRY_NAMES(names, cells, 2, 9);   // runs to the end of the store, no further
    EXPECT_EQ(names, (std::vector<std::string>{"x", "Hexagonal", "Orthorhombic"}));
    // This name carries six blanks to fill the stored width of 15, the form in which a name field
    // holds it.
    EXPECT_EQ(SYM_FREE_PARAMS("Triclinic      "), 6);
    EXPECT_EQ(SYM_FREE_PARAMS("Hexagonal"), 2);
    // The lower-case first letter makes this an unknown name, and 0 is what tells callers so.
    EXPECT_EQ(SYM_FREE_PARAMS("cubic"), 0);
}

// Every row gets the d-spacing 1.0 and is not excluded, which suffices because the decision rests
// on the hkl. The rows are therefore unsuitable for checking a solved cell.
std::vector<REFLECTION_ROW> ROWS(std::initializer_list<std::array<int, 3>> hkls) {
    std::vector<REFLECTION_ROW> rows;
    for (const auto& h : hkls) rows.push_back({h[0], h[1], h[2], 1.0f, false});
    return rows;
}

TEST(EnoughToRefine, DecidesByDeterminedParameters) {
    // Counting peaks is not enough, as the tetragonal rows show: 1/d^2 is (h^2 + k^2) A + l^2 C,
    // so 1 0 0 with 1 1 0 says nothing about C, and 1 0 0 with 0 1 0 gives the same equation
    // twice. Likewise 1 1 0 fixes the free angle of Monoclinic1 through its product hk = 1, but
    // leaves Monoclinic2 undetermined, since hl is 0 in all four rows. The rhombohedral pair 1 0 0
    // and 1 1 0 works because the sums hk + kl + hl are 0 and 1.
    const struct { const char* name; std::vector<REFLECTION_ROW> rows; int want; } cases[] = {
        {"Cubic", {}, 0},
        {"Cubic", ROWS({{0, 0, 0}}), 0},
        {"Cubic", ROWS({{1, 1, 0}}), 1},
        {"Cubic", ROWS({{1, 1, 0}, {2, 0, 0}}), 2},
        {"CUBIC", ROWS({{1, 1, 0}}), 0},
        {"", ROWS({{1, 1, 0}}), 0},
        {"   Tetragonal", ROWS({{1, 0, 0}, {0, 0, 1}}), 1},
        {"tetragonal", ROWS({{1, 0, 0}, {0, 0, 1}}), 0},
        {"Tetragonal", ROWS({{1, 0, 0}, {1, 1, 0}}), 0},
        {"Tetragonal", ROWS({{1, 0, 0}, {0, 1, 0}}), 0},
        {"Tetragonal", ROWS({{1, 0, 0}}), 0},
        {"Hexagonal", ROWS({{1, 0, 0}, {1, 0, 1}}), 1},
        {"Hexagonal", ROWS({{1, 0, 0}, {1, 1, 0}}), 0},
        {"Rhombohedral", ROWS({{1, 0, 0}, {1, 1, 0}}), 1},
        {"Rhombohedral", ROWS({{1, 0, 0}, {0, 1, 0}}), 0},
        {"Orthorhombic", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 1},
        {"Orthorhombic", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}), 2},
        {"Orthorhombic", ROWS({{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}), 0},
        {"Orthorhombic", ROWS({{1, 0, 0}, {0, 1, 0}}), 0},
        {"Monoclinic1", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}), 1},
        {"Monoclinic2", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}), 0},
        {"Monoclinic3", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}), 0},
        {"Monoclinic", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}), 0},
        {"Monoclinic2", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, -1}, {2, 0, 1}}), 2},
        {"Triclinic", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}}), 0},
        {"Triclinic", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}}), 1},
        {"Triclinic", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}), 2},
        // Large indices, as a real triclinic pattern indexes them: the normal matrix has
        // elements in the hundreds of thousands and must still count as invertible.
        {"Triclinic", ROWS({{3, -2, 5}, {-4, 1, 6}, {5, 3, -2}, {2, -5, 4}, {6, 2, 3}, {-1, 4, 7},
                            {4, -3, -5}, {7, 1, -2}, {-3, 6, 2}, {5, -4, 6}}), 2},
        {"Triclinic", ROWS({{3, -2, 5}, {-4, 1, 6}, {5, 3, -2}, {2, -5, 4}, {6, 2, 3}, {-1, 4, 7}}), 1},
        {"Bogus", ROWS({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 0},
    };
    // The row count is printed with the name because many cases share a name.
    for (const auto& c : cases) EXPECT_EQ(ENOUGH_TO_REFINE(c.name, c.rows), c.want) << c.name << " n=" << c.rows.size();
}

TEST(EnoughToRefine, CountsOnlyIndexedPeaks) {
    EXPECT_TRUE(IS_INDEXED_PEAK(false, 0, 0, 1));
    EXPECT_FALSE(IS_INDEXED_PEAK(false, 0, 0, 0));
    EXPECT_FALSE(IS_INDEXED_PEAK(true, 1, 1, 1));
    // A peak without hkl or excluded from the pattern never counts: one cubic reflection
    // beside a 0 0 0 row is a direct solution, not a least-squares refinement.
    auto rows = ROWS({{0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(ENOUGH_TO_REFINE("Cubic", rows), 1);
    rows = ROWS({{1, 0, 0}, {0, 0, 1}, {1, 1, 1}});
    // Two indexed peaks remain for the two tetragonal parameters, so the answer is 1; with all
    // three counted it would be 2.
    rows[2].EXCLUDED = true;
    EXPECT_EQ(ENOUGH_TO_REFINE("Tetragonal", rows), 1);
    // Now only 1 1 1 is indexed, one equation for two parameters.
    rows[0].EXCLUDED = true;
    EXPECT_EQ(ENOUGH_TO_REFINE("Tetragonal", rows), 0);
}

// d-spacing of h k l in a cell, from its reciprocal metric in 64 bits (an independent
// formulation: the direct metric inverted by cofactors), rounded to 32 bits.
float D_FROM_CELL(const CELL6& c, int h, int k, int l) {
    const double deg = 3.14159265358979323846 / 180.0;
    const double a = c[0], b = c[1], cc = c[2];
    const double ca = std::cos(double(c[3]) * deg), cb = std::cos(double(c[4]) * deg), cg = std::cos(double(c[5]) * deg);
    // The entries are the dot products of the cell edges, for example a.b = a b cos(gamma), which
    // makes the matrix symmetric.
    const double g[3][3] = {{a * a, a * b * cg, a * cc * cb}, {a * b * cg, b * b, b * cc * ca},
                            {a * cc * cb, b * cc * ca, cc * cc}};
    // The determinant of the direct metric is the square of the cell volume; it is positive for
    // the cells used here, so the division below is defined.
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    double gi[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The row and column indices run cyclically past the element left out, which gives
            // each cofactor its sign without a separate (-1)^(i+j). For i = 0, j = 1 they are 2, 0
            // and 1, 2, giving g21 g02 - g22 g01.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            gi[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
        }
    const double v[3] = {double(h), double(k), double(l)};
    // q becomes 1/d^2, the quadratic form of hkl in the reciprocal metric. It would be 0 for 0 0 0
    // and the spacing infinite, so callers pass real reflections only.
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += v[i] * gi[i][j] * v[j];
    // For the cubic cell of 5.4309 and 3 1 1, q is 11 / 5.4309^2 and d is 5.4309 / sqrt(11), about
    // 1.63748. Rounding to float matches the type of D_SPACE, so the solver works from the
    // precision it gets in use.
    return static_cast<float>(1.0 / std::sqrt(q));
}

TEST(DirectSolution, RecoversGeneratedCellsOfEverySystem) {
    // Each entry lists exactly as many reflections as its system has free parameters, chosen so
    // that they are independent. A reflection more would turn the expected 1 into 2, and a
    // dependent one would turn it into 0.
    const struct { const char* name; CELL6 cell; std::vector<std::array<int, 3>> hkl; } cases[] = {
        {"Cubic", {5.4309f, 5.4309f, 5.4309f, 90, 90, 90}, {{3, 1, 1}}},
        {"Rhombohedral", {5.0f, 5.0f, 5.0f, 70, 70, 70}, {{1, 0, 0}, {1, 1, 0}}},
        {"Rhombohedral", {6.37f, 6.37f, 6.37f, 46.1f, 46.1f, 46.1f}, {{2, 1, 1}, {3, 2, -1}}},
        {"Tetragonal", {4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, {{2, 1, 1}, {0, 0, 2}}},
        {"Hexagonal", {4.9134f, 4.9134f, 5.4052f, 90, 90, 120}, {{1, 0, 1}, {2, 1, 2}}},
        {"Orthorhombic", {4.7554f, 10.1971f, 5.9806f, 90, 90, 90}, {{1, 3, 1}, {2, 1, 1}, {1, 4, 3}}},
        {"Monoclinic1", {5.1f, 7.3f, 9.2f, 90, 90, 104.5f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}},
        {"Monoclinic1", {6.0f, 6.0f, 4.0f, 90, 90, 75.0f}, {{1, 1, 1}, {2, -1, 0}, {0, 2, 1}, {1, -2, 2}}},
        {"Monoclinic2", {8.56f, 12.96f, 7.21f, 90, 116.1f, 90}, {{1, 1, 0}, {0, 2, 1}, {2, 0, -1}, {1, 3, 2}}},
        {"Monoclinic3", {7.21f, 8.56f, 12.96f, 63.9f, 90, 90}, {{1, 1, 0}, {0, 2, 1}, {3, 1, -2}, {2, -3, 4}}},
        {"Triclinic", {5.1f, 7.3f, 9.2f, 81.2f, 97.25f, 104.6f},
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}}},
        {"Triclinic", {8.14f, 12.79f, 7.16f, 94.3f, 116.6f, 87.7f},
         {{1, -1, 1}, {2, 1, -1}, {0, 3, 2}, {-2, 2, 3}, {3, -1, 1}, {1, 4, -2}}},
    };
    for (const auto& c : cases) {
        std::vector<REFLECTION_ROW> rows;
        for (const auto& h : c.hkl) rows.push_back({h[0], h[1], h[2], D_FROM_CELL(c.cell, h[0], h[1], h[2]), false});
        // A failure here points to the choice of hkl or the decision function, and ends the test
        // before the solver is blamed.
        ASSERT_EQ(ENOUGH_TO_REFINE(c.name, rows), 1) << c.name;
        // No cell value can be -1, so an element the solver forgets to write, such as a fixed
        // angle of 90, shows up as an error.
        CELL6 got = {-1, -1, -1, -1, -1, -1};
        ASSERT_TRUE(REFINE_EXACT_SOL(c.name, got, rows)) << c.name;
        // Edges are compared relative to their size, about 1.6e-5 for an edge of 5.4309, and
        // angles by an absolute 3e-4 degrees.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.cell[i], 3e-6f * c.cell[i]) << c.name << " edge " << i;
        for (int i = 3; i < 6; ++i) EXPECT_NEAR(got[i], c.cell[i], 3e-4f) << c.name << " angle " << i;
    }
}

TEST(DirectSolution, WorkedValues) {
    // The expected values follow by hand: cubic 1 1 1 with d = 2 gives a = 2 sqrt(3) = 3.4641,
    // tetragonal 1 1 0 gives 2 sqrt(2) = 2.8284, and hexagonal 1 0 0 gives 2 * 2 / sqrt(3) =
    // 2.3094. The second cubic row would give 45 and must not matter, since only the first p
    // indexed peaks are used. Rows name four values, so EXCLUDED keeps its default of false.
    const struct { const char* name; std::vector<REFLECTION_ROW> rows; CELL6 want; float tol; } cases[] = {
        {"Cubic", {{1, 0, 0, 4.0f}}, {4, 4, 4, 90, 90, 90}, 0.0f},
        {"Cubic", {{1, 1, 1, 2.0f}, {5, 0, 0, 9.0f}}, {3.4641016f, 3.4641016f, 3.4641016f, 90, 90, 90}, 1e-6f},
        {"Tetragonal", {{1, 1, 0, 2.0f}, {0, 0, 1, 3.0f}}, {2.8284271f, 2.8284271f, 3, 90, 90, 90}, 1e-6f},
        {"Hexagonal", {{1, 0, 0, 2.0f}, {0, 0, 1, 5.0f}}, {2.3094011f, 2.3094011f, 5, 90, 90, 120}, 1e-6f},
        {"Orthorhombic", {{1, 0, 0, 3.0f}, {0, 1, 0, 4.0f}, {0, 0, 1, 5.0f}}, {3, 4, 5, 90, 90, 90}, 1e-6f},
        {"Rhombohedral      ", {{1, 0, 0, 4.543317f}, {1, 1, 0, 3.721667f}}, {5, 5, 5, 70, 70, 70}, 2e-4f},
        {"Rhombohedral", {{1, 0, 0, 4.543317f}, {1, 1, 1, 3.746154f}}, {5, 5, 5, 70, 70, 70}, 2e-4f},
        {"Monoclinic2", {{1, 0, 0, 5.059225f}, {0, 1, 0, 7.3f}, {0, 0, 1, 9.126446f}, {1, 0, 1, 4.205495f}},
         {5.1f, 7.3f, 9.2f, 90, 97.25f, 90}, 2e-4f},
        {"Monoclinic3", {{1, 0, 0, 5.1f}, {0, 1, 0, 6.801346f}, {0, 0, 1, 8.571559f}, {0, 1, 1, 4.579152f}},
         {5.1f, 7.3f, 9.2f, 111.3f, 90, 90}, 2e-4f},
        {"Monoclinic1", {{1, 0, 0, 5.795555f}, {0, 1, 0, 5.795555f}, {0, 0, 1, 4.0f}, {1, -1, 0, 3.652569f}},
         {6, 6, 4, 90, 90, 75}, 2e-4f},
        // Orthogonal data under a monoclinic name; the fifth and sixth rows are never read.
        {"Monoclinic1", {{1, 0, 0, 5.0f}, {0, 1, 0, 6.0f}, {0, 0, 1, 7.0f}, {1, 1, 0, 3.841106f},
                         {2, 0, 0, 0.1f}, {0, 2, 0, 99.0f}},
         {5, 6, 7, 90, 90, 90}, 2e-3f},
        {"Triclinic", {{1, 0, 0, 4.914550f}, {0, 1, 0, 7.007772f}, {0, 0, 1, 9.053446f}, {1, 1, 0, 3.638067f},
                       {1, 0, 1, 4.162239f}, {0, 1, 1, 5.914766f}},
         {5.1f, 7.3f, 9.2f, 81.2f, 97.25f, 104.6f}, 5e-4f},
    };
    for (const auto& c : cases) {
        CELL6 got{};
        ASSERT_TRUE(REFINE_EXACT_SOL(c.name, got, c.rows)) << c.name;
        // The tolerance grows with the expected value: 1e-6 allows 9e-5 for an angle of 90. A
        // tolerance of 0 demands the exact float.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.want[i], c.tol * std::max(1.0f, c.want[i])) << c.name << " " << i;
    }
}

TEST(DirectSolution, NothingToSolveLeavesTheCell) {
    // All six values differ from each other and from the fixed 90 and 120, so writing even one
    // fixed angle would be noticed.
    const CELL6 old = {1, 2, 3, 80, 85, 95};
    const struct { const char* name; std::vector<REFLECTION_ROW> rows; } cases[] = {
        {"Orthorhombic", {{1, 0, 0, 3.0f}, {0, 1, 0, 4.0f}}},
        {"Tetragonal", {{1, 0, 0, 3.0f}}},
        {"Monoclinic1", {{1, 0, 0, 3.0f}, {0, 1, 0, 4.0f}, {0, 0, 1, 5.0f}}},
        {"Triclinic", {{1, 0, 0, 3.0f}, {0, 1, 0, 4.0f}, {0, 0, 1, 5.0f}, {1, 1, 0, 2.0f}, {1, 0, 1, 2.0f}}},
        {"cubic", {{1, 0, 0, 3.0f}}},
        {"Cubic", {}},
        {"Cubic", {{0, 0, 0, 3.0f}, {1, 0, 0, 3.0f, true}}},   // neither row is indexed
    };
    for (const auto& c : cases) {
        CELL6 cell = old;
        // True means that there was nothing to do, not that a cell was found; a caller that needs
        // a new cell must ask ENOUGH_TO_REFINE first.
        EXPECT_TRUE(REFINE_EXACT_SOL(c.name, cell, c.rows)) << c.name;
        EXPECT_EQ(cell, old) << c.name;
    }
}

TEST(DirectSolution, SkipsPeaksThatAreNotIndexed) {
    // The 0 0 0 and excluded rows come first; the solution must take the indexed ones.
    const std::vector<REFLECTION_ROW> rows = {
        {0, 0, 0, 1.5f}, {1, 0, 0, 9.0f, true}, {1, 1, 0, 2.0f}, {0, 0, 1, 3.0f}};
    CELL6 cell{};
    ASSERT_EQ(ENOUGH_TO_REFINE("Tetragonal", rows), 1);
    // Taking the excluded 1 0 0 row would give a = 9; the indexed 1 1 0 with d = 2 gives 2.8284,
    // and 0 0 1 gives c = 3.
    ASSERT_TRUE(REFINE_EXACT_SOL("Tetragonal", cell, rows));
    EXPECT_NEAR(cell[0], 2.8284271f, 1e-6f);
    EXPECT_NEAR(cell[2], 3.0f, 1e-6f);
}

TEST(DirectSolution, InconsistentDataKeepTheOldCell) {
    const CELL6 old = {5.5f, 6.5f, 7.5f, 90, 90, 95};
    // In the first case 1 1 0 demands 1 = 1/25 + 1/49 + 2F, so F is about 0.47. Its square, 0.221,
    // far exceeds the product of the two other coefficients, 0.0008, which no real pair of edges
    // and angle can produce.
    const struct { const char* name; std::vector<REFLECTION_ROW> rows; } cases[] = {
        // Negative determinant: a, b and gamma would be NaN.
        {"Monoclinic1", {{1, 0, 0, 5.0f}, {0, 1, 0, 7.0f}, {0, 0, 1, 9.0f}, {1, 1, 0, 1.0f}}},
        // 1/d^2 of 2 0 0 below that of 1 0 0: a negative coefficient for c.
        {"Tetragonal", {{1, 0, 0, 3.0f}, {1, 0, 1, 4.0f}}},
        // A d-spacing of zero: infinite coefficients.
        {"Orthorhombic", {{1, 0, 0, 0.0f}, {0, 1, 0, 4.0f}, {0, 0, 1, 5.0f}}},
        {"Cubic", {{1, 0, 0, -4.0f}}},                                       // negative edge
        {"Cubic", {{1, 0, 0, std::numeric_limits<float>::infinity()}}},
        // Singular matrix reached without the enough-to-refine test.
        {"Tetragonal", {{1, 0, 0, 3.0f}, {0, 1, 0, 3.0f}}},
        // Cosine beyond 1 for the rhombohedral angle.
        {"Rhombohedral", {{1, 0, 0, 4.0f}, {1, 1, 0, 0.5f}}},
        {"Triclinic", {{1, 0, 0, 4.0f}, {0, 1, 0, 4.0f}, {0, 0, 1, 4.0f}, {1, 1, 0, 1.0f}, {1, 0, 1, 4.0f},
                       {0, 1, 1, 4.0f}}},
    };
    for (const auto& c : cases) {
        CELL6 cell = old;
        EXPECT_FALSE(REFINE_EXACT_SOL(c.name, cell, c.rows)) << c.name;
        // Exact equality proves that results are checked before any is stored; a solver that wrote
        // good edges and then rejected an angle would fail here.
        EXPECT_EQ(cell, old) << c.name;
    }
}

}   // namespace
