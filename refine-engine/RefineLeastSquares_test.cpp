/*
 * Checks the least squares from the bottom up: first the LU inversion and the normal equations on
 * small matrices with known answers, then the estimate followed by the refinement on whole cells.
 * Most cell tests make their observations from a known cell through SET_OF, exact or disturbed,
 * and run ESTIMATE before NONLIN, because the second needs the cosines and starting edges left by
 * the first. Converged results are judged by properties a weighted optimum must have, not by
 * stored numbers. The last test covers data that leave a parameter undetermined.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "refine-engine/Refine.h"
#include "refine-engine/RefineTestData.h"

namespace {

using refine_test::CELL;
using refine_test::D_OF;
using refine_test::HKL3;

// One data set in parallel vectors: entry i of each belongs to the same reflection. sqw holds
// roots of weights, as QCALC and NONLIN expect.
struct SET {
    std::vector<MILLER> hkl;
    std::vector<double> qo, sqw;
    int nref() const { return static_cast<int>(hkl.size()); }
};

// Q of every reflection of the cell, optionally disturbed by a fixed pattern of relative
// errors (so that the fit is not perfect).
SET SET_OF(const CELL& cell, const std::vector<HKL3>& refl, double noise = 0.0) {
    SET s;
    int i = 0;
    for (const HKL3& r : refl) {
        // The factor runs -2, 0, 2, -1, 1 and repeats every five reflections, so the errors
        // average out over a full period and every run sees the same data. A noise of 2e-4 changes
        // d by at most 4e-4 of itself.
        const double d = D_OF(cell, r) * (1.0 + noise * (((i * 7) % 5) - 2));
        s.hkl.push_back({r.h, r.k, r.l});
        s.qo.push_back(1.0 / (d * d));
        // Unit weights by default; tests that need a weighted optimum overwrite them.
        s.sqw.push_back(1.0);
        ++i;
    }
    return s;
}

TEST(RefineLeastSquares, CubicEstimateWorkedExample) {
    // The rows are 1, 2 and 3, so C'C = 1 + 4 + 9 = 14 and C'q = 0.0625 + 0.25 + 0.5625 = 0.875.
    // The quotient 0.0625 is the squared reciprocal edge, whose root is 0.25.
    const SET s{{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {0.0625, 0.125, 0.1875}, {1, 1, 1}};
    VEC6 rcell{};
    MAT6 ctcinv{};
    ASSERT_TRUE(ESTIMATE(XTL_SYSTEM::CUBIC, s.hkl, s.qo, 3, 1, rcell, ctcinv));
    EXPECT_DOUBLE_EQ(ctcinv[0][0], 1.0 / 14.0);
    EXPECT_DOUBLE_EQ(rcell[0], 0.25);
    // A value NONLIN cannot return, so the check below proves it was set.
    int iterations = 99;
    ASSERT_TRUE(NONLIN(XTL_SYSTEM::CUBIC, s.hkl, s.sqw, 3, 1, rcell, s.qo, ctcinv, iterations));
    EXPECT_EQ(iterations, -1);   // the linear systems do not iterate
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(rcell[static_cast<std::size_t>(i)], 0.25);
    // The estimate leaves cosines of 0, which NONLIN turns into 90 degrees even though it does not
    // iterate.
    for (int i = 3; i < 6; ++i) EXPECT_DOUBLE_EQ(rcell[static_cast<std::size_t>(i)], 90.0);
    EXPECT_DOUBLE_EQ(ctcinv[0][0], 1.0 / 14.0);
}

TEST(RefineLeastSquares, InversionPivotsAndSingularity) {
    // equal pivot figures: the later row is taken
    MAT6 a{};
    // Both rows have 2 as largest element, so both figures in column 0 are 1. Taking row 1 means
    // one exchange, hence a parity of -1.
    a[0] = {2, 1, 0, 0, 0, 0};
    a[1] = {2, 1.5, 0, 0, 0, 0};
    std::array<int, 6> indx{};
    double parity = 0.0;
    bool singular = false;
    MAT6 lu = a;
    LUDCMP(lu, indx, 2, parity, singular);
    EXPECT_FALSE(singular);
    EXPECT_EQ(indx[0], 1);
    EXPECT_EQ(parity, -1.0);

    MAT6 m{}, y{};
    m[0] = {4, 7, 2, 0, 0, 0};
    m[1] = {3, 6, 1, 0, 0, 0};
    m[2] = {2, 5, 3, 0, 0, 0};
    // MINVSE overwrites its input with the factors. The determinant of m is 9, which is why the
    // expected inverse is in ninths.
    MAT6 work = m;
    ASSERT_TRUE(MINVSE(work, y, 3));
    const double expected[3][3] = {{13.0 / 9, -11.0 / 9, -5.0 / 9}, {-7.0 / 9, 8.0 / 9, 2.0 / 9}, {3.0 / 9, -6.0 / 9, 3.0 / 9}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(y[i][j], expected[i][j], 1e-14);

    // The zero and NaN rows fail while the scales are formed; the dependent ones fail later, at a
    // pivot. The case with rounding can leave a tiny pivot that a comparison with exact zero would
    // miss.
    const struct { const char* what; MAT6 m; int n; } singular_cases[] = {
        {"zero row", {{{1, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}, 2},
        {"dependent rows", {{{1, 2, 3, 0, 0, 0}, {2, 4, 6, 0, 0, 0}, {1, 0, 1, 0, 0, 0}}}, 3},
        {"dependent up to rounding", {{{0.1, 0.2, 0, 0, 0, 0}, {0.3, 0.6000000000000001, 0, 0, 0, 0}}}, 2},
        {"not a number", {{{NAN, NAN, 0, 0, 0, 0}, {NAN, NAN, 0, 0, 0, 0}}}, 2},
    };
    for (const auto& c : singular_cases) {
        MAT6 w = c.m;
        EXPECT_FALSE(MINVSE(w, y, c.n)) << c.what;
    }
}

// Uses MAKEDP for a general fit: columns 1, t and t^2 with as many points as unknowns, so the
// parabola must be recovered exactly up to rounding. The tolerances shrink with the size of each
// coefficient.
TEST(RefineLeastSquares, ParabolaThroughThreePoints) {
    DESIGN rows(3);
    std::vector<double> sig(3);
    const double t[3] = {0.01, 0.05, -0.05};
    for (int i = 0; i < 3; ++i) {
        rows[static_cast<std::size_t>(i)] = {1.0, t[i], t[i] * t[i], 0, 0, 0};
        sig[static_cast<std::size_t>(i)] = 3.0e-8 - 2.0e-7 * t[i] + 4.0e-6 * t[i] * t[i];
    }
    VEC6 abc{};
    MAT6 inv{};
    ASSERT_TRUE(MAKEDP(rows, sig, 3, 3, abc, inv));
    EXPECT_NEAR(abc[0], 3.0e-8, 1e-20);
    EXPECT_NEAR(abc[1], -2.0e-7, 1e-18);
    EXPECT_NEAR(abc[2], 4.0e-6, 1e-16);
}

// With exact data the linear estimate already solves the weighted problem, so the first cycle
// finds no shift above the threshold and the count falls back to 0. This also shows that the
// estimate and the derivatives use the same parameters in each system.
TEST(RefineLeastSquares, ExactDataNeedNoIteration) {
    const struct { XTL_SYSTEM xtl; int npar; CELL cell; } cases[] = {
        {XTL_SYSTEM::TRICLINIC, 6, {8.16, 12.87, 14.17, 93.6, 116.3, 89.6}},
        {XTL_SYSTEM::MONOCLINIC3, 4, {6.1, 7.2, 8.3, 101.5, 90, 90}},
        {XTL_SYSTEM::MONOCLINIC2, 4, {8.56, 12.96, 7.21, 90, 116.1, 90}},
        {XTL_SYSTEM::RHOMBOHEDRAL, 2, {5.0, 5.0, 5.0, 80, 80, 80}},
    };
    for (const auto& c : cases) {
        const SET s = SET_OF(c.cell, refine_test::INDICES(c.cell, 3, 1.540562, 100, 30));
        VEC6 rcell{};
        MAT6 ctcinv{};
        ASSERT_TRUE(ESTIMATE(c.xtl, s.hkl, s.qo, s.nref(), c.npar, rcell, ctcinv));
        // Differs from -1 as well, so a result left unset cannot pass for a system that does not
        // iterate.
        int iterations = -5;
        ASSERT_TRUE(NONLIN(c.xtl, s.hkl, s.sqw, s.nref(), c.npar, rcell, s.qo, ctcinv, iterations));
        EXPECT_EQ(iterations, 0) << static_cast<int>(c.xtl);
    }
}

TEST(RefineLeastSquares, RefinementOfImperfectData) {
    const CELL cell{8.16, 12.87, 14.17, 93.6, 116.3, 89.6};
    const auto refl = refine_test::INDICES(cell, 3, 1.540562, 100, 40);
    SET s = SET_OF(cell, refl, 2e-4);
    // unequal weights: the unweighted linear estimate is then not yet the weighted optimum
    for (std::size_t i = 0; i < s.sqw.size(); ++i) s.sqw[i] = 1.0 + static_cast<double>(i % 3);
    VEC6 rcell{};
    MAT6 ctcinv{};
    int iterations = -5;
    ASSERT_TRUE(ESTIMATE(XTL_SYSTEM::TRICLINIC, s.hkl, s.qo, s.nref(), 6, rcell, ctcinv));
    // NONLIN changes rcell in place, so the start is kept to give the second run with scaled
    // weights the same cosines.
    const VEC6 start = rcell;
    ASSERT_TRUE(NONLIN(XTL_SYSTEM::TRICLINIC, s.hkl, s.sqw, s.nref(), 6, rcell, s.qo, ctcinv, iterations));
    EXPECT_GE(iterations, 1);
    EXPECT_LE(iterations, 100);

    // the converged cell is a stationary point of the weighted residual: D'W dQ = 0
    std::vector<double> dc, deltq, qc;
    double sigsq = 0.0;
    // NONLIN keeps its residuals to itself, so they are computed afresh at the converged cell,
    // together with the derivatives there.
    QCALC(s.hkl, s.sqw, s.nref(), 6, dc, rcell, s.qo, deltq, sigsq, qc);
    DESIGN d;
    DCALC(XTL_SYSTEM::TRICLINIC, s.hkl, s.nref(), rcell, d);
    for (int j = 0; j < 6; ++j) {
        double g = 0.0, scale = 0.0;
        for (std::size_t i = 0; i < s.hkl.size(); ++i) {
            const double w = s.sqw[i] * s.sqw[i];
            g += w * d[i][j] * deltq[i];
            // The same sum with Q in place of its residual and without cancellation, which makes
            // the bound relative and independent of the units of each parameter.
            scale += std::fabs(w * d[i][j] * qc[i]);
        }
        EXPECT_LT(std::fabs(g), 1e-10 * scale) << j;
    }

    // every weight times f: the same cell, the inverse normal matrix divided by f^2
    SET scaled = s;
    // Roots times 3 make the weights 9 times larger. The factor cancels in the shifts but not in
    // the inverse, which becomes 9 times smaller.
    for (double& w : scaled.sqw) w *= 3.0;
    VEC6 rcell2 = start;
    MAT6 ctcinv2{};
    ASSERT_TRUE(NONLIN(XTL_SYSTEM::TRICLINIC, scaled.hkl, scaled.sqw, scaled.nref(), 6, rcell2, scaled.qo,
                       ctcinv2, iterations));
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(rcell2[j], rcell[j], 1e-9 * std::fabs(rcell[j]));
    // The tolerance is taken from the diagonal of the row, because an element off the diagonal may
    // be close to zero.
    for (std::size_t r = 0; r < 6; ++r)
        for (std::size_t c = 0; c < 6; ++c)
            EXPECT_NEAR(ctcinv2[r][c] * 9.0, ctcinv[r][c], 1e-6 * std::fabs(ctcinv[r][r]));
}

TEST(RefineLeastSquares, RhombohedralKeepsEdgesAndAnglesTied) {
    const CELL cell{5.0, 5.0, 5.0, 80, 80, 80};
    SET s = SET_OF(cell, refine_test::INDICES(cell, 3, 1.540562, 100, 20), 3e-4);
    for (std::size_t i = 0; i < s.sqw.size(); ++i) s.sqw[i] = 1.0 + static_cast<double>(i % 3);
    VEC6 rcell{};
    MAT6 ctcinv{};
    int iterations = 0;
    ASSERT_TRUE(ESTIMATE(XTL_SYSTEM::RHOMBOHEDRAL, s.hkl, s.qo, s.nref(), 2, rcell, ctcinv));
    ASSERT_TRUE(NONLIN(XTL_SYSTEM::RHOMBOHEDRAL, s.hkl, s.sqw, s.nref(), 2, rcell, s.qo, ctcinv, iterations));
    EXPECT_GE(iterations, 1);
    // Exact equality is intended: the three edges start equal and receive the same shift, and so
    // do the angles, so not even rounding may separate them.
    EXPECT_EQ(rcell[0], rcell[1]);
    EXPECT_EQ(rcell[1], rcell[2]);
    EXPECT_EQ(rcell[3], rcell[4]);
    EXPECT_EQ(rcell[4], rcell[5]);
}

TEST(RefineLeastSquares, UndeterminedParametersFail) {
    // orthorhombic with every l = 0: nothing determines c*
    const SET flat{{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {0.04, 0.03, 0.07, 0.19}, {1, 1, 1, 1}};
    VEC6 rcell{};
    MAT6 ctcinv{};
    // The column of l^2 is all zeros, which gives the normal matrix a zero row.
    EXPECT_FALSE(ESTIMATE(XTL_SYSTEM::ORTHORHOMBIC, flat.hkl, flat.qo, 4, 3, rcell, ctcinv));
    // tetragonal whose two columns are proportional (h^2 + k^2 = l^2 throughout)
    const SET dep2{{{1, 0, 1}, {2, 0, 2}}, {0.05, 0.2}, {1, 1}};
    // The rows are {1, 1} and {4, 4}, so every element of the normal matrix is 17 and the second
    // pivot is 17 - 1 * 17 = 0.
    EXPECT_FALSE(ESTIMATE(XTL_SYSTEM::TETRAGONAL, dep2.hkl, dep2.qo, 2, 2, rcell, ctcinv));
}

}  // namespace
