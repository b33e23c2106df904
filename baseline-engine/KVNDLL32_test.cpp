// The library's array operations, error texts, peak-shape measurement and edge baseline,
// checked against values worked out by hand.
#include "baseline-engine/KVNDLL32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Covers the results that depend on where the running extremes start, on ranges with no elements
// and on repeated extreme values.
TEST(KvArrayOps, ReductionsKeepTheirStartValuesAndStrictComparisons) {
    const float a[] = {3.0f, 7.0f, 7.0f, 1.0f};
    const float b[] = {3.0f, 7.0f, 1.0f, 1.0f};
    const float low[] = {-1.0e30f, -2.0e30f};
    double r = 0.0;
    kvamax(a, &r, 0, 3);
    EXPECT_EQ(r, 7.0);
    kvamin(b, &r, 0, 3);
    EXPECT_EQ(r, 1.0);
    kvamax(a, &r, 2, 1);   // empty range
    // The constant is rounded to 32 bits and then widened, as the function does it. The plain
    // 64-bit literal is a slightly different number and would not compare equal.
    EXPECT_EQ(r, static_cast<double>(-1.0e30f));
    kvamin(a, &r, 0, -1);
    EXPECT_EQ(r, static_cast<double>(1.0e30f));
    // Neither element is strictly greater than the start value: the first equals it and the second
    // lies below, so the start value comes back.
    kvamax(low, &r, 0, 1);
    EXPECT_EQ(r, static_cast<double>(-1.0e30f));
    kvasum(a, &r, 1, 2);
    EXPECT_EQ(r, 14.0);
    kvasum(a, &r, 3, 2);
    EXPECT_EQ(r, 0.0);
}

TEST(KvArrayOps, SumRunsInThirtyTwoBits) {
    // Sixteen ones follow the large first element. A 64-bit sum would give 16777232, so the
    // expected 16777216 shows that the accumulator has 32 bits.
    std::vector<float> v(17, 1.0f);
    v[0] = 16777216.0f;   // 2^24: adding 1.0 rounds back to it every time
    double r = 0.0;
    kvasum(v.data(), &r, 0, 16);
    EXPECT_EQ(r, 16777216.0);
}

TEST(KvArrayOps, CopySetSubtractScaleOverTheirRangeOnly) {
    float a[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    float b[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float d[] = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    kvacop(a, d, 1, 3);
    // The nines at both ends are guards. They show that first and last are inclusive and that
    // nothing outside them is written.
    EXPECT_EQ(std::vector<float>(d, d + 5), (std::vector<float>{9, 2, 3, 4, 9}));
    kvaset(d, 0.1, 0, 1);   // the value is rounded to 32 bits
    EXPECT_EQ(d[0], 0.1f);
    EXPECT_EQ(d[2], 3.0f);
    // Here last is below first, so the 5.0 must not appear anywhere. Index 2 still holds the 3.0
    // copied earlier.
    kvaset(d, 5.0, 3, 2);
    EXPECT_EQ(d[2], 3.0f);
    kvasub(a, b, a, 0, 4);   // result in place of the first operand
    EXPECT_EQ(std::vector<float>(a, a + 5), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f}));
    // By now a holds the differences from the call before, so index 2 gives 2.5 - 0.5 = 2.0 and
    // index 3 gives 3.5 - 0.5 = 3.0.
    kvasub(a, b, b, 2, 3);   // ... and of the second
    EXPECT_EQ(std::vector<float>(b, b + 5), (std::vector<float>{0.5f, 0.5f, 2.0f, 3.0f, 0.5f}));

    // 0.1, -3.3 and 1.0e-30 have no exact binary form. Getting them back unchanged after two
    // negations shows that no rounding takes place.
    float m[] = {0.1f, -3.3f, 1.0e-30f, 7.0f};
    const std::vector<float> before(m, m + 4);
    kvmcon(m, -1.0, 0, 3);
    EXPECT_EQ(m[1], 3.3f);
    kvmcon(m, -1.0, 0, 3);
    EXPECT_EQ(std::vector<float>(m, m + 4), before);
    // First and last are equal, which is a range of one element. Index 3 becomes 14 while its
    // neighbour at index 2 keeps its value.
    kvmcon(m, 2.0, 3, 3);
    EXPECT_EQ(m[3], 14.0f);
    EXPECT_EQ(m[2], 1.0e-30f);
}

