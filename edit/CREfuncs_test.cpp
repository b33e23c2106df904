// Cosmic-ray removal: the automatic sweep on hand-built spikes, the manual zone marks,
// its curve at large x, Apply and the preview's noise.
#include "edit/CREfuncs.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "plot/PlotTestSupport.h"
#include "shell/ProgramSetupAndCleanUp.h"

namespace {

std::vector<float> RampWith(int n, std::initializer_list<std::pair<int, float>> spikes) {
    std::vector<float> y = RAMP(n, 1.0f, 1.0f);   // y of point i is i
    for (auto [point, value] : spikes) y[static_cast<std::size_t>(point - 1)] = value;
    return y;
}

// Park-Miller draw number k (k = 1 is the restart's own draw), worked out independently.
float Draw(int k) {
    std::int64_t seed = 1;
    for (int i = 0; i < k; ++i) seed = seed * 48271 % 2147483647;
    return static_cast<float>(static_cast<double>(seed) / 2147483648.0);
}

}  // namespace

TEST(AutoCre, SpikesAreReplacedByTheLocalFit) {
    struct Case { const char* name; std::vector<float> in; std::vector<int> fixed; };
    const Case cases[] = {
        {"one point", RampWith(40, {{20, 1000.0f}}), {20}},
        {"two points wide", RampWith(40, {{20, 900.0f}, {21, 800.0f}}), {20, 21}},
        {"first and last five stay", RampWith(40, {{3, 500.0f}, {37, 500.0f}}), {}},
    };
    for (const Case& c : cases) {
        std::vector<float> y = c.in;
        REMOVE_COSMIC_RAY_EVENT(y, 40);
        for (int i = 1; i <= 40; ++i) {
            const float want = std::find(c.fixed.begin(), c.fixed.end(), i) != c.fixed.end()
                                   ? static_cast<float>(i) : c.in[static_cast<std::size_t>(i - 1)];
            EXPECT_NEAR(y[static_cast<std::size_t>(i - 1)], want, 2e-3f) << c.name << " point " << i;
        }
    }
}

