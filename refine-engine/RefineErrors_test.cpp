/*
 * Checks the propagated cell and volume errors against independent calculations, then through
 * whole refinement runs. The direct tests hand a made-up covariance to ERRPROP, by way of RECAST
 * where parameters are tied, and pass the resulting matrix on to VOLERR. Expected values come from
 * central differences or closed formulas. The whole-run tests write a d-spacing file as text,
 * refine it and compare the reported errors with one another or with 0, so they need no reference
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "refine-engine/Refine.h"
#include "refine-engine/RefineTestData.h"

namespace {

// Direct cell (angles in radians) from reciprocal edges and angles (radians), by the
// closed formulas of the reciprocal lattice.
VEC6 DIRECT_FROM_RECIPROCAL(const VEC6& p) {
    const double ca = std::cos(p[3]), cb = std::cos(p[4]), cg = std::cos(p[5]);
    const double sa = std::sin(p[3]), sb = std::sin(p[4]), sg = std::sin(p[5]);
    // The reciprocal volume; with three right angles the first edge below reduces to 1 / p[0].
    const double vs = p[0] * p[1] * p[2] * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
    return {p[1] * p[2] * sa / vs,
            p[0] * p[2] * sb / vs,
            p[0] * p[1] * sg / vs,
            std::acos((cb * cg - ca) / (sb * sg)),
            std::acos((ca * cg - cb) / (sa * sg)),
            std::acos((ca * cb - cg) / (sa * sb))};
}

MAT6 SPD_MATRIX() {   // a fixed symmetric positive definite covariance of the six terms
    MAT6 m{};
    // The added term couples all six parameters, so a covariance dropped or transposed with its
    // Jacobian would show. Entry [0][0] is 4.1e-8 and entry [0][1] is 1e-9.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) m[i][j] = (i == j ? 4.0e-8 : 0.0) + 1.0e-9 * (1 + i) * (1 + j) / (1 + i + j);
    return m;
}

TEST(RefineErrors, TriclinicPropagationMatchesNumericalJacobian) {
    const VEC6 rdeg{0.1391, 0.0813, 0.0788, 86.9, 63.2, 92.1};   // reciprocal cell, degrees
    VEC6 p = rdeg;
    // Two forms of one cell are needed: p in radians for the closed formulas, rdeg in degrees for
    // ERRPROP.
    for (int i = 3; i < 6; ++i) p[static_cast<std::size_t>(i)] *= REFINE_RAD;
    const VEC6 direct = DIRECT_FROM_RECIPROCAL(p);
    VEC6 cell = direct;
    for (int i = 3; i < 6; ++i) cell[static_cast<std::size_t>(i)] /= REFINE_RAD;

    const MAT6 ss = SPD_MATRIX();
    const double sigsq = 2.5;
    VEC6 error{};
    MAT6 s{};
    ERRPROP(XTL_SYSTEM::TRICLINIC, ss, sigsq, cell, rdeg, error, s);

    MAT6 j{};
    for (int k = 0; k < 6; ++k) {
        // Edges are stepped by a millionth of their value, 1.391e-7 for the first, and angles by
        // 1e-6 radian. The Jacobian is therefore per radian, as the angle rows of s are.
        const double h = 1e-6 * (k < 3 ? p[static_cast<std::size_t>(k)] : 1.0);
        VEC6 up = p, down = p;
        up[static_cast<std::size_t>(k)] += h;
        down[static_cast<std::size_t>(k)] -= h;
        const VEC6 fu = DIRECT_FROM_RECIPROCAL(up), fd = DIRECT_FROM_RECIPROCAL(down);
        for (int i = 0; i < 6; ++i) j[i][k] = (fu[static_cast<std::size_t>(i)] - fd[static_cast<std::size_t>(i)]) / (2 * h);
    }
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            double expected = 0.0;
            // The same product that CELLERR forms, written as one double sum without its
            // intermediate matrix.
            for (int k = 0; k < 6; ++k)
                for (int l = 0; l < 6; ++l) expected += j[r][k] * ss[k][l] * j[c][l];
            expected *= sigsq;
            // Entries mix squared lengths, lengths times radians and squared radians, so the
            // tolerance scales with the two variances involved. On the diagonal it is a relative
            // 1e-6.
            EXPECT_NEAR(s[r][c], expected, 1e-6 * std::sqrt(std::fabs(s[r][r] * s[c][c]))) << r << "," << c;
        }
    // The variances here lie well above MIN_VARIANCE, so no error is set to 0.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(error[static_cast<std::size_t>(i)], std::sqrt(s[i][i]), 1e-15);

    // the volume error: numerical gradient of a b c sqrt(...) over the covariance
    const double rad = 3.141592653589793 / 180.0;
    auto volume = [&](const VEC6& c) {
        const double x = std::cos(c[3] * rad), y = std::cos(c[4] * rad), z = std::cos(c[5] * rad);
        return c[0] * c[1] * c[2] * std::sqrt(1 + 2 * x * y * z - x * x - y * y - z * z);
    };
    double grad[6];
    for (int k = 0; k < 6; ++k) {
        const double h = k < 3 ? 1e-6 : 1e-6 / rad;   // angles: step in degrees, gradient per radian
        VEC6 up = cell, down = cell;
        up[static_cast<std::size_t>(k)] += h;
        down[static_cast<std::size_t>(k)] -= h;
        // The difference quotient is per degree for an angle; dividing by rad makes it per radian,
        // to match s.
        grad[k] = (volume(up) - volume(down)) / (2 * h) * (k < 3 ? 1.0 : 1.0 / rad);
    }
    double var = 0.0;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) var += grad[r] * s[r][c] * grad[c];
    EXPECT_NEAR(VOLERR(s, cell, volume(cell)), std::sqrt(var), 1e-6 * std::sqrt(var));
}

// Follows one small covariance through the systems with fixed angles, where the errors have closed
// forms. The cubic case uses only entry [0][0]; the tetragonal and hexagonal cases also use the
// second parameter, which belongs to c.
TEST(RefineErrors, LinearSystemsAndTiedParameters) {
    const double v11 = 3.0e-9, sigsq = 4.0;
    MAT6 ctcinv{};
    ctcinv[0][0] = v11;
    ctcinv[0][1] = ctcinv[1][0] = 1.0e-10;
    ctcinv[1][1] = 2.0e-9;
    const double as = 0.25;   // a* of a = 4 cubic cell

    MAT6 ss{}, s{};
    VEC6 error{};
    RECAST(XTL_SYSTEM::CUBIC, 1, ctcinv, ss);
    ERRPROP(XTL_SYSTEM::CUBIC, ss, sigsq, {4, 4, 4, 90, 90, 90}, {as, as, as, 90, 90, 90}, error, s);
    // sqrt(4 * 3e-9) is about 1.095e-4, and dividing by 2 * 0.25^3 = 0.03125 gives about 0.0035.
    const double sa = std::sqrt(sigsq * v11) / (2.0 * as * as * as);   // a = g11^-1/2
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(error[static_cast<std::size_t>(i)], sa, 1e-12 * sa);
    EXPECT_DOUBLE_EQ(s[0][1], s[0][0]);   // fully correlated
    for (int i = 3; i < 6; ++i) EXPECT_EQ(error[static_cast<std::size_t>(i)], 0.0);
    // cubic volume a^3: error 3 a^2 sigma(a)
    EXPECT_NEAR(VOLERR(s, {4, 4, 4, 90, 90, 90}, 64.0), 48.0 * sa, 1e-9 * 48.0 * sa);

    // Both systems get the same covariance and reciprocal edges, so their a errors differ only by
    // the factor 2 / sqrt(3), about 1.155, and their c errors agree. The rounded edge 4.6188 does
    // no harm, because the linear branch does not use the direct edges.
    VEC6 tet{}, hex{};
    RECAST(XTL_SYSTEM::TETRAGONAL, 2, ctcinv, ss);
    ERRPROP(XTL_SYSTEM::TETRAGONAL, ss, sigsq, {4, 4, 5, 90, 90, 90}, {as, as, 0.2, 90, 90, 90}, tet, s);
    RECAST(XTL_SYSTEM::HEXAGONAL, 2, ctcinv, ss);
    ERRPROP(XTL_SYSTEM::HEXAGONAL, ss, sigsq, {4.6188, 4.6188, 5, 90, 90, 120}, {as, as, 0.2, 90, 90, 60}, hex, s);
    EXPECT_DOUBLE_EQ(tet[0], tet[1]);
    EXPECT_DOUBLE_EQ(hex[0], hex[1]);
    EXPECT_NEAR(hex[0] / tet[0], 2.0 / std::sqrt(3.0), 1e-12);
    EXPECT_DOUBLE_EQ(hex[2], tet[2]);
    EXPECT_EQ(hex[5], 0.0);

    // perfect fit: no error at all
    RECAST(XTL_SYSTEM::TRICLINIC, 6, SPD_MATRIX(), ss);
    // With sigsq = 0 any finite derivatives give a zero matrix, so the two cells need not be exact
    // reciprocals and the volume of 700 may be a round figure.
    ERRPROP(XTL_SYSTEM::TRICLINIC, ss, 0.0, {8, 9, 10, 80, 85, 95}, {0.13, 0.12, 0.11, 99, 94, 84}, error, s);
    for (double e : error) EXPECT_EQ(e, 0.0);
    EXPECT_EQ(VOLERR(s, {8, 9, 10, 80, 85, 95}, 700.0), 0.0);
}

// Runs a d-spacing file through the whole engine.
REFINE_RESULT RUN(const std::string& text) {
    REFINE_RESULT r;
    std::vector<std::string> listing;
    EXPECT_TRUE(REFINE_TEXT(text, r, listing)) << r.MESSAGE;
    return r;
}

// d-spacings of a cell disturbed by a fixed pattern, each with an uncertainty.
std::string D_FILE_WITH_SIGMA(const std::string& system, const refine_test::CELL& cell, double sigma) {
    std::string s = "T\n" + system + "\n";
    int i = 0;
    for (const auto& r : refine_test::INDICES(cell, 3, 1.540562, 110, 30)) {
        // The factor (i * 7) % 5 - 2 runs through -2, 0, 2, -1, 1, so the first d is scaled by
        // 0.9998. Without this misfit the residuals would nearly vanish, and the errors with them.
        const double d = refine_test::D_OF(cell, r) * (1.0 + 1e-4 * (((i++ * 7) % 5) - 2));
        // The file has no wavelength line, so the fifth word is read as the uncertainty of d.
        s += refine_test::NUMBER_TEXT(d) + " " + std::to_string(r.h) + " " + std::to_string(r.k) + " " +
             std::to_string(r.l) + " " + refine_test::NUMBER_TEXT(sigma) + "\n";
    }
    return s;
}

TEST(RefineErrors, TiedAndFixedParametersInWholeRuns) {
    const REFINE_RESULT mono = RUN(D_FILE_WITH_SIGMA("Monoclinic2", {8.56, 12.96, 7.21, 90, 116.1, 90}, 0.001));
    EXPECT_GT(mono.CELL_ERR[4], 0.0f);
    EXPECT_EQ(mono.CELL_ERR[3], 0.0f);   // alpha and gamma fixed at 90
    EXPECT_EQ(mono.CELL_ERR[5], 0.0f);

    // One edge and one angle are refined, and their errors must appear unchanged in all three
    // places.
    const REFINE_RESULT rh = RUN(D_FILE_WITH_SIGMA("Rhombohedral", {5.0, 5.0, 5.0, 80, 80, 80}, 0.001));
    EXPECT_GT(rh.CELL_ERR[0], 0.0f);
    EXPECT_EQ(rh.CELL_ERR[0], rh.CELL_ERR[1]);
    EXPECT_EQ(rh.CELL_ERR[1], rh.CELL_ERR[2]);
    EXPECT_GT(rh.CELL_ERR[3], 0.0f);
    EXPECT_EQ(rh.CELL_ERR[3], rh.CELL_ERR[4]);
    EXPECT_EQ(rh.CELL_ERR[4], rh.CELL_ERR[5]);
}

// Compares runs that differ only in sigma. DATAIN sets SQW to -d^3 / (2 sigma), so going from
// 0.004 to 0.001 multiplies it by 4. The triclinic errors are expected to stay the same, the
// orthorhombic ones to grow fourfold.
TEST(RefineErrors, ScalingEveryWeight) {
    // uncertainties 4 times smaller: weights 4 times larger
    const refine_test::CELL tric{8.16, 12.87, 14.17, 93.6, 116.3, 89.6};
    const REFINE_RESULT t1 = RUN(D_FILE_WITH_SIGMA("Triclinic", tric, 0.004));
    const REFINE_RESULT t4 = RUN(D_FILE_WITH_SIGMA("Triclinic", tric, 0.001));
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t4.CELL_ERR[i], t1.CELL_ERR[i], 1e-5f * t1.CELL_ERR[i]) << i;

    const refine_test::CELL ortho{4.76, 10.22, 5.99, 90, 90, 90};
    const REFINE_RESULT o1 = RUN(D_FILE_WITH_SIGMA("Orthorhombic", ortho, 0.004));
    const REFINE_RESULT o4 = RUN(D_FILE_WITH_SIGMA("Orthorhombic", ortho, 0.001));
    // Only the edges are compared, since the orthorhombic angles are fixed.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(o4.CELL[i], o1.CELL[i]);   // the linear estimate ignores weights
        EXPECT_NEAR(o4.CELL_ERR[i], 4.0f * o1.CELL_ERR[i], 1e-5f * o4.CELL_ERR[i]) << i;
    }
}

}  // namespace