TEST(KvArrayOps, ErrorTextsBySizeOfCode) {
    const std::string size0 = "One or more input array size(s) = 0.";
    char buf[KVN_MESSAGE_BYTES];
    const struct { int32_t code; std::string text; } cases[] = {
        {-19, size0},
        {19, size0},
        {-1, "Array sizes are not big enough for Fourier transforms."},
        {5, "Peak shape too narrow.  Use finer data/peakshape sampling."},
        {-18, "Only File-based baseline (background) permitted in bunch mode."},
    };
    for (const auto& c : cases) {
        // With the buffer full of x, a text copied without its zero byte would run on into the
        // filler and fail the comparison.
        std::memset(buf, 'x', sizeof buf);
        kvrerr(c.code, buf);
        EXPECT_EQ(std::string(buf), c.text) << c.code;
    }
    kvrerr(0, buf);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The result is 0 on a match and npos otherwise.
    EXPECT_EQ(std::string(buf).rfind("KOVIN LIBRARY", 0), 0u) << buf;
    // These codes surround the cap: 20 is the last entry, 21 the first value past it, and
    // INT32_MIN has no positive counterpart in 32 bits.
    for (int32_t code : {20, -20, 21, -21, -1000, INT32_MIN, INT32_MAX}) {
        std::memset(buf, 'x', sizeof buf);
        kvrerr(code, buf);
        EXPECT_EQ(std::string(buf).rfind("Function error. ", 0), 0u) << code;
        EXPECT_LT(std::strlen(buf), sizeof buf);
    }
}

// The fields start at -7, a value the measurements expected here never take, so a field still
// holding it was not written.
struct PARM {
    int32_t centre = -7, peak = -7, fwhm = -7, width = -7;
    double height = -7.0;
};
// Takes the shape by reference because kvparm may negate it in place, and the caller can then
// check that it was restored. An empty vector gives a last index of -1, which is an empty range.
PARM MEASURE(std::vector<float>& s, int32_t flag = 1) {
    PARM p;
    kvparm(s.data(), &p.centre, &p.peak, &p.height, &p.fwhm, &p.width, 0,
           static_cast<int32_t>(s.size()) - 1, flag);
    return p;
}

TEST(KvPeakShape, MeasuresTriangleRampAndFlatShapes) {
    // The sum is 9 and the end level (0+0+1+1+0+0)/6 = 1/3. Nine points of 1/3 take 3 away, so the
    // half area is 3, which the running sum passes at index 4. Half maximum is 8/6 + 1/3 = 5/3.
    // The left crossing is index 2 and the right one 5, hence FWHM 3 and width 2 * (5 - 4) = 2.
    std::vector<float> tri = {0, 0, 1, 2, 3, 2, 1, 0, 0};
    PARM p = MEASURE(tri);
    EXPECT_EQ(p.fwhm, 3);
    EXPECT_EQ(p.peak, 4);
    EXPECT_EQ(p.centre, 4);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(static_cast<float>(p.height), 8.0f / 3.0f);   // 3 minus the end level 1/3

    // The ends equal the maximum 0 and lie far from the minimum -3, so the shape counts as a dip.
    // The positions match those of the triangle, and only the height changes sign.
    std::vector<float> dip = {0, 0, -1, -2, -3, -2, -1, 0, 0};
    const std::vector<float> dip_before = dip;
    p = MEASURE(dip);
    EXPECT_EQ(p.fwhm, 3);
    EXPECT_EQ(p.peak, 4);
    EXPECT_EQ(p.centre, 4);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(static_cast<float>(p.height), -8.0f / 3.0f);
    // The shape was negated during the measurement, so this comparison checks that the second
    // negation took place.
    EXPECT_EQ(dip, dip_before);

    // The end level is (0+0+0+3+4+5)/6 = 2, and 8 points of it make 16, more than the sum of 15.
    // It is therefore not subtracted and the height stays 5. Half maximum is 2.5, with crossings
    // at 4 and 8, one past the last point.
    std::vector<float> ramp = {0, 0, 0, 1, 2, 3, 4, 5};   // the peak is the last point
    p = MEASURE(ramp);
    EXPECT_EQ(p.fwhm, 4);
    EXPECT_EQ(p.peak, 7);
    EXPECT_EQ(p.centre, 6);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 5.0);

    // Six points at end level 1 equal the sum of 6 and are not below it, so the level is left out.
    // No point falls to half maximum, and the width becomes the full six points.
    std::vector<float> flat(6, 1.0f);
    p = MEASURE(flat);
    EXPECT_EQ(p.fwhm, 6);
    EXPECT_EQ(p.peak, 5);     // among equal maxima the last wins
    EXPECT_EQ(p.height, 1.0);  // no end level subtracted
}

