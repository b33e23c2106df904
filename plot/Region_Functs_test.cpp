/*
 * Checks how a region's world coordinates are turned into pixels and back, and how the two hit
 * tests treat its border. The regions have simple scales, so the expected pixels can be worked out
 * by hand. PREFERENCES.X_DIRECTION is shared by the tests and steers the conversions, so a test
 * that changes it puts it back to 1 before it ends.
 */
#include "plot/PlotTestSupport.h"
#include "plot/Region_Functs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Takes the x pair before the y pair, while PIXEL_BOX goes left, top, right, bottom.
RGN_VIEW REGION(PIXEL_BOX b, float x0, float x1, float y0, float y1) {
    RGN_VIEW r;
    r.BOX = b;
    r.XMIN = x0; r.XMAX = x1; r.YMIN = y0; r.YMAX = y1;
    return r;
}
}  // namespace

TEST(Region_Functs, WorldToPixelsBothDirections) {
    // Box 100..500 x 50..250, window x 0..400 (1 px per unit), y 0..100 (2 px per unit).
    const RGN_VIEW r = REGION({100, 50, 500, 250}, 0.0f, 400.0f, 0.0f, 100.0f);
    // The offset from the edge is rounded, halves away from zero, before it is added or
    // subtracted. In direction 1, x 2.5 gives 100 + 3 = 103 and x -2.5 gives 97; y 1.25 is 2.5
    // rows, so 250 - 3 = 247. Direction 2 counts x from the right edge: 500 - 3 = 497.
    const struct { int dir; float X, Y; int px, py; } cases[] = {
        {1, 0.0f, 0.0f, 100, 250},   {1, 400.0f, 100.0f, 500, 50}, {1, 2.5f, 1.25f, 103, 247},
        {1, -2.5f, -1.25f, 97, 253}, {2, 0.0f, 0.0f, 500, 250},   {2, 400.0f, 100.0f, 100, 50},
        {2, 2.5f, 50.0f, 497, 150},  {2, -2.5f, 0.0f, 503, 250},
    };
    for (const auto& c : cases) {
        PREFERENCES.X_DIRECTION = c.dir;
        int px = -1, py = -1;
        CONVERT_WORLD_TO_PIXELS(r, c.X, c.Y, px, py);
        EXPECT_EQ(px, c.px) << c.dir << " " << c.X;
        EXPECT_EQ(py, c.py) << c.dir << " " << c.Y;
    }
    // EXPECT failures do not leave the test, so this reset is reached even after a mismatch.
    PREFERENCES.X_DIRECTION = 1;
}

TEST(Region_Functs, PixelsToWorldAndRoundTripWithinHalfPixel) {
    const RGN_VIEW r = REGION({10, 20, 710, 320}, 100.0f, 1500.0f, -5.0f, 25.0f);   // 0.5 px per x unit
    for (int dir : {1, 2}) {
        PREFERENCES.X_DIRECTION = dir;
        float x = 0.0f, y = 0.0f;
        bool ok = false;
        // XMIN lies on the left edge in direction 1 and on the right edge in direction 2, so the
        // pixel changes sides while the expected world x stays 100.
        CONVERT_PIXELS_TO_WORLD(r, x, y, dir == 1 ? 10 : 710, 20, ok);
        EXPECT_TRUE(ok);
        EXPECT_FLOAT_EQ(x, 100.0f);
        EXPECT_FLOAT_EQ(y, 25.0f);
        CONVERT_PIXELS_TO_WORLD(r, x, y, dir == 1 ? 710 : 10, 320, ok);
        EXPECT_FLOAT_EQ(x, 1500.0f);
        EXPECT_FLOAT_EQ(y, -5.0f);
        for (float wx = 100.0f; wx <= 1500.0f; wx += 37.3f) {
            int px = 0, py = 0;
            CONVERT_WORLD_TO_PIXELS(r, wx, 3.0f, px, py);
            float bx = 0.0f, by = 0.0f;
            CONVERT_PIXELS_TO_WORLD(r, bx, by, px, py, ok);
            EXPECT_LE(std::fabs(bx - wx), 1.0f + 1e-3f) << dir << " " << wx;   // half a pixel is 1 unit
        }
    }
    PREFERENCES.X_DIRECTION = 1;
}

