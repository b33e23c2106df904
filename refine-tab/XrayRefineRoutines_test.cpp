#include "refine-tab/XrayRefineRoutines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shell/Veldrimaxglobals.h"

namespace {

TEST(CreateRoundError, WorkedTable) {
    const struct { float value, error; const char* text; } cases[] = {
        {5.43214f, 0.00031f, "5.4321(3)"},   {90.1234f, 0.05f, "90.12(5)"},
        {7.1234f, 0.0096f, "7.12(1)"},       {0.0543f, 0.0002f, "0.0543(2)"},
        {12.34f, 0.3f, "12.3(3)"},           {12.3f, 0.95f, "12.3(10)"},
        {1234.56f, 2.3f, "1235(2)"},         {1234.56f, 25.0f, "1230(30)"},
        {1234.5678f, 0.00003f, "1234.568(3)"}, {90.0f, 0.0f, "90"},
        {3.0f, 5.0f, "ERROR"},               {0.34f, 0.3f, "ERROR"},
        // the further edge cases: both zero, carry to the next power of ten, whole-number
        // errors, an error equal to the value, bad numbers
        {0.0f, 0.0f, "0"},                   {123.4f, 9.5f, "123(10)"},
        {95.3f, 1.7f, "95(2)"},              {5.4321f, 0.0f, "5.4321"},
        {2.5f, 2.5f, "ERROR"},               {-5.0f, 1.0f, "ERROR"},
        {5.0f, -0.1f, "ERROR"},              {NAN, 0.1f, "ERROR"},
        {5.0f, NAN, "ERROR"},                {INFINITY, 0.0f, "ERROR"},
        {60.0f, 0.0f, "60"},                 {100.0f, 10.0f, "100(10)"},
    };
    for (const auto& c : cases) {
        const std::string out = CREATE_ROUND_ERROR(c.value, c.error);
        ASSERT_EQ(out.size(), 20u) << c.text;
        std::string expected = c.text;
        expected.resize(20, ' ');
        EXPECT_EQ(out, expected) << c.value << " " << c.error;
    }
}

TEST(CreateRoundError, LongTextIsCutAtTwentyCharacters) {
    // an error far below the printed digits: the value text ends at its last digit
    const std::string out = CREATE_ROUND_ERROR(1234567.0f, 1.0e-20f);
    EXPECT_EQ(out.size(), 20u);
    EXPECT_EQ(out.rfind("1234567.", 0), 0u) << out;
}

struct Reflections {
    std::vector<std::array<int, 3>> hkl;
    std::vector<float> d;
    std::vector<std::array<float, 2>> tt;
};

D_AND_TT_SETTINGS Copper(int mode = 2) {
    D_AND_TT_SETTINGS s;
    s.wavelength1 = 1.540562f;
    s.wavelength2 = 1.544390f;
    s.doublet_mode = mode;
    s.dtype = DTYPE_XRAY_ANGLE;
    return s;
}

TEST(CaluateDAndTT, WorkedValues) {
    const struct { std::array<float, 6> cell; std::array<int, 3> hkl; float d, tt1, tt2; } cases[] = {
        {{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {1, 1, 1}, 2.886751f, 30.952f, 31.031f},
        {{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {2, 0, 0}, 2.500000f, 35.891f, 35.983f},
        {{4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f}, {1, 0, 0}, 4.255129f, 20.859f, 20.911f},
        {{4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f}, {1, 0, 1}, 3.343425f, 26.640f, 26.707f},
    };
    for (const float shift : {0.0f, 0.05f}) {
        for (const auto& c : cases) {
            Reflections r;
            r.hkl = {c.hkl};
            ASSERT_TRUE(CALUATE_D_AND_TT(c.cell, shift, r.hkl, Copper(), r.d, r.tt));
            EXPECT_NEAR(r.d[0], c.d, 2e-6f * c.d);
            EXPECT_NEAR(r.tt[0][0], c.tt1 - shift, 6e-4f);
            EXPECT_NEAR(r.tt[0][1], c.tt2 - shift, 6e-4f);
        }
    }
}

TEST(CaluateDAndTT, ModesAndEnergyData) {
    const std::array<float, 6> cubic{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    Reflections r;
    r.hkl = {{1, 1, 1}, {2, 0, 0}};
    ASSERT_TRUE(CALUATE_D_AND_TT(cubic, 0.1f, r.hkl, Copper(1), r.d, r.tt));
    for (const auto& t : r.tt) EXPECT_EQ(t[0], t[1]);               // singlet: the shifted angle twice
    EXPECT_NEAR(r.tt[0][0], 30.852f, 6e-4f);

    r.tt = {{1.0f, -7.0f}, {2.0f, -8.0f}};                          // other mode: slot 2 untouched
    ASSERT_TRUE(CALUATE_D_AND_TT(cubic, 0.0f, r.hkl, Copper(5), r.d, r.tt));
    EXPECT_EQ(r.tt[0][1], -7.0f);
    EXPECT_EQ(r.tt[1][1], -8.0f);

    D_AND_TT_SETTINGS ed = Copper(2);
    ed.dtype = DTYPE_XRAY_ENERGY;
    ed.detector_angle = 10.0f;
    ASSERT_TRUE(CALUATE_D_AND_TT(cubic, 0.3f, r.hkl, ed, r.d, r.tt));  // no zero shift for energies
    EXPECT_NEAR(r.tt[0][0], 24.639f, 6e-4f);
    EXPECT_EQ(r.tt[0][0], r.tt[0][1]);
    EXPECT_NEAR(r.d[0], 2.886751f, 6e-6f);
}

TEST(CaluateDAndTT, FailuresKeepPreviousValuesAndImpossibleReflectionsAreNaN) {
    Reflections r;
    r.hkl = {{1, 1, 1}};
    r.d = {9.0f};
    r.tt = {{8.0f, 7.0f}};
    EXPECT_FALSE(CALUATE_D_AND_TT({0, 0, 0, 0, 0, 0}, 0.0f, r.hkl, Copper(), r.d, r.tt));
    EXPECT_FALSE(CALUATE_D_AND_TT({3, 4, 5, 90, 90, 0}, 0.0f, r.hkl, Copper(), r.d, r.tt));   // flat cell
    EXPECT_EQ(r.d[0], 9.0f);
    EXPECT_EQ(r.tt[0][0], 8.0f);
    EXPECT_EQ(r.tt[0][1], 7.0f);

    Reflections none;
    EXPECT_TRUE(CALUATE_D_AND_TT({5, 5, 5, 90, 90, 90}, 0.0f, none.hkl, Copper(), none.d, none.tt));
    EXPECT_TRUE(none.d.empty());

    // 0 0 0 has no d-spacing; 5 5 5 of a 2 A cell lies beyond 2-theta 180 at copper
    Reflections odd;
    odd.hkl = {{0, 0, 0}, {5, 5, 5}, {1, 0, 0}};
    ASSERT_TRUE(CALUATE_D_AND_TT({2, 2, 2, 90, 90, 90}, 0.0f, odd.hkl, Copper(), odd.d, odd.tt));
    EXPECT_TRUE(std::isnan(odd.d[0]));
    EXPECT_TRUE(std::isnan(odd.tt[0][0]) && std::isnan(odd.tt[0][1]));
    EXPECT_TRUE(std::isfinite(odd.d[1]));
    EXPECT_TRUE(std::isnan(odd.tt[1][0]) && std::isnan(odd.tt[1][1]));
    EXPECT_TRUE(std::isfinite(odd.tt[2][0]));

    D_AND_TT_SETTINGS ed = Copper();
    ed.dtype = DTYPE_XRAY_ENERGY;
    ed.detector_angle = 0.0f;
    ASSERT_TRUE(CALUATE_D_AND_TT({2, 2, 2, 90, 90, 90}, 0.0f, odd.hkl, ed, odd.d, odd.tt));
    EXPECT_TRUE(std::isnan(odd.tt[2][0]));
}

TEST(DSpacingRule, AngleAndEnergyData) {
    // positions of a cubic cell a = 5 computed above: d of 111 and 200
    const struct { float x; float d; } angle[] = {{30.952f, 2.886751f}, {35.891f, 2.5f}};
    for (const auto& c : angle) {
        float d = 0.0f;
        ASSERT_TRUE(D_SPACING_OF_POSITION(c.x, DTYPE_XRAY_ANGLE, 1.540562f, d));
        EXPECT_NEAR(d, c.d, 1e-4f);
    }
    float d = 0.0f;
    ASSERT_TRUE(D_SPACING_OF_POSITION(24.639f, DTYPE_XRAY_ENERGY, 10.0f, d));
    EXPECT_NEAR(d, 2.886751f, 1e-4f);

    // the denominator never goes below 1e-6
    ASSERT_TRUE(D_FROM_TWO_THETA(0.0f, 1.5f, d));
    EXPECT_FLOAT_EQ(d, 1.5e6f);
    ASSERT_TRUE(D_FROM_ENERGY(-3.0f, 10.0f, d));
    EXPECT_FLOAT_EQ(d, 12.39842e6f);

    // no wavelength or detector angle: d stays as it was
    d = 7.0f;
    EXPECT_FALSE(D_FROM_TWO_THETA(30.0f, 0.0f, d));
    EXPECT_FALSE(D_FROM_TWO_THETA(30.0f, NAN, d));
    EXPECT_FALSE(D_FROM_ENERGY(20.0f, -1.0f, d));
    EXPECT_FALSE(D_SPACING_OF_POSITION(20.0f, DTYPE_XRAY_ENERGY, 0.0f, d));
    EXPECT_EQ(d, 7.0f);
}

}  // namespace
