/*
 * Checks number formatting and simple statistics against worked values: free-form and fixed-width
 * text for reals, integers and flags, then mean and deviation, a straight-line fit and a noise
 * estimate. The formatting tests are tables of inputs and exact strings. The noise tests load a
 * synthetic spectrum into the global collection, run the estimate, and compare it with a separate
 * 64-bit calculation. Because the estimate can change the global segment count, those tests run in
 * a fixture that resets and restores the globals.
 */
#include "shell/StatFncts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/Veldrimaxglobals.h"

namespace {

TEST(FreeForm, TextsAndFields) {
    // The texts carry seven significant digits. Magnitudes from 0.1 to below 1e7 print plainly,
    // others as 0.ddddddd with an exponent, and negative zero loses its sign. The literal
    // 0.099999998f is stored as the same float as 0.1f, while 0.099999994f is the float just below
    // it, so that pair stands on the two sides of the lower switch.
    const struct { float v; const char* text; } cases[] = {
        {1.0f, "1.000000"},          {123.456f, "123.4560"},      {0.5f, "0.5000000"},
        {-2.5f, "-2.500000"},        {1234567.0f, "1234567."},    {-123456.7f, "-123456.7"},
        {0.0f, "0.0000000E+00"},     {-0.0f, "0.0000000E+00"},    {0.01234f, "0.1234000E-01"},
        {-0.001f, "-0.1000000E-02"}, {12345678.0f, "0.1234568E+08"}, {9999999.0f, "9999999."},
        {1.0e7f, "0.1000000E+08"},   {0.099999994f, "0.9999999E-01"}, {0.099999998f, "0.1000000"},
        {12345665.0f, "0.1234567E+08"},   // exact half: away from zero
    };
    for (const auto& c : cases) EXPECT_EQ(FREE_FORM_TEXT(c.v), c.text) << static_cast<double>(c.v);
    // Both forms share a 15-column field: 11 columns for the digits, then four for the exponent,
    // which stay blank in the plain form. Decimal points therefore need not line up, but the
    // field's length is constant.
    EXPECT_EQ(FREE_FORM_REAL(1.0f), "   1.000000    ");
    EXPECT_EQ(FREE_FORM_REAL(0.0f), "  0.0000000E+00");
    EXPECT_EQ(FREE_FORM_REAL(-0.001f), " -0.1000000E-02");
    EXPECT_EQ(FREE_FORM_REAL(1.0f).size(), 15u);
    EXPECT_EQ(FREE_FORM_INT(42), "          42");
    EXPECT_EQ(FREE_FORM_INT(-7), "          -7");
    EXPECT_EQ(FREE_FORM_FLAG(true), " T");
    EXPECT_EQ(FREE_FORM_FLAG(false), " F");
}

TEST(FloatSize, WorkedTable) {
    // The size follows from the free-form text: its length and the characters after its point,
    // exponent included. So 0.01234 (0.1234000E-01) gives width 13 and 11 decimals. A maximum
    // takes the dropped decimals off the width too: with 4, 13 - 7 = 6. That width is not widened
    // again, so 9.9996 at 3 decimals rounds to 10.000, needs six columns, has five, and prints
    // asterisks.
    const struct { float v; int max; int width; int dec; const char* printed; } cases[] = {
        {1.0f, -1, 8, 6, "1.000000"},        {1.0f, 3, 5, 3, "1.000"},
        {123.456f, -1, 8, 4, "123.4560"},    {123.456f, 3, 7, 3, "123.456"},
        {3.14159265f, 4, 6, 4, "3.1416"},    {0.5f, 4, 6, 4, "0.5000"},
        {-2.5f, 3, 6, 3, "-2.500"},          {65.4321f, 1, 4, 1, "65.4"},
        {1.5406f, -1, 8, 6, "1.540600"},     {1234567.0f, 3, 8, 0, "1234567."},
        {-123456.7f, -1, 9, 1, "-123456.7"}, {0.0f, -1, 13, 11, "0.00000000000"},
        {0.0f, 3, 5, 3, "0.000"},            {0.01234f, -1, 13, 11, "0.01233999990"},
        {0.01234f, 4, 6, 4, "0.0123"},       {0.000025f, 3, 5, 3, "0.000"},
        {-0.001f, 3, 6, 3, "-0.001"},        {9.9996f, 3, 5, 3, "*****"},
        {99.99999f, 4, 7, 4, "*******"},     {12345678.0f, -1, 13, 11, "*************"},
        {12345678.0f, 3, 5, 3, "*****"},
        // edge cases: a maximum at or above the decimals changes nothing; 0 keeps the point
        {1.0f, 6, 8, 6, "1.000000"},         {1.0f, 9, 8, 6, "1.000000"},
        {123.456f, 0, 4, 0, "123."},         {9.9996f, -1, 8, 6, "9.999600"},
    };
    for (const auto& c : cases) {
        const FLOAT_SIZE f = GET_FLOAT_SIZE(c.v, c.max);
        EXPECT_EQ(f.width, c.width) << static_cast<double>(c.v) << " max " << c.max;
        EXPECT_EQ(f.decimals, c.dec) << static_cast<double>(c.v) << " max " << c.max;
        EXPECT_EQ(FLOAT_TEXT(c.v, c.max), c.printed) << static_cast<double>(c.v) << " max " << c.max;
    }
}

TEST(FloatSize, FixedRoundsHalvesAwayAndPadsLeft) {
    // 2.5 and 0.125 are exact in binary, so these are true ties; rounding half to even would give
    // 2. and 0.12 instead.
    EXPECT_EQ(FORMAT_FIXED(2.5f, 4, 0), "  3.");
    EXPECT_EQ(FORMAT_FIXED(-2.5f, 4, 0), " -3.");
    EXPECT_EQ(FORMAT_FIXED(0.125f, 6, 2), "  0.13");
    EXPECT_EQ(FORMAT_FIXED(0.0006f, 5, 3), "0.001");
    EXPECT_EQ(FORMAT_FIXED(std::nanf(""), 4, 1), "****");
}

TEST(Statistics, MeanAndPopulationDeviation) {
    const float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float mean = 0.0f, sd = 0.0f;
    GET_AVG_AND_STDDEV(v, 4, mean, sd);
    EXPECT_EQ(mean, 2.5f);
    EXPECT_FLOAT_EQ(sd, std::sqrt(1.25f));   // divided by n, not n - 1
    // The sum of squares is rounded to 32 bits after every term: 2^24 + 1 + 1 stays 2^24,
    // so the mean of squares is 2^24 / 3, not (2^24 + 2) / 3.
    const float w[3] = {4096.0f, 1.0f, 1.0f};
    // The mean is (4096 + 1 + 1) / 3 = 1366 exactly, so only the rounded sum of squares can move
    // the deviation.
    GET_AVG_AND_STDDEV(w, 3, mean, sd);
    EXPECT_EQ(mean, 1366.0f);
    EXPECT_EQ(sd, std::sqrt(16777216.0f / 3.0f - 1366.0f * 1366.0f));
    // A count of 0 must leave both outputs as they were; -1 is a value no deviation can have.
    mean = sd = -1.0f;
    GET_AVG_AND_STDDEV(v, 0, mean, sd);
    EXPECT_EQ(mean, -1.0f);
    EXPECT_EQ(sd, -1.0f);
}

TEST(Statistics, StraightLineFit) {
    // The sums here are small whole numbers that a float holds exactly, which is why the results
    // can be compared with EXPECT_EQ.
    float pts[20];   // y = 3 + 2x at x = 0..9, x values first
    for (int i = 0; i < 10; ++i) {
        pts[i] = static_cast<float>(i);
        pts[10 + i] = 3.0f + 2.0f * static_cast<float>(i);
    }
    float slope = 0.0f, icpt = 0.0f;
    CALCULATE_LST_SQRS(pts, 10, slope, icpt);
    EXPECT_EQ(slope, 2.0f);
    EXPECT_EQ(icpt, 3.0f);
    // With no spread in x the slope's denominator is 3 * 3 - 3 * 3 = 0, so the fit must leave both
    // outputs untouched.
    const float vertical[6] = {1.0f, 1.0f, 1.0f, 5.0f, -2.0f, 7.0f};   // every x is 1
    slope = icpt = -9.0f;
    CALCULATE_LST_SQRS(vertical, 3, slope, icpt);
    EXPECT_EQ(slope, -9.0f);
    EXPECT_EQ(icpt, -9.0f);
}

// The spectrum collection and the segment count are shared state: each test starts
// from a fresh run's values and puts the old ones back.
class NoiseLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_data_ = SPECDATA;
        saved_num_ = NUM_SPECTRA;
        saved_primary_ = PRIMARY_SPEC;
        saved_segments_ = NOISE_SEGMENTS;
        // A short spectrum lowers this count for good, so without the reset a test's result would
        // depend on which tests ran before it.
        NOISE_SEGMENTS = 32;
        SPECDATA = SPECDATA_RECORD{};
        NUM_SPECTRA = PRIMARY_SPEC = 0;
    }
    void TearDown() override {
        SPECDATA = saved_data_;
        NUM_SPECTRA = saved_num_;
        PRIMARY_SPEC = saved_primary_;
        NOISE_SEGMENTS = saved_segments_;
    }
    // One spectrum in slot 1: a sloped baseline with a wobble as noise.
    static void LOAD(int n, int numdata) {
        std::vector<float> x(static_cast<std::size_t>(n)), y(x.size());
        for (int i = 0; i < n; ++i) {
            x[static_cast<std::size_t>(i)] = 100.0f + 0.5f * static_cast<float>(i);
            y[static_cast<std::size_t>(i)] = 500.0f + 0.75f * static_cast<float>(i) +
                                             10.0f * std::sin(1.7f * static_cast<float>(i));
        }
        SPECDATA.X = {x};
        SPECDATA.Y = {y};
        // The count is given apart from the vectors' length so that a test can make the two
        // disagree.
        SPECDATA.NUMDATA = {numdata};
        NUM_SPECTRA = PRIMARY_SPEC = 1;
    }
    // Independent reference in 64 bits: centred least squares over the given segments.
    static double REFERENCE(const std::vector<std::pair<int, int>>& segments, int divisor) {
        const std::vector<double> x(SPECDATA.X[0].begin(), SPECDATA.X[0].end());
        const std::vector<double> y(SPECDATA.Y[0].begin(), SPECDATA.Y[0].end());
        double total = 0.0;
        for (auto [first, count] : segments) {
            const auto b0 = static_cast<std::size_t>(first), e0 = b0 + static_cast<std::size_t>(count);
            double mx = 0.0, my = 0.0;
            for (std::size_t k = b0; k < e0; ++k) mx += x[k], my += y[k];
            mx /= count;
            my /= count;
            double sxy = 0.0, sxx = 0.0;
            for (std::size_t k = b0; k < e0; ++k) {
                sxy += (x[k] - mx) * (y[k] - my);
                sxx += (x[k] - mx) * (x[k] - mx);
            }
            const double b = sxy / sxx, a = my - b * mx;
            double ss = 0.0;
            for (std::size_t k = b0; k < e0; ++k) ss += (y[k] - (a + b * x[k])) * (y[k] - (a + b * x[k]));
            total += std::sqrt(ss / count);   // residuals of a least-squares line have mean 0
        }
        return total / divisor;
    }
    SPECDATA_RECORD saved_data_;
    int saved_num_ = 0, saved_primary_ = 0, saved_segments_ = 32;
};

