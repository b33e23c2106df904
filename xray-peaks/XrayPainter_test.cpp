#include "xray-peaks/XrayPainter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plot/PlotTestSupport.h"

namespace {

// One spectrum, x 0..100 step 1, drawn in a band of 1000 by 400 pixels that shows
// x 0..100 and y 0..1000: pixel x = 10 x, pixel y = 400 - 0.4 y. The main view shows
// all of it; the strip shows x 0..100, y 0..10 in the box 0,450 .. 1000,500.
class XrayPainter : public ::testing::Test {
  protected:
    void SetUp() override {
        RESET_PLOT_STATE();
        std::vector<float> y(101, 100.0f);
        y[50] = 500.0f;
        PUT_SPECTRUM(RAMP(101, 0.0f, 1.0f), y);
        PRIMARY_SPEC = 1;
        auto& D = SPEC_DISPLAY_ARRAYS;
        D.MADE = true;
        D.MAX_SPEC_RGNS = 1;
        D.HRGN = {PIXEL_BOX{0, 0, 1000, 400}};
        D.MIN_HORZ = {0.0f};
        D.MAX_HORZ = {100.0f};
        D.MIN_VERT = {0.0f};
        D.MAX_VERT = {1000.0f};
        D.INMS = D.INMP = {{0.0f, 1000.0f}};
        MAIN_RGN_WINDOW = VIEW_WINDOW{0.0f, 100.0f, 0.0f, 1000.0f};
        SEC_RGN_WINDOW = VIEW_WINDOW{0.0f, 100.0f, 0.0f, 10.0f};
        for (int k = 0; k < 50; ++k) RAND_BRUSH[static_cast<std::size_t>(k)] = {0.02f * static_cast<float>(k), 0.5f, 1.0f};
        RAND_BRUSH[0] = {1.0f, 0.0f, 0.0f};
        PREFERENCES.HKL_PEN_SIZE = 1;
        PREFERENCES.PEAK_PEN_SIZE = 2;
        PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
        PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        PREFERENCES.WAVELENGTH2 = 1.544390f;
    }
    void TearDown() override {
        DIFF_FILE_ARRAYS = DIFF_FILE_ARRAYS_RECORD{};
        NUM_DIFF_FILES = 0;
        CURRENT_DIFF = 0;
        PREFERENCES = PREFERENCES_RECORD{};
        RESET_PLOT_STATE();
    }
    // Patterns with the same three reflections: x 20, 50 and 120 (out of view) with
    // intensities 50, 100 and 400; second-wavelength positions 0.5 higher.
    static void PATTERNS(int n) {
        auto& D = DIFF_FILE_ARRAYS;
        D = DIFF_FILE_ARRAYS_RECORD{};
        D.MADE = true;
        D.NREFL = 3;
        for (int f = 0; f < n; ++f) {
            D.NUMDATA.push_back(3);
            D.BRUSH.push_back(5);
            D.TTHETA.push_back({{20.0f, 20.5f}, {50.0f, 50.5f}, {120.0f, 120.5f}});
            D.INTENS.push_back({50.0f, 100.0f, 400.0f});
            D.ACTIVE.push_back({0, 0});
        }
        NUM_DIFF_FILES = n;
    }
    static std::vector<PEN_MOVE> LINES_OF_TEST_PATTERN() {
        // base at y 0 (pixel 400); tops at 50/100 and 100/100 and 400/100 of the
        // spectrum's highest 500 in view: 250, 500 and 2000
        return {{false, 200, 400}, {true, 200, 300}, {false, 500, 400}, {true, 500, 200},
                {false, 1200, 400}, {true, 1200, -400}};
    }
};

bool SAME(const std::vector<PEN_MOVE>& a, const std::vector<PEN_MOVE>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].DRAW != b[i].DRAW || a[i].X != b[i].X || a[i].Y != b[i].Y) return false;
    return true;
}

struct PEN_LOOK { int style, width, r, g, b; };
void EXPECT_LOOK(const PAINT_STROKE& s, PEN_LOOK look, const char* what) {
    EXPECT_EQ(s.STYLE, look.style) << what;
    EXPECT_EQ(s.WIDTH, look.width) << what;
    EXPECT_EQ(int(s.R), look.r) << what;
    EXPECT_EQ(int(s.G), look.g) << what;
    EXPECT_EQ(int(s.B), look.b) << what;
}