TEST(AutoCre, ShortSpectraAndTheStrictTest) {
    // Points exactly on a parabola: nothing differs from the fit, so nothing moves.
    std::vector<float> y(30);
    for (int i = 0; i < 30; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>((i - 10) * (i - 10));
    const std::vector<float> parabola = y;
    REMOVE_COSMIC_RAY_EVENT(y, 30);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_NEAR(y[i], parabola[i], 2e-3f);

    RESET_PLOT_STATE();
    LOAD_SPECTRUM(RAMP(9, 1.0f, 1.0f), RampWith(9, {{5, 99.0f}}));
    SPECDATA.Y_EXTREMES[0] = {-1.0f, -1.0f};
    EXPECT_FALSE(AUTO_REMOVE_CRE_PRIMARY());   // 9 points: no centre tested, no undo state; range recomputed
    EXPECT_EQ(SPECDATA.Y[0][4], 99.0f);
    EXPECT_EQ(SPECDATA.Y_EXTREMES[0], (std::array<float, 2>{1.0f, 99.0f}));
    RESET_PLOT_STATE();
    LOAD_SPECTRUM(RAMP(8, 1.0f, 1.0f), RAMP(8, 1.0f, 1.0f));
    EXPECT_FALSE(AUTO_REMOVE_CRE_PRIMARY());
}

TEST(ManualCre, ZoneMarksMoveAsTheClicksSay) {
    struct Case { float click; float left, right; };
    const Case cases[] = {{160.0f, 100.0f, 160.0f}, {150.0f, 150.0f, 200.0f}, {120.0f, 120.0f, 200.0f},
                          {100.0f, 100.0f, 200.0f}, {90.0f, 90.0f, 200.0f},   {250.0f, 100.0f, 250.0f}};
    RESET_PLOT_STATE();
    for (const Case& c : cases) {
        CLEAR_CRE_ZONE();
        MARK_CRE_ZONE_AT(200.0f);
        EXPECT_TRUE(MODE_FLAGS.MANCRE_LEFT_SET);
        EXPECT_FALSE(MODE_FLAGS.MANCRE_RIGHT_SET);
        MARK_CRE_ZONE_AT(100.0f);   // left of the first mark: the first becomes the right one
        ASSERT_EQ(MANCRE_ZONE, (std::array<float, 2>{100.0f, 200.0f}));
        MARK_CRE_ZONE_AT(c.click);
        EXPECT_EQ(MANCRE_ZONE, (std::array<float, 2>{c.left, c.right})) << c.click;
    }
    CLEAR_CRE_ZONE();
    EXPECT_FALSE(MODE_FLAGS.MANCRE_LEFT_SET || MODE_FLAGS.MANCRE_RIGHT_SET);
}

TEST(ManualCre, CurvePassesThroughTheMarkedPointsAtLargeX) {
    RESET_PLOT_STATE();
    std::vector<float> y(201);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = 1000.0f + static_cast<float>(i % 7) * 30.0f;
    LOAD_SPECTRUM(RAMP(201, 2950.0f, 0.5f), y);   // x 2950 .. 3050
    CLEAR_CRE_ZONE();
    MARK_CRE_ZONE_AT(2990.0f);   // point 81
    MARK_CRE_ZONE_AT(3010.0f);   // point 121
    for (int slope : {0, 40, -100, 100}) {
        FIND_MANCRE_COEF(slope);
        EXPECT_NEAR(MANCRE_CURVE(2990.0f), y[80], 0.02f) << slope;
        EXPECT_NEAR(MANCRE_CURVE(3010.0f), y[120], 0.02f) << slope;
    }
    // Slope 100 raises the middle by twice the visible range (180 here).
    EXPECT_NEAR(MANCRE_CURVE(3000.0f), (y[80] + y[120]) * 0.5f + 360.0f, 0.05f);
}

TEST(ManualCre, ApplyAndPreviewUseTheGeneratorAsSpecified) {
    RESET_PLOT_STATE();
    LOAD_SPECTRUM(RAMP(20, 0.0f, 1.0f), RampWith(20, {{10, 500.0f}}));
    CLEAR_CRE_ZONE();
    MARK_CRE_ZONE_AT(7.0f);    // point 8
    MARK_CRE_ZONE_AT(12.0f);   // point 13
    MANCRE_NOISE = 0.0f;
    std::vector<float> before = SPECDATA.Y[0];
    ASSERT_TRUE(ACCEPT_MANUAL_REMOVE_CRE());
    for (int i = 8; i <= 13; ++i) EXPECT_NEAR(SPECDATA.Y[0][static_cast<std::size_t>(i - 1)], static_cast<float>(i), 1e-4f);
    EXPECT_EQ(SPECDATA.Y_EXTREMES[0][1], 20.0f);   // the spike was the maximum

    SPECDATA.Y[0] = before;
    MANCRE_NOISE = 5.0f;
    const std::vector<CRE_POINT> preview = MANCRE_PREVIEW_POINTS();
    ASSERT_EQ(preview.size(), 6u);
    EXPECT_EQ(preview.front().Y, 8.0f);    // the end points keep their own intensity
    EXPECT_EQ(preview.back().Y, 13.0f);
    ASSERT_TRUE(ACCEPT_MANUAL_REMOVE_CRE());
    for (int j = 0; j <= 5; ++j) {
        const float want = MANCRE_CURVE(static_cast<float>(7 + j)) + 5.0f * 2.0f * (Draw(j + 2) - 0.5f);
        EXPECT_FLOAT_EQ(SPECDATA.Y[0][static_cast<std::size_t>(7 + j)], want) << j;
    }
    for (std::size_t j = 1; j + 1 < preview.size(); ++j)   // the preview shows point k the noise Apply gives k - 1
        EXPECT_FLOAT_EQ(preview[j].Y - MANCRE_CURVE(preview[j].X),
                        SPECDATA.Y[0][6 + j] - MANCRE_CURVE(static_cast<float>(6 + j))) << j;
    // Both marks on one point: Apply changes nothing.
    CLEAR_CRE_ZONE();
    MARK_CRE_ZONE_AT(3.0f);
    MARK_CRE_ZONE_AT(3.2f);
    EXPECT_FALSE(ACCEPT_MANUAL_REMOVE_CRE());
}