// The triangle sits two places further on, between nines that would win the maximum if they were
// read. The reported positions count from the start of the array, so the peak is 4 + 2 = 6.
TEST(KvPeakShape, MeasuresInsideASubRange) {
    std::vector<float> s = {9, 9, 0, 0, 1, 2, 3, 2, 1, 0, 0, 9};
    PARM p;
    kvparm(s.data(), &p.centre, &p.peak, &p.height, &p.fwhm, &p.width, 2, 10, 1);
    EXPECT_EQ(p.fwhm, 3);
    EXPECT_EQ(p.peak, 6);
    EXPECT_EQ(p.centre, 6);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(static_cast<float>(p.height), 8.0f / 3.0f);
    // Nothing at or above zero: peak and centre stay in the middle of the range.
    std::vector<float> low = {7, 7, 7, -5, -4, -5};
    kvparm(low.data(), &p.centre, &p.peak, &p.height, &p.fwhm, &p.width, 3, 5, 1);
    EXPECT_EQ(p.peak, 4);
    EXPECT_EQ(p.centre, 4);
    EXPECT_GE(p.fwhm, 1);
}

// Both early returns come before the first write and before any element is read, so even a vector
// without storage can be passed.
TEST(KvPeakShape, FlagAboveOneAndEmptyRangeWriteNothing) {
    std::vector<float> tri = {0, 0, 1, 2, 3, 2, 1, 0, 0};
    PARM p = MEASURE(tri, 2);
    EXPECT_EQ(p.fwhm, -7);
    EXPECT_EQ(p.centre, -7);
    EXPECT_EQ(p.height, -7.0);
    std::vector<float> none;
    p = MEASURE(none);
    EXPECT_EQ(p.fwhm, -7);
}

// With one or two points, the second and third places from either end fall outside the shape
// unless they are clamped. Only the bounds of the results are checked, not exact values.
TEST(KvPeakShape, ShortShapesStayInsideTheirPoints) {
    for (std::vector<float> s : {std::vector<float>{5}, std::vector<float>{1, 4}, std::vector<float>{4, 1}}) {
        PARM p = MEASURE(s);
        EXPECT_GE(p.fwhm, 1);
        EXPECT_GE(p.peak, 0);
        EXPECT_LT(p.peak, static_cast<int32_t>(s.size()));
    }
}

// The start values differ from what the operation can report: 99 is neither of its return codes
// and -1 is not a possible FWHM.
struct EDGE {
    std::vector<float> baseline, residual;
    int32_t fwhm = -1;
    int32_t rc = 99;
};
// Runs kvredg on whole vectors, turning each size into a last index, so an empty vector becomes
// -1. The outputs are filled with -5 to reveal a call that writes nothing. The shape is a private
// copy and is compared afterwards in each run, refused ones included.
EDGE RUN_EDGE(const std::vector<float>& spectrum, std::vector<float> shape, int32_t nbsens) {
    const std::size_t k = spectrum.size();
    EDGE e;
    e.baseline.assign(k, -5.0f);
    e.residual.assign(k, -5.0f);
    std::vector<float> scratch(k, -5.0f);
    const std::vector<float> shape_before = shape;
    e.rc = kvredg(spectrum.data(), static_cast<int32_t>(k) - 1, shape.data(),
                  static_cast<int32_t>(shape.size()) - 1, e.baseline.data(), e.residual.data(), scratch.data(),
                  nbsens, &e.fwhm);
    EXPECT_EQ(shape, shape_before);
    return e;
}

const std::vector<float> TRIANGLE = {0, 0, 1, 2, 3, 2, 1, 0, 0};   // FWHM 3

// The window at the spike has 7 points, so a pass cuts its excess over the ground to a seventh: 8,
// 8/7, 8/49 and so on. After 20 passes this is far below 32-bit resolution at 1.0, which is why
// exact equality can be expected. The neighbours are held at 1 by the clip.
TEST(KvEdgeBaseline, SpikeOnFlatGroundIsCutOffInOneCycle) {
    const std::vector<float> spec = {1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 1};
    EDGE e = RUN_EDGE(spec, TRIANGLE, 1);
    ASSERT_EQ(e.rc, 0);
    EXPECT_EQ(e.fwhm, 3);
    EXPECT_EQ(e.baseline, std::vector<float>(11, 1.0f));
    std::vector<float> want(11, 0.0f);
    want[5] = 8.0f;
    EXPECT_EQ(e.residual, want);
    // Later cycles only leave rounding residue behind.
    for (int32_t nbsens : {2, 5, 15}) {
        e = RUN_EDGE(spec, TRIANGLE, nbsens);
        for (std::size_t j = 0; j < spec.size(); ++j) {
            EXPECT_NEAR(e.baseline[j], 1.0f, 1e-6f) << nbsens << " " << j;
            EXPECT_NEAR(e.residual[j], want[j], 1e-6f) << nbsens << " " << j;
        }
    }
}