TEST_F(XrayPainter, HklScaleIsTheStrongestReflectionInView) {
    PATTERNS(1);
    float s = 0.0f;
    GET_SCALE_FOR_HKL_PLOT(s, 1);
    EXPECT_EQ(s, 100.0f);            // 400 lies at x 120, beyond the data
    GET_SCALE_FOR_HKL_PLOT(s, 2);
    EXPECT_EQ(s, 100.0f);            // no such pattern
    GET_SCALE_FOR_HKL_PLOT(s, 0);
    EXPECT_EQ(s, 100.0f);
    MAIN_RGN_WINDOW.XMIN = 60.0f;    // nothing of the pattern in view
    GET_SCALE_FOR_HKL_PLOT(s, 1);
    EXPECT_EQ(s, 1e-5f);
    MAIN_RGN_WINDOW.XMIN = 19.5f;    // the first point in view is x 20: both ends count
    MAIN_RGN_WINDOW.XMAX = 20.0f;
    GET_SCALE_FOR_HKL_PLOT(s, 1);
    EXPECT_EQ(s, 50.0f);
}

TEST_F(XrayPainter, HklLinesPassesColoursAndOrder) {
    PATTERNS(3);
    auto& D = DIFF_FILE_ARRAYS;
    D.ACTIVE[0] = {1, 1};   // active
    D.ACTIVE[1] = {1, 0};   // selected, not active
    D.ACTIVE[2] = {0, 1};   // active and current
    D.BRUSH[1] = 0;         // limited to entry 2
    CURRENT_DIFF = 3;
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    const auto strokes = HKL_LINE_STROKES();
    ASSERT_EQ(strokes.size(), 7u);
    const PEN_LOOK outline{STROKE_SOLID, 2, 10, 10, 10};
    EXPECT_LOOK(strokes[0], outline, "pattern 2 outline");
    EXPECT_LOOK(strokes[1], {STROKE_SOLID, 1, 5, 128, 255}, "pattern 2 colour, entry 2");
    EXPECT_LOOK(strokes[2], outline, "pattern 1 outline");
    EXPECT_LOOK(strokes[3], {STROKE_SOLID, 1, 0, 255, 0}, "pattern 1 green");
    EXPECT_LOOK(strokes[4], outline, "current outline");
    EXPECT_LOOK(strokes[5], {STROKE_SOLID, 1, 255, 0, 0}, "current red");
    EXPECT_LOOK(strokes[6], {STROKE_DASH, 1, 191, 0, 0}, "second wavelength");
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(SAME(strokes[static_cast<std::size_t>(i)].MOVES, LINES_OF_TEST_PATTERN())) << i;
    // second wavelength: x 0.5 higher, half height
    const std::vector<PEN_MOVE> half = {{false, 205, 400}, {true, 205, 350}, {false, 505, 400}, {true, 505, 300},
                                        {false, 1205, 400}, {true, 1205, 0}};
    EXPECT_TRUE(SAME(strokes[6].MOVES, half));

    PREFERENCES.HKL_PEN_SIZE = 3;
    const auto wide = HKL_LINE_STROKES();
    EXPECT_EQ(wide[4].WIDTH, 4);
    EXPECT_EQ(wide[5].WIDTH, 3);
    EXPECT_EQ(wide[6].WIDTH, 2);
}

TEST_F(XrayPainter, HklLinesOfTheCurrentPatternFollowItsFlags) {
    PATTERNS(1);
    CURRENT_DIFF = 1;
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    DIFF_FILE_ARRAYS.BRUSH[0] = 57;   // limited to entry 50
    DIFF_FILE_ARRAYS.ACTIVE[0] = {1, 0};
    auto strokes = HKL_LINE_STROKES();   // selected only: its own colour, no second wavelength
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_LOOK(strokes[1], {STROKE_SOLID, 1, 250, 128, 255}, "entry 50");
    DIFF_FILE_ARRAYS.ACTIVE[0] = {0, 0};
    EXPECT_TRUE(HKL_LINE_STROKES().empty());
    // mirrored axis: pixel x = 1000 - 10 x
    DIFF_FILE_ARRAYS.ACTIVE[0] = {0, 1};
    PREFERENCES.X_DIRECTION = 2;
    strokes = HKL_LINE_STROKES();
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].MOVES[0].X, 800);
    EXPECT_EQ(strokes[0].MOVES[3].X, 500);
    // the view beside the data: lines end at y 0
    PREFERENCES.X_DIRECTION = 1;
    MAIN_RGN_WINDOW.XMIN = 200.0f;
    MAIN_RGN_WINDOW.XMAX = 300.0f;
    strokes = HKL_LINE_STROKES();
    ASSERT_FALSE(strokes.empty());
    for (const auto& m : strokes[0].MOVES) EXPECT_EQ(m.Y, 400);
    // nothing to draw without patterns or without a primary spectrum
    NUM_DIFF_FILES = 0;
    EXPECT_TRUE(HKL_LINE_STROKES().empty());
    NUM_DIFF_FILES = 1;
    PRIMARY_SPEC = 2;
    EXPECT_TRUE(HKL_LINE_STROKES().empty());
}

