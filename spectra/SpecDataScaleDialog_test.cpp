/*
 * Checks the slider arithmetic without opening a dialog: conversion both ways, factors that have
 * no position, range widening, and normalising with its refusals. Expected values are worked out
 * by hand from 25 steps per factor of e.
 */
#include "spectra/SpecDataScaleDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The cases built from 0.6, 0.4 and -0.6 steps lie between positions and pin the rounding to 1, 0
// and -1.
TEST(ScaleSlider, PositionsAndFactorsFollowTheTwentyFiveStepsPerE) {
    EXPECT_EQ(SCALE_FACTOR_AT(0), 1.0f);
    EXPECT_FLOAT_EQ(SCALE_FACTOR_AT(1), 1.0408108f);
    EXPECT_FLOAT_EQ(SCALE_FACTOR_AT(-1), 0.9607894f);
    EXPECT_FLOAT_EQ(SCALE_FACTOR_AT(50), 7.3890561f);
    EXPECT_FLOAT_EQ(SCALE_FACTOR_AT(-50), 0.1353353f);
    const std::pair<float, int> cases[] = {
        {1.0f, 0}, {7.3890561f, 50}, {0.1353353f, -50}, {1000.0f, 173},   // 25 ln 1000 = 172.69
        {std::exp(0.6f / 25.0f), 1}, {std::exp(0.4f / 25.0f), 0}, {std::exp(-0.6f / 25.0f), -1},
    };
    for (auto [s, p] : cases) EXPECT_EQ(SCALE_POSITION(s), p) << s;
    // Neighbouring factors differ by about 4 percent, far more than float rounding, so each
    // position must come back exactly.
    for (int p = -200; p <= 200; ++p) EXPECT_EQ(SCALE_POSITION(SCALE_FACTOR_AT(p)), p);
}

TEST(ScaleSlider, FactorsWithoutAPositionStayInsideTheLimit) {
    EXPECT_EQ(SCALE_POSITION(0.0f), -SCALE_POSITION_LIMIT);
    EXPECT_EQ(SCALE_POSITION(-3.0f), -SCALE_POSITION_LIMIT);
    EXPECT_EQ(SCALE_POSITION(std::numeric_limits<float>::infinity()), SCALE_POSITION_LIMIT);
    EXPECT_EQ(SCALE_POSITION(std::numeric_limits<float>::quiet_NaN()), 0);
    // The extreme finite floats do have positions, so they must fall strictly inside the limit
    // rather than on it.
    EXPECT_LT(SCALE_POSITION(std::numeric_limits<float>::max()), SCALE_POSITION_LIMIT);
    EXPECT_GT(SCALE_POSITION(std::numeric_limits<float>::denorm_min()), -SCALE_POSITION_LIMIT);
}

TEST(ScaleSlider, RangeWidensByThirtyOnBothSidesAndEnds) {
    int lo = -50, hi = 50;
    WIDEN_SCALE_RANGE(0, lo, hi);
    EXPECT_EQ(lo, -50);
    EXPECT_EQ(hi, 50);
    WIDEN_SCALE_RANGE(173, lo, hi);   // normalising to 1000: six widenings
    EXPECT_EQ(lo, -230);
    EXPECT_EQ(hi, 230);
    WIDEN_SCALE_RANGE(0, lo, hi);   // never narrows
    EXPECT_EQ(hi, 230);
    lo = hi = 0;   // a zero range still widens to a finite end
    // Position -2600 needs an end at -2630 or lower; 88 widenings from 0 reach -2640.
    WIDEN_SCALE_RANGE(SCALE_POSITION(0.0f), lo, hi);
    EXPECT_LE(lo, -SCALE_POSITION_LIMIT - SCALE_RANGE_MARGIN);
    lo = -50, hi = 50;
    // The position is held at 2600, and 86 widenings from 50 reach exactly 2630.
    WIDEN_SCALE_RANGE(std::numeric_limits<int>::max(), lo, hi);   // cannot overflow or hang
    EXPECT_GE(hi, SCALE_POSITION_LIMIT + SCALE_RANGE_MARGIN);
}

TEST(ScaleSlider, NormalizeMatchesTheReferenceRangeOrDeclines) {
    float f = 5.0f;
    ASSERT_TRUE(NORMALIZED_SCALE(2.0f, 0.0f, 100.0f, 10.0f, 20.0f, f));
    // 2 * 100 / 10: the reference is displayed 200 high and the spectrum's own range is 10.
    EXPECT_EQ(f, 20.0f);
    f = 5.0f;
    EXPECT_FALSE(NORMALIZED_SCALE(1.0f, 0.0f, 100.0f, 7.0f, 7.0f, f));   // flat spectrum
    EXPECT_FALSE(NORMALIZED_SCALE(1.0f, 3.0f, 3.0f, 0.0f, 10.0f, f));    // flat reference
    EXPECT_FALSE(NORMALIZED_SCALE(0.0f, 0.0f, 1.0f, 0.0f, 10.0f, f));    // no position for 0
    // A refusal leaves the caller's factor untouched.
    EXPECT_EQ(f, 5.0f);
}

}  // namespace
