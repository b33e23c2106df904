/*
 * Checks the metric helpers against known numbers: keyword to parameter count, expansion of the
 * free parameters, and 3 x 3 inversion. The cell tests chain the steps, expanding a parameter set
 * with CLGEOM, inverting it with INV3D and taking edges and angles from the resulting direct
 * metric. The inversion test builds its metrics with MKMETRIC or by hand and covers both sides of
 * the determinant limit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "refine-engine/Refine.h"

namespace {

TEST(RefineMetric, ParameterCountsAndExpansions) {
    // The 9s fill elements beyond the free parameters, so an expansion that let one through would
    // differ from g. The blank after the first keyword checks that padding is ignored.
    const struct { const char* keyword; int npar; VEC6 p; VEC6 g; } cases[] = {
        {"MONOCLINIC2 ", 4, {0.04, 0.05, 0.06, 0.001, 9, 9}, {0.04, 0.05, 0.06, 0, 0.001, 0}},
        {"MONOCLINIC3", 4, {0.04, 0.05, 0.06, 0.001, 9, 9}, {0.04, 0.05, 0.06, 0, 0, 0.001}},
        {"MONOCLINIC1", 4, {0.04, 0.05, 0.06, 0.001, 9, 9}, {0.04, 0.05, 0.06, 0.001, 0, 0}},
        {"HEXAGONAL", 2, {0.04, 0.01, 9, 9, 9, 9}, {0.04, 0.04, 0.01, 0.02, 0, 0}},
        {"RHOMBOHEDRAL", 2, {0.05, 0.01, 9, 9, 9, 9}, {0.05, 0.05, 0.05, 0.01, 0.01, 0.01}},
        {"CUBIC", 1, {0.0625, 9, 9, 9, 9, 9}, {0.0625, 0.0625, 0.0625, 0, 0, 0}},
        {"TETRAGONAL", 2, {0.04, 0.01, 9, 9, 9, 9}, {0.04, 0.04, 0.01, 0, 0, 0}},
        {"ORTHORHOMBIC", 3, {0.04, 0.05, 0.06, 9, 9, 9}, {0.04, 0.05, 0.06, 0, 0, 0}},
        {"TRICLINIC", 6, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        // No system has -1 parameters, so an npar left unset fails the comparison.
        int npar = -1;
        XTL(c.keyword, npar);
        EXPECT_EQ(npar, c.npar) << c.keyword;
        VEC6 p = c.p;
        CLGEOM(XTL_OF_KEYWORD(c.keyword), p);
        EXPECT_EQ(p, c.g) << c.keyword;
    }
    int npar = 77;
    XTL("CUBICAL", npar);   // not a keyword: left as it was
    EXPECT_EQ(npar, 77);
    VEC6 p{1, 2, 3, 4, 5, 6};
    CLGEOM(XTL_SYSTEM::NONE, p);
    EXPECT_EQ(p, (VEC6{1, 2, 3, 4, 5, 6}));
}

// The direct cell read back from a metric that CLGEOM expanded.
VEC6 DIRECT_CELL_OF(const VEC6& g6) {
    // g6 runs 11, 22, 33, 12, 13, 23, so g6[3] couples a* and b* and is not the alpha term.
    const MAT3 gs{{{g6[0], g6[3], g6[4]}, {g6[3], g6[1], g6[5]}, {g6[4], g6[5], g6[2]}}};
    MAT3 g{};
    double det = 0.0;
    EXPECT_TRUE(INV3D(gs, g, det));
    const double a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
    return {a, b, c, std::acos(g[1][2] / (b * c)) / REFINE_RAD, std::acos(g[0][2] / (a * c)) / REFINE_RAD,
            std::acos(g[0][1] / (a * b)) / REFINE_RAD};
}

TEST(RefineMetric, CellsReadBackFromExpandedMetrics) {
    VEC6 hex{0.04, 0.01, 0, 0, 0, 0};
    CLGEOM(XTL_SYSTEM::HEXAGONAL, hex);
    // cos gamma* = 0.02 / (0.2 * 0.2) = 0.5; the direct gamma is then 180 - 60 = 120.
    EXPECT_NEAR(std::acos(hex[3] / (std::sqrt(hex[0]) * std::sqrt(hex[1]))) / REFINE_RAD, 60.0, 1e-12);   // gamma*
    EXPECT_NEAR(DIRECT_CELL_OF(hex)[5], 120.0, 1e-12);

    VEC6 cubic{0.0625, 0, 0, 0, 0, 0};
    CLGEOM(XTL_SYSTEM::CUBIC, cubic);
    EXPECT_DOUBLE_EQ(std::sqrt(cubic[0]), 0.25);
    const VEC6 direct = DIRECT_CELL_OF(cubic);
    EXPECT_NEAR(direct[0], 4.0, 1e-12);
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(direct[static_cast<std::size_t>(i)], 90.0, 1e-12);
}

TEST(RefineMetric, MetricInversionAndItsThreshold) {
    MAT3 g{}, gi{};
    double det = 0.0;
    MKMETRIC({1, 1, 1, 90, 90, 90}, g);
    ASSERT_TRUE(INV3D(g, gi, det));
    EXPECT_NEAR(det, 1.0, 1e-15);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(gi[i][j], i == j ? 1.0 : 0.0, 1e-15);

    // a general cell: G * G^-1 is the identity
    MKMETRIC({5.1, 6.2, 7.3, 81.0, 97.0, 111.0}, g);
    ASSERT_TRUE(INV3D(g, gi, det));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += g[i][k] * gi[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13);
        }

    // The determinant equals the limit here and is still accepted; 0.99e-20 below is refused.
    const MAT3 at_threshold{{{1e-20, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_TRUE(INV3D(at_threshold, gi, det));
    const MAT3 below{{{0.99e-20, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // A marker that must survive the refused inversion.
    gi[0][0] = 42.0;
    EXPECT_FALSE(INV3D(below, gi, det));
    EXPECT_EQ(gi[0][0], 42.0);

    // With gamma 0 the a and b edges share one direction: det = 25 * (9 * 16 - 12 * 12) = 0.
    MKMETRIC({3, 4, 5, 90, 90, 0}, g);   // a flat cell
    EXPECT_FALSE(INV3D(g, gi, det));
}

}  // namespace
