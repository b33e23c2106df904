#include "shell/StatFncts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(FreeForm, TextsAndFields) {
    const struct { float v; const char* text; } cases[] = {
        {1.0f, "1.000000"},          {123.456f, "123.4560"},      {0.5f, "0.5000000"},
        {-2.5f, "-2.500000"},        {1234567.0f, "1234567."},    {-123456.7f, "-123456.7"},
        {0.0f, "0.0000000E+00"},     {-0.0f, "0.0000000E+00"},    {0.01234f, "0.1234000E-01"},
        {-0.001f, "-0.1000000E-02"}, {12345678.0f, "0.1234568E+08"}, {9999999.0f, "9999999."},
        {1.0e7f, "0.1000000E+08"},   {0.099999994f, "0.9999999E-01"}, {0.099999998f, "0.1000000"},
        {12345665.0f, "0.1234567E+08"},   // exact half: away from zero
    };
    for (const auto& c : cases) EXPECT_EQ(FREE_FORM_TEXT(c.v), c.text) << static_cast<double>(c.v);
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
    EXPECT_EQ(FORMAT_FIXED(2.5f, 4, 0), "  3.");
    EXPECT_EQ(FORMAT_FIXED(-2.5f, 4, 0), " -3.");
    EXPECT_EQ(FORMAT_FIXED(0.125f, 6, 2), "  0.13");
    EXPECT_EQ(FORMAT_FIXED(0.0006f, 5, 3), "0.001");
    EXPECT_EQ(FORMAT_FIXED(std::nanf(""), 4, 1), "****");
}

}  // namespace