// Windows are symmetric about their point, so the average of a straight line is the value at the
// centre and clipping has nothing to cut.
TEST(KvEdgeBaseline, StraightLineIsItsOwnBaseline) {
    std::vector<float> line;
    for (int i = 1; i <= 11; ++i) line.push_back(static_cast<float>(i));
    for (int32_t nbsens : {1, 15}) {
        EDGE e = RUN_EDGE(line, TRIANGLE, nbsens);
        ASSERT_EQ(e.rc, 0);
        for (std::size_t j = 0; j < line.size(); ++j) {
            // The tolerance grows with the value because the rounding of 32-bit sums does too. At
            // the last point it is 2e-6 * 11 = 2.2e-5.
            EXPECT_NEAR(e.baseline[j], line[j], 2e-6f * line[j]) << j;
            EXPECT_NEAR(e.residual[j], 0.0f, 2e-6f * line[j]) << j;
        }
    }
}

// Each pass copies the two ends, so the first cycle subtracts them from themselves. Their residual
// is exactly 0 from then on, and the final subtraction returns the spectrum's own values.
TEST(KvEdgeBaseline, EndPointsAreNeverMoved) {
    const std::vector<float> spec = {5, 2, 8, 1, 7, 3, 9, 4, 6};
    EDGE e = RUN_EDGE(spec, TRIANGLE, 3);
    ASSERT_EQ(e.rc, 0);
    EXPECT_EQ(e.baseline.front(), 5.0f);
    EXPECT_EQ(e.baseline.back(), 6.0f);
    EXPECT_EQ(e.residual.front(), 0.0f);
    EXPECT_EQ(e.residual.back(), 0.0f);
}

// With no cycle run, the residual is still the copied spectrum, and the spectrum minus itself is
// 0. The FWHM is set because the shape is measured before the cycles.
TEST(KvEdgeBaseline, NoCyclesGivesZeroBaselineAndSetsFwhm) {
    const std::vector<float> spec = {3, 1, 4, 1, 5};
    for (int32_t nbsens : {0, -4}) {
        EDGE e = RUN_EDGE(spec, TRIANGLE, nbsens);
        EXPECT_EQ(e.rc, 0);
        EXPECT_EQ(e.fwhm, 3);
        EXPECT_EQ(e.baseline, std::vector<float>(5, 0.0f));
        EXPECT_EQ(e.residual, spec);
    }
}

TEST(KvEdgeBaseline, SinglePointOrEmptyArraysAreRefusedUntouched) {
    // The cases are a spectrum of one point, a shape of one point, and each of the two empty. They
    // give last indices of 0 or -1, all below the required 1.
    const struct { std::vector<float> spec, shape; } cases[] = {
        {{4.0f}, TRIANGLE}, {{1, 2, 3}, {2.0f}}, {{}, TRIANGLE}, {{1, 2, 3}, {}}};
    for (const auto& c : cases) {
        EDGE e = RUN_EDGE(c.spec, c.shape, 5);
        EXPECT_EQ(e.rc, KVN_ERR_ARRAY_SIZE);
        EXPECT_EQ(e.fwhm, -1);
        EXPECT_EQ(e.baseline, std::vector<float>(c.spec.size(), -5.0f));
    }
}

TEST(KvEdgeBaseline, WideShapeOnShortOddSpectrumStaysInBounds) {
    // FWHM 6 on n = 5: the window is capped by the spectrum itself. Under the sanitizers
    // a read outside 0..n would fail here.
    const std::vector<float> wide = {0, 1, 2, 3, 3, 3, 3, 3, 2, 1, 0};
    // The sizes include k = 2, which has no point between its ends, and k = 4 and 6, where the
    // last index is odd and half of it rounds down.
    for (std::size_t k : {2u, 3u, 4u, 6u, 7u}) {
        std::vector<float> spec(k, 2.0f);
        spec[k / 2] = 6.0f;
        EDGE e = RUN_EDGE(spec, wide, 4);
        ASSERT_EQ(e.rc, 0) << k;
        EXPECT_EQ(e.fwhm, 6);
        EXPECT_EQ(e.baseline.front(), spec.front());
        EXPECT_EQ(e.baseline.back(), spec.back());
        for (std::size_t j = 0; j < k; ++j) {
            EXPECT_TRUE(std::isfinite(e.baseline[j]));
            // The baseline is formed last, as spectrum minus residual, so the two add up to the
            // spectrum again except for rounding.
            EXPECT_NEAR(e.baseline[j] + e.residual[j], spec[j], 1e-5f);
        }
    }
}

}  // namespace

