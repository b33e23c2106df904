/*
 * Checks the grid's limits, the interpolated values, the handling of unusable input and the
 * scaling, on inputs small enough to work out by hand. Most cases call FILL_INT_DATA with n as the
 * capacity and then read n back as the row count. Exact comparisons are used where the expected
 * floats are whole numbers, and tolerant ones where rounding may enter.
 */
#include "raman-search/InterpAndNorm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(InterpAndNorm, GridStartsOnWholeNumbersAndStaysBelowTheLastX) {
    const struct { float x1, xlast, step, first, last; int n; } cases[] = {
        {100.4f, 1200.6f, 1.0f, 101.0f, 1200.0f, 1100},
        {100.4f, 1200.6f, 2.0f, 102.0f, 1200.0f, 550},
        {101.0f, 1200.6f, 1.0f, 101.0f, 1200.0f, 1100},
        {101.0f, 1200.6f, 2.0f, 102.0f, 1200.0f, 550},
        {-3.5f, 10.0f, 2.0f, -2.0f, 8.0f, 6},       // floor -4 is even but below -3.5
        {100.4f, 1200.0f, 1.0f, 101.0f, 1199.0f, 1099},
    };
    for (const auto& c : cases) {
        const std::vector<float> x{c.x1, c.xlast}, y{1.0f, 1.0f};
        INT_TABLE t;
        // The capacity exceeds the grid here, for example 1110 rows for 550 points at step 2, so
        // the last x ends the grid and not the table size.
        int n = GRID_CAPACITY(c.x1, c.xlast, c.step == 1.0f ? 2.0f : 1.0f);
        FILL_INT_DATA(x.data(), y.data(), 2, t, n, c.step);
        ASSERT_EQ(n, c.n) << c.x1 << " " << c.step;
        EXPECT_EQ(t.X[0], c.first);
        EXPECT_EQ(t.X[static_cast<std::size_t>(n - 1)], c.last);
        for (int j = 1; j < n; ++j) EXPECT_EQ(t.X[static_cast<std::size_t>(j)] - t.X[static_cast<std::size_t>(j - 1)], c.step);
    }
}

TEST(InterpAndNorm, InterpolatesOnTheIntervalHoldingEachGridPoint) {
    // a tent: 0 at 100, 10 at 105, 0 at 110; grid points on data x take that point's value
    const std::vector<float> x{100.0f, 105.0f, 110.0f}, y{0.0f, 10.0f, 0.0f};
    INT_TABLE t;
    int n = 30;
    FILL_INT_DATA(x.data(), y.data(), 3, t, n, 1.0f);
    ASSERT_EQ(n, 10);   // 100..109
    // The peak at 105 belongs to the interval starting there: slope -2 and intercept 220 give -210
    // + 220 = 10. The point 110 is left out because the grid stays below the last x.
    const float want[] = {0, 2, 4, 6, 8, 10, 8, 6, 4, 2};
    for (int j = 0; j < n; ++j) EXPECT_FLOAT_EQ(t.Y[static_cast<std::size_t>(j)], want[j]) << j;
}

TEST(InterpAndNorm, UncoveredPointsAndSmallTablesStayDefined) {
    // a single point: one grid value, no interval covers it
    const float x1[] = {50.3f}, y1[] = {7.0f};
    INT_TABLE t;
    int n = 5;
    FILL_INT_DATA(x1, y1, 1, t, n, 1.0f);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(t.X[0], 51.0f);
    EXPECT_EQ(t.Y[0], 0.0f);
    // a table smaller than the grid is filled to its capacity and no further
    const float x2[] = {0.0f, 100.0f}, y2[] = {0.0f, 100.0f};
    // n must be set again before each call, since the previous one overwrote it with its row
    // count.
    n = 4;
    FILL_INT_DATA(x2, y2, 2, t, n, 1.0f);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(t.Y.size(), 4u);
    // descending, absurd or non-finite spans give no table at all
    EXPECT_EQ(GRID_CAPACITY(500.0f, 100.0f, 2.0f), 0);
    // This span is finite but far beyond MAX_GRID_ROWS; the descending one above fails at the
    // lower limit with -790.
    EXPECT_EQ(GRID_CAPACITY(0.0f, 1e30f, 2.0f), 0);
    EXPECT_EQ(GRID_CAPACITY(0.0f, NAN, 1.0f), 0);
    // 2 * 1100.2 + 10 is about 2210.4, cut to 2210.
    EXPECT_EQ(GRID_CAPACITY(100.4f, 1200.6f, 2.0f), 2210);
    const float x3[] = {NAN, 5.0f};
    n = 10;
    FILL_INT_DATA(x3, y2, 2, t, n, 2.0f);
    EXPECT_EQ(n, 0);
}

TEST(InterpAndNorm, NormalisesToNormTenAndLeavesZeroColumnsZero) {
    // The length of (3, 4) is 5, so the column becomes 30 / 5 and 40 / 5, while X must stay as it
    // was.
    INT_TABLE t{{1.0f, 2.0f}, {3.0f, 4.0f}};
    NORMALIZE_INT_DATA(t, 2);
    EXPECT_EQ(t.Y[0], 6.0f);
    EXPECT_EQ(t.Y[1], 8.0f);
    EXPECT_EQ(t.X[1], 2.0f);
    INT_TABLE z{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}};
    NORMALIZE_INT_DATA(z, 3);
    for (float v : z.Y) EXPECT_EQ(v, 0.0f);   // not 0/0
    INT_TABLE r{{}, {}};
    for (int j = 0; j < 100; ++j) {
        r.X.push_back(static_cast<float>(j));
        r.Y.push_back(std::sin(static_cast<float>(j) * 0.3f) + 2.0f);
    }
    NORMALIZE_INT_DATA(r, 100);
    // Summed in double so that the check adds almost no rounding of its own to that of the 32-bit
    // scaling.
    double s = 0.0;
    for (float v : r.Y) s += static_cast<double>(v) * static_cast<double>(v);
    EXPECT_NEAR(s, 100.0, 1e-3);
}

}  // namespace