TEST(Region_Functs, DegenerateWindowsAndDirectionsWriteNothing) {
    RGN_VIEW single = REGION({0, 0, 100, 100}, 5.0f, 5.0f, 0.0f, 1.0f);
    // 77 and 88 are markers that no conversion here would give, so finding them again proves that
    // nothing was written.
    int px = 77, py = 88;
    CONVERT_WORLD_TO_PIXELS(single, 5.0f, 0.5f, px, py);
    EXPECT_EQ(px, 77);
    EXPECT_EQ(py, 88);
    float x = 7.0f, y = 8.0f;
    bool ok = false;
    CONVERT_PIXELS_TO_WORLD(single, x, y, 50, 50, ok);
    // ok turns true although x and y were not written, so it does not tell a caller whether the
    // point was converted.
    EXPECT_TRUE(ok);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 8.0f);

    // Only directions 1 and 2 are mapped; with 3 both conversions leave their outputs alone.
    PREFERENCES.X_DIRECTION = 3;
    RGN_VIEW r = REGION({0, 0, 100, 100}, 0.0f, 10.0f, 0.0f, 10.0f);
    CONVERT_WORLD_TO_PIXELS(r, 5.0f, 5.0f, px, py);
    CONVERT_PIXELS_TO_WORLD(r, x, y, 50, 50, ok);
    EXPECT_EQ(px, 77);
    EXPECT_EQ(x, 7.0f);
    PREFERENCES.X_DIRECTION = 1;

    // A flat y window (all intensities equal) gives a defined row: the bottom.
    RGN_VIEW flat = REGION({0, 0, 100, 100}, 0.0f, 10.0f, 3.0f, 3.0f);
    CONVERT_WORLD_TO_PIXELS(flat, 5.0f, 3.0f, px, py);
    EXPECT_EQ(px, 50);
    EXPECT_EQ(py, 100);
    // Deep zoom: the pixel stays within the platform's coordinate range.
    RGN_VIEW deep = REGION({0, 0, 100, 100}, 0.0f, 1e-6f, 0.0f, 1.0f);
    // Unlimited, the offset would be 1e6 / 1e-6 * 100 = 1e14 pixels, far more than an int holds.
    CONVERT_WORLD_TO_PIXELS(deep, 1.0e6f, 0.0f, px, py);
    EXPECT_LE(px, 1 << 26);
}

TEST(Region_Functs, HitTestsStrictAndInclusive) {
    const RGN_VIEW r = REGION({10, 20, 110, 120}, 0.0f, 100.0f, 0.0f, 100.0f);
    // The points lie on, just inside and just outside the edges of the box 10..110 by 20..120. A
    // point on an edge fails the strict test and passes the inclusive one.
    const struct { PIXEL_POINT p; bool strict, inclusive; } cases[] = {
        {{10, 50}, false, true},  {{50, 20}, false, true},  {{110, 50}, false, true},
        {{50, 120}, false, true}, {{11, 21}, true, true},   {{111, 50}, false, false},
        {{9, 50}, false, false},  {{109, 119}, true, true},
    };
    for (const auto& c : cases) {
        WORLD_POINT w;
        PIXEL_POINT p = c.p;
        // Starts as the opposite of the expected answer, so a call that wrote nothing would fail.
        bool inside = !c.strict;
        IS_IN_REGION(r, IN_RGN_PIXEL_TO_WORLD, w, p, inside);
        EXPECT_EQ(inside, c.strict) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(p.X, c.p.X);   // mode 2 leaves the pixel point alone
        EXPECT_EQ(MOUSEINRGN(c.p, r), c.inclusive) << c.p.X << "," << c.p.Y;
    }
    WORLD_POINT outside{150.0f, 50.0f};
    PIXEL_POINT p{5, 5};
    bool inside = true;
    IS_IN_REGION(r, IN_RGN_WORLD_TO_PIXEL, outside, p, inside);
    EXPECT_FALSE(inside);
    // A world point outside the window sets the pixel point to (0, 0), replacing the 5, 5 it held.
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    WORLD_POINT in{50.0f, 50.0f};
    IS_IN_REGION(r, IN_RGN_WORLD_TO_PIXEL, in, p, inside);
    EXPECT_TRUE(inside);
    // One pixel per unit: x is 10 + 50 = 60, and y counts up from the bottom, 120 - 50 = 70.
    EXPECT_EQ(p.X, 60);
    EXPECT_EQ(p.Y, 70);
    // An unknown mode leaves the flag as the caller set it.
    bool untouched = true;
    IS_IN_REGION(r, 3, in, p, untouched);
    EXPECT_TRUE(untouched);
}