TEST_F(NoiseLevel, ThirtyTwoSegmentsLeaveTheTailOutOfTheNoiseButNotTheMean) {
    LOAD(1000, 1000);
    // 1000 / 32 rounds to 31 points a segment, and 32 * 31 = 992, so the last eight points lie in
    // no segment. Their spikes alone add 8 * 90000 / 1000 = 720 to the mean but must not touch the
    // noise.
    for (int i = 992; i < 1000; ++i) SPECDATA.Y[0][static_cast<std::size_t>(i)] = 90000.0f;   // points 993..1000
    std::vector<std::pair<int, int>> segs;
    for (int s = 0; s < 32; ++s) segs.push_back({31 * s, 31});
    float noise = -1.0f, mean = -1.0f;
    FIND_NOISE_STDDEV(noise, mean);
    EXPECT_EQ(NOISE_SEGMENTS, 32);
    EXPECT_NEAR(noise, REFERENCE(segs, 32), 1e-3);
    double sum = 0.0;
    for (float v : SPECDATA.Y[0]) sum += static_cast<double>(v);
    EXPECT_NEAR(mean, sum / 1000.0, 0.05);
}

TEST_F(NoiseLevel, ShortSpectrumHalvesTheSegmentCountForTheRestOfTheRun) {
    LOAD(60, 60);   // L = 2 at 32 segments, so 16 segments of 4, the last one empty
    float noise = -1.0f, mean = -1.0f;
    FIND_NOISE_STDDEV(noise, mean);
    EXPECT_EQ(NOISE_SEGMENTS, 16);
    std::vector<std::pair<int, int>> segs;
    for (int s = 0; s < 15; ++s) segs.push_back({4 * s, 4});
    // Fifteen segments are summed but the divisor is 16: the empty last one lowers the average.
    EXPECT_NEAR(noise, REFERENCE(segs, 16), 1e-3);

    // 1000 / 16 = 62.5 rounds up to 63, and 15 * 63 = 945 leaves 55 points for the last segment,
    // which weighs as much as a full one.
    LOAD(1000, 1000);   // now L = 63: segments 0..14 of 63, segment 15 of points 946..1000
    FIND_NOISE_STDDEV(noise, mean);
    EXPECT_EQ(NOISE_SEGMENTS, 16);
    segs.clear();
    for (int s = 0; s < 15; ++s) segs.push_back({63 * s, 63});
    segs.push_back({945, 55});
    EXPECT_NEAR(noise, REFERENCE(segs, 16), 1e-3);
}