namespace {

// The edge baseline written the slow way: every window summed afresh in 64 bits, with
// half width min(j, m, n - j) and m = min(FWHM, (n + 1) div 2).
std::vector<double> SLOW_EDGE_BASELINE(const std::vector<float>& y, int fwhm, int nbsens) {
    const int n = static_cast<int>(y.size()) - 1;
    // This cap can be one larger than the n / 2 in kvredg, yet the windows agree. For n = 5 it is
    // 3 instead of 2, but min(j, n - j) never exceeds 2.
    const int m = std::min(fwhm, (n + 1) / 2);
    auto average = [&](const std::vector<double>& b, int j) {
        const int h = std::min({j, m, n - j});
        double s = 0.0;
        for (int i = j - h; i <= j + h; ++i) s += b[static_cast<std::size_t>(i)];
        return s / (2 * h + 1);
    };
    std::vector<double> res(y.begin(), y.end()), base = res, next(y.size());
    for (int c = 0; c < nbsens; ++c) {
        // The count includes 20: passes 0 to 19 are clipped to the residual, and the last one is
        // the plain average.
        for (int pass = 0; pass <= 20; ++pass) {
            // Copying first carries the two end points over, since the loop below visits only the
            // points between them. Results go to a separate vector so that each window still reads
            // the previous pass.
            next = base;
            for (int j = 1; j < n; ++j) {
                const double a = average(base, j);
                next[static_cast<std::size_t>(j)] = pass < 20 ? std::min(a, res[static_cast<std::size_t>(j)]) : a;
            }
            // After the plain pass base is left alone, and next holds what this cycle takes away
            // from the residual.
            if (pass < 20) base = next;
        }
        for (std::size_t j = 0; j < y.size(); ++j) res[j] -= next[j];
        base = res;
    }
    std::vector<double> out(y.size());
    // What the cycles removed altogether is the baseline, so it is recovered as the original value
    // minus the final residual.
    for (std::size_t j = 0; j < y.size(); ++j) out[j] = static_cast<double>(y[j]) - res[j];
    return out;
}

TEST(KvEdgeBaseline, RunningSumsMatchWindowsSummedAfresh) {
    unsigned state = 12345u;   // a fixed pseudo-random ground with peaks
    // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. The shift
    // binds tighter than the mask, which keeps 15 bits of the state from bit 16 upwards.
    auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16 & 0x7fff; };
    for (int k : {2, 3, 4, 5, 8, 11, 16, 31, 64}) {
        std::vector<float> y(static_cast<std::size_t>(k));
        // Gives values from 0.0 to 99.9 in steps of about 0.1.
        for (auto& v : y) v = static_cast<float>(next() % 1000) / 10.0f;
        // A width of 40 exceeds half of even the longest spectrum, where n / 2 is 31, so the cap
        // on the window is exercised for each size.
        for (int w : {1, 2, 3, 5, 8, 15, 40}) {
            for (int nbsens : {1, 3}) {
                // A flat shape of w points has FWHM w; a falling edge has FWHM 1.
                const std::vector<float> shape =
                    w == 1 ? std::vector<float>{5, 1, 0} : std::vector<float>(static_cast<std::size_t>(w), 1.0f);
                EDGE e = RUN_EDGE(y, shape, nbsens);
                ASSERT_EQ(e.rc, 0);
                // Confirms that the shape really produced the intended width. The reference is
                // computed from w, so a different FWHM would make the comparison meaningless.
                ASSERT_EQ(e.fwhm, w);
                const std::vector<double> want = SLOW_EDGE_BASELINE(y, w, nbsens);
                for (std::size_t j = 0; j < y.size(); ++j)
                    EXPECT_NEAR(e.baseline[j], want[j], 2e-3) << "k=" << k << " w=" << w << " nbsens=" << nbsens << " j=" << j;
            }
        }
    }
}

}  // namespace