TEST_F(XrayPainter, SecondWavelengthPosition) {
    const struct { float x0, shift; } cases[] = {{30.0f, 0.076f}, {60.0f, 0.164f}};
    for (const auto& c : cases) {
        float x2 = 0.0f;
        ASSERT_TRUE(KALPHA2_POSITION(c.x0, x2));
        EXPECT_NEAR(x2 - c.x0, c.shift, 1.5e-3f) << c.x0;
    }
    float x2 = -1.0f;
    EXPECT_FALSE(KALPHA2_POSITION(179.0f, x2));   // the second wavelength would pass 180 degrees
    PREFERENCES.WAVELENGTH1 = 0.0f;
    EXPECT_FALSE(KALPHA2_POSITION(30.0f, x2));
    EXPECT_EQ(x2, -1.0f);
}

TEST_F(XrayPainter, GaussianCurveDrawsOnlyWhereItRises) {
    // A 100, width 2 at x 50 over background 10: values 110 at 50, 87.88 at 49 and 51,
    // ... 10.19 at 45, 10.012 at 44, 10.0005 at 43: steps above 0.1 end between 44 and 45
    const auto strokes = PEAK_CURVE_STROKES({100.0f, 2.0f, 50.0f, 10.0f});
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_LOOK(strokes[0], {STROKE_SOLID, 2, 0, 0, 255}, "singlet");
    const auto& m = strokes[0].MOVES;
    ASSERT_EQ(m.size(), 101u);
    EXPECT_FALSE(m[0].DRAW);
    for (int k = 1; k <= 100; ++k) EXPECT_EQ(m[static_cast<std::size_t>(k)].DRAW, k >= 45 && k <= 56) << k;
    EXPECT_EQ(m[50].X, 500);
    EXPECT_EQ(m[50].Y, 400 - 44);   // 110 * 0.4
    EXPECT_EQ(m[49].Y, 400 - static_cast<int>(std::lround(0.4 * (10.0 + 100.0 * std::exp(-0.25)))));

    const auto faint = PEAK_CURVE_STROKES({0.1f, 2.0f, 50.0f, 10.0f});
    for (const auto& mv : faint[0].MOVES) EXPECT_FALSE(mv.DRAW);
    MAIN_RGN_WINDOW.XMIN = 200.0f;   // view beside the data: the first point only
    MAIN_RGN_WINDOW.XMAX = 300.0f;
    EXPECT_EQ(PEAK_CURVE_STROKES({100.0f, 2.0f, 50.0f, 10.0f})[0].MOVES.size(), 1u);
}

TEST_F(XrayPainter, LorentzianDoubletAndShapesWithoutProfile) {
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_LORENTZ;
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    const auto strokes = PEAK_CURVE_STROKES({400.0f, 2.0f, 50.0f, 0.0f});
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_LOOK(strokes[0], {STROKE_SOLID, 2, 255, 0, 0}, "first wavelength");
    EXPECT_LOOK(strokes[1], {STROKE_SOLID, 2, 0, 255, 0}, "second wavelength");
    EXPECT_LOOK(strokes[2], {STROKE_SOLID, 2, 0, 0, 255}, "sum");
    // at its centre the Lorentzian is A (w / 2 pi) / (w / 2)^2 = 400 / pi = 127.3
    EXPECT_EQ(strokes[0].MOVES[50].Y, 400 - 51);
    // the sum lies above each part
    for (std::size_t k = 0; k < 101; ++k) EXPECT_LE(strokes[2].MOVES[k].Y, strokes[0].MOVES[k].Y) << k;

    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_PSEUDO_VOIGT;
    EXPECT_TRUE(PEAK_CURVE_STROKES({400.0f, 2.0f, 50.0f, 0.0f}).empty());
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    PREFERENCES.DOUBLET_MODE = 3;
    EXPECT_TRUE(PEAK_CURVE_STROKES({400.0f, 2.0f, 50.0f, 0.0f}).empty());
    // no second-wavelength position: the first peak alone
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.WAVELENGTH1 = 0.0f;
    EXPECT_EQ(PEAK_CURVE_STROKES({400.0f, 2.0f, 50.0f, 0.0f}).size(), 1u);
}

TEST_F(XrayPainter, TicksSpanTheStripAtThePeakPositions) {
    const float locs[] = {25.0f, 80.5f};
    MAIN_RGN_WINDOW.XMIN = 70.0f;   // the main view's zoom does not matter
    auto strokes = PEAK_TICK_STROKES(locs, 2);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_LOOK(strokes[0], {STROKE_DASH_DOT_DOT, 1, 0, 0, 255}, "ticks");
    EXPECT_TRUE(SAME(strokes[0].MOVES, {{false, 250, 500}, {true, 250, 450}, {false, 805, 500}, {true, 805, 450}}));
    PREFERENCES.X_DIRECTION = 2;
    EXPECT_EQ(PEAK_TICK_STROKES(locs, 1)[0].MOVES[0].X, 750);
    EXPECT_TRUE(PEAK_TICK_STROKES(locs, 0).empty());
}

}  // namespace