TEST_F(NoiseLevel, UnusableSpectraLeaveTheOutputsAlone) {
    float noise = 7.0f, mean = 8.0f;
    FIND_NOISE_STDDEV(noise, mean);   // nothing loaded
    for (int n : {0, 1, 2}) {          // too short for any segment: must return, not spin
        LOAD(n, n);
        FIND_NOISE_STDDEV(noise, mean);
    }
    LOAD(100, 100);
    // Slots are numbered from 1 and only one is loaded.
    PRIMARY_SPEC = 2;                  // beyond NUM_SPECTRA
    FIND_NOISE_STDDEV(noise, mean);
    EXPECT_EQ(noise, 7.0f);
    EXPECT_EQ(mean, 8.0f);
    // Spectra too short for any segment count must not leave a lowered count behind.
    EXPECT_EQ(NOISE_SEGMENTS, 32);
}

TEST_F(NoiseLevel, CountBeyondTheStoredPointsIsCut) {
    LOAD(100, 5000);   // NUMDATA claims more points than the arrays hold
    float noise = -1.0f, mean = -1.0f;
    FIND_NOISE_STDDEV(noise, mean);
    std::vector<std::pair<int, int>> segs;
    // The length comes from the 100 stored points; the claimed 5000 would give 156 a segment. The
    // last four points fall outside, as 32 * 3 = 96.
    for (int s = 0; s < 32; ++s) segs.push_back({3 * s, 3});   // 100 / 32 rounds to 3
    EXPECT_NEAR(noise, REFERENCE(segs, 32), 1e-3);
}

TEST(FloatSize, Fixed64KeepsDigitsBeyondAFloat) {
    // These digits go past the roughly seven a float holds, so a detour through 32 bits would
    // change the text.
    EXPECT_EQ(FORMAT_FIXED64(0.00123456789012, 13, 11), "0.00123456789");
    EXPECT_EQ(FORMAT_FIXED64(1.0 / 3.0, 15, 12), " 0.333333333333");
    EXPECT_EQ(FORMAT_FIXED64(-2.5, 4, 0), " -3.");
    EXPECT_EQ(FORMAT_FIXED64(12345.678, 5, 1), "*****");
}

}  // namespace
