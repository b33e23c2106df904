#include "shell/MatrixFncts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Column-major from rows, so the cases below read like matrices on paper.
template <std::size_t N>
std::array<float, N * N> FROM_ROWS(const float (&rows)[N][N]) {
    std::array<float, N * N> m{};
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) m[j * N + i] = rows[i][j];
    return m;
}

constexpr float SENTINEL = -777.0f;

TEST(MatrixFncts, BothInversionsMatchKnownInverses) {
    {   // not symmetric, so a row/column mix-up shows
        const float rows[2][2] = {{1, 2}, {3, 4}};
        const float want[2][2] = {{-2, 1}, {1.5f, -0.5f}};
        const auto a = FROM_ROWS(rows), w = FROM_ROWS(want);
        std::array<float, 4> inv{}, inv2{};
        float det = 0.0f;
        bool ok = false;
        INVERT_MATRIX(a.data(), inv.data(), 2, det, ok);
        ASSERT_TRUE(ok);
        EXPECT_FLOAT_EQ(det, -2.0f);
        EXPECT_TRUE(INVERT_GAUSSJ(a.data(), inv2.data(), 2));
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(inv[k], w[k], 1e-6f) << k;
            EXPECT_NEAR(inv2[k], w[k], 1e-6f) << k;
        }
    }
    {   // second-difference matrix: inverse is (1/4) [[3,2,1],[2,4,2],[1,2,3]]
        const float rows[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
        const float want[3][3] = {{0.75f, 0.5f, 0.25f}, {0.5f, 1.0f, 0.5f}, {0.25f, 0.5f, 0.75f}};
        const auto a = FROM_ROWS(rows), w = FROM_ROWS(want);
        std::array<float, 9> inv{}, inv2{};
        float det = 0.0f;
        bool ok = false;
        INVERT_MATRIX(a.data(), inv.data(), 3, det, ok);
        ASSERT_TRUE(ok);
        EXPECT_FLOAT_EQ(det, 4.0f);
        EXPECT_TRUE(INVERT_GAUSSJ(a.data(), inv2.data(), 3));
        for (int k = 0; k < 9; ++k) {
            EXPECT_NEAR(inv[k], w[k], 1e-6f) << k;
            EXPECT_NEAR(inv2[k], w[k], 1e-6f) << k;
        }
    }
    {   // order 1
        const float a = 4.0f;
        float inv = SENTINEL, det = 0.0f;
        bool ok = false;
        INVERT_MATRIX(&a, &inv, 1, det, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(inv, 0.25f);
        EXPECT_TRUE(INVERT_GAUSSJ(&a, &inv, 1));
        EXPECT_EQ(inv, 0.25f);
    }
}

TEST(MatrixFncts, QuadraticThroughThreePointsAsTheCosmicRayFitUsesIt) {
    // rows (x^2, x, 1) at x = 1, 2, 3; y = 2x^2 - 3x + 1 gives 0, 3, 10
    const float rows[3][3] = {{1, 1, 1}, {4, 2, 1}, {9, 3, 1}};
    const auto a = FROM_ROWS(rows);
    std::array<float, 9> inv{};
    float det = 0.0f;
    bool ok = false;
    INVERT_MATRIX(a.data(), inv.data(), 3, det, ok);
    ASSERT_TRUE(ok);
    const float y[3] = {0.0f, 3.0f, 10.0f}, want[3] = {2.0f, -3.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        float c = 0.0f;
        for (int k = 0; k < 3; ++k) c += inv[static_cast<std::size_t>(k * 3 + i)] * y[k];
        EXPECT_NEAR(c, want[i], 2e-5f) << i;
    }
}

TEST(MatrixFncts, FailuresLeaveLuInverseUntouchedAndGaussJordanDecides) {
    const struct {
        const char* what;
        std::array<float, 9> a;
        int n;
        bool lu_ok, gj_ok;
        float det;   // 123 when a zero pivot stops the decomposition before the determinant
    } cases[] = {
        {"needs a row exchange", {0, 1, 1, 0}, 2, false, true, 123.0f},
        {"tiny but well conditioned", {0.0001f, 0, 0, 0, 0.0001f, 0, 0, 0, 0.0001f}, 3, false, true,
         0.0001f * 0.0001f * 0.0001f},
        {"two equal rows", {1, 1, 0, 2, 2, 1, 3, 3, 5}, 3, false, false, 123.0f},
        {"zero matrix", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, false, false, 123.0f},
        {"order 1 at the threshold", {1.0e-9f}, 1, false, true, 1.0e-9f},
    };
    for (const auto& c : cases) {
        std::array<float, 9> inv;
        inv.fill(SENTINEL);
        float det = 123.0f;
        bool ok = true;
        INVERT_MATRIX(c.a.data(), inv.data(), c.n, det, ok);
        EXPECT_EQ(ok, c.lu_ok) << c.what;
        EXPECT_EQ(det, c.det) << c.what;
        for (float v : inv) EXPECT_EQ(v, SENTINEL) << c.what;
        EXPECT_EQ(INVERT_GAUSSJ(c.a.data(), inv.data(), c.n), c.gj_ok) << c.what;
    }
    // The row exchange case is its own inverse; the tiny identity inverts to 10^4.
    std::array<float, 4> p{0, 1, 1, 0}, pinv{};
    ASSERT_TRUE(INVERT_GAUSSJ(p.data(), pinv.data(), 2));
    EXPECT_EQ(pinv, p);
    // The zero matrix: the inverse is still written, as zeros.
    std::array<float, 4> z{}, zinv;
    zinv.fill(SENTINEL);
    EXPECT_FALSE(INVERT_GAUSSJ(z.data(), zinv.data(), 2));
    for (float v : zinv) EXPECT_EQ(v, 0.0f);
}

TEST(MatrixFncts, GaussJordanTakesTheLastOfEqualPivotsAndStopsAtAZeroPivot) {
    // All ones: the last candidate, (2,2), is the first pivot. Eliminating row 1 leaves
    // A(1,1) = 0 as the only candidate of step 2, where the elimination stops.
    double a[4] = {1, 1, 1, 1}, b[4] = {1, 0, 0, 1};
    EXPECT_FALSE(GAUSSJ(a, 2, b, 2));
    const double want_a[4] = {0, 1, -1, 1}, want_b[4] = {1, 0, -1, 1};   // column-major
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a[k], want_a[k]) << k;
        EXPECT_EQ(b[k], want_b[k]) << k;
    }
}

TEST(MatrixFncts, ProductsThatAreNotNumbersFailTheCheck) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An infinite element: the elimination finishes, but matrix * inverse holds NaN.
    const float with_inf[4] = {inf, 0, 0, 1};
    float inv[4];
    EXPECT_FALSE(INVERT_GAUSSJ(with_inf, inv, 2));
    // A NaN element: no candidate is ever the largest in the last step.
    const float with_nan[4] = {nan, 0, 0, 1};
    EXPECT_FALSE(INVERT_GAUSSJ(with_nan, inv, 2));
    float det = 0.0f;
    bool ok = true;
    float lu_inv[4] = {SENTINEL, SENTINEL, SENTINEL, SENTINEL};
    INVERT_MATRIX(with_nan, lu_inv, 2, det, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lu_inv[0], SENTINEL);
}

}  // namespace
