#include "xray/CreatingTheoreticalSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "xray/XrayDataAndFileManager.h"

namespace {

namespace fs = std::filesystem;

struct REFLECTION { float t1, t2, intensity; };

// One pattern holding the given reflections (positions set directly, as the store holds
// them after an import), singlet mode.
void ONE_PATTERN(const std::vector<REFLECTION>& reflections) {
    int slots = std::max(static_cast<int>(reflections.size()), 1);
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(1, slots, DIFF_MAKE_ANEW, ok);
    NUM_DIFF_FILES = 1;
    auto& d = DIFF_FILE_ARRAYS;
    d.NUMDATA[0] = static_cast<int>(reflections.size());
    for (std::size_t j = 0; j < reflections.size(); ++j) {
        d.TTHETA[0][j] = {reflections[j].t1, reflections[j].t2};
        d.INTENS[0][j] = reflections[j].intensity;
    }
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
}

bool COMPUTE(float lower, float upper, float width = 0.02f) {
    return CREATE_THEORETICAL_WITH_DIFF(THEO_COMPUTE, {lower, upper}, THEO_STEP, width, 1, "");
}

TEST(TheoreticalSpectrum, DefaultRangeGives8500PointsFrom5To8999) {
    ONE_PATTERN({{20.0f, 20.05f, 100.0f}});
    ASSERT_TRUE(COMPUTE(5.0f, 90.0f));
    ASSERT_EQ(NUM_PROFILE_PTS, 8500);
    ASSERT_EQ(PROFILE.size(), 8500u);
    EXPECT_EQ(PROFILE.front()[0], 5.0f);
    EXPECT_NEAR(PROFILE.back()[0], 89.99f, 1e-4f);
    const auto lines = THEO_SPECTRUM_LINES();
    ASSERT_EQ(lines.size(), 8500u);
    EXPECT_EQ(lines.front(), "5.000000,0.00000000000");   // far from the reflection
}

TEST(TheoreticalSpectrum, GaussianHeightsMatchHandValues) {
    // one reflection at 20.00, intensity 100, width 0.02: 100 exp(-(dx/0.02)^2)
    ONE_PATTERN({{20.0f, 20.05f, 100.0f}});
    ASSERT_TRUE(COMPUTE(19.98f, 20.03f));
    ASSERT_EQ(NUM_PROFILE_PTS, 5);
    // dx = -0.02, -0.01, 0, 0.01, 0.02: 100 e^-1, 100 e^-1/4, 100, ...
    const float expected[] = {36.787944f, 77.880078f, 100.0f, 77.880078f, 36.787944f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(PROFILE[static_cast<std::size_t>(i)][1], expected[i], 5e-3f) << i;

    // a negative width gives the same spectrum
    const auto positive = PROFILE;
    ASSERT_TRUE(COMPUTE(19.98f, 20.03f, -0.02f));
    EXPECT_EQ(PROFILE, positive);

    // doublet mode adds half the intensity at the second position
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    ASSERT_TRUE(COMPUTE(19.98f, 20.03f));
    EXPECT_NEAR(PROFILE[2][1], 100.0f + 50.0f * std::exp(-6.25f), 2e-3f);   // 0.05 from the second
    EXPECT_NEAR(PROFILE[4][1], 36.787944f + 50.0f * std::exp(-2.25f), 5e-3f);   // 0.03 from the second
}

TEST(TheoreticalSpectrum, RangesAndOddInput) {
    // 10 to 10.02: exactly two points, 10.00 and 10.01
    ONE_PATTERN({{10.0f, 10.0f, 50.0f}});
    ASSERT_TRUE(COMPUTE(10.0f, 10.02f));
    ASSERT_EQ(NUM_PROFILE_PTS, 2);
    EXPECT_EQ(PROFILE[0][0], 10.0f);
    EXPECT_NEAR(PROFILE[1][0], 10.01f, 1e-5f);

    // upper at or below lower: no points, nothing to write
    for (float upper : {10.0f, 9.0f}) {
        ASSERT_TRUE(COMPUTE(10.0f, upper));
        EXPECT_LE(NUM_PROFILE_PTS, 0);
        EXPECT_TRUE(PROFILE.empty());
        EXPECT_FALSE(CREATE_THEORETICAL_WITH_DIFF(THEO_WRITE, {10.0f, upper}, THEO_STEP, 0.02f, 1, "x.txt"));
    }

    // a pattern without reflections: zeros throughout
    ONE_PATTERN({});
    ASSERT_TRUE(COMPUTE(5.0f, 6.0f));
    for (const auto& p : PROFILE) EXPECT_EQ(p[1], 0.0f);

    // a reflection with no real position adds nothing instead of turning every point NaN
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ONE_PATTERN({{nan, nan, 100.0f}, {5.02f, 5.02f, 10.0f}});
    ASSERT_TRUE(COMPUTE(5.0f, 5.05f));
    for (const auto& p : PROFILE) EXPECT_TRUE(std::isfinite(p[1]));
    EXPECT_EQ(PROFILE[2][1], 10.0f);

    // width 0: the intensity on the reflection's own point only
    ONE_PATTERN({{5.0f, 5.0f, 10.0f}});
    ASSERT_TRUE(COMPUTE(5.0f, 5.03f, 0.0f));
    EXPECT_EQ(PROFILE[0][1], 10.0f);
    EXPECT_EQ(PROFILE[1][1], 0.0f);

    // no such pattern, or an absurd range: nothing computed
    EXPECT_FALSE(CREATE_THEORETICAL_WITH_DIFF(THEO_COMPUTE, {5.0f, 90.0f}, THEO_STEP, 0.02f, 2, ""));
    EXPECT_FALSE(COMPUTE(0.0f, 1.0e9f));
    EXPECT_TRUE(PROFILE.empty());
}

TEST(TheoreticalSpectrum, WritesXCommaIntensityLines) {
    const fs::path file = fs::temp_directory_path() / "vx_theo_test.txt";
    fs::remove(file);
    ONE_PATTERN({{10.01f, 10.01f, 22.0f}});
    ASSERT_TRUE(COMPUTE(10.0f, 10.02f));
    ASSERT_TRUE(CREATE_THEORETICAL_WITH_DIFF(THEO_WRITE, {10.0f, 10.02f}, THEO_STEP, 0.02f, 1,
                                             file.string() + "   "));   // trailing blanks dropped
    const auto bytes = READ_FILE_BYTES(file.string());
    ASSERT_TRUE(bytes);
    // 22 exp(-(0.01 / 0.02)^2) = 17.1336 one step before the reflection
    EXPECT_EQ(bytes->substr(0, 14), "10.00000,17.13");
    EXPECT_EQ(bytes->substr(bytes->find("\r\n")), "\r\n10.01000,22.00000\r\n");
    fs::remove(file);
}

TEST(TheoreticalSpectrum, FieldsFallBackToTheirDefaults) {
    const struct { const char* text; float expected; } cases[] = {
        {"", 0.02f}, {"abc", 0.02f}, {"7,5", 7.0f}, {"  12 x", 12.0f}, {".5", 0.5f}, {"-3", -3.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(FIELD_REAL_OR(c.text, 0.02f), c.expected) << c.text;
}

}  // namespace
