#include "plot/PlotTestSupport.h"
#include "plot/Region_Functs.h"
#include "plot/SpecRgnPainter.h"

#include <gtest/gtest.h>

#include <map>

namespace {
std::vector<PAINT_STEP> ORDER_FOR(int n, int primary, std::vector<int> hidden) {
    RESET_PLOT_STATE();
    for (int i = 0; i < n; ++i) PUT_SPECTRUM({0.0f, 1.0f}, {0.0f, 1.0f});
    for (int h : hidden) SPECDATA.ACTIVE[SLOT(h)] = 0;
    PRIMARY_SPEC = primary;
    return SPEC_PAINT_ORDER();
}
}  // namespace

TEST(SpecRgnPainter, PileColoursSkipPrimaryButNotHiddenSlots) {
    auto o = ORDER_FOR(3, 2, {});
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].slot, 1); EXPECT_EQ(o[0].colour, 2);
    EXPECT_EQ(o[1].slot, 3); EXPECT_EQ(o[1].colour, 3);
    EXPECT_EQ(o[2].slot, 2); EXPECT_EQ(o[2].colour, 0);   // the primary last, black
    o = ORDER_FOR(4, 1, {2});
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].slot, 3); EXPECT_EQ(o[0].colour, 3);
    EXPECT_EQ(o[1].slot, 4); EXPECT_EQ(o[1].colour, 4);
    o = ORDER_FOR(53, 1, {});   // 52 non-primary: the 49th and 50th take 50 and 2
    EXPECT_EQ(o[48].colour, 50);
    EXPECT_EQ(o[49].colour, 2);
    o = ORDER_FOR(2, 1, {1});   // a hidden primary is still drawn piled...
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[1].slot, 1);
    MAIN_VIEW_STATE.STACK_MODE = true;   // ...but not stacked, where all are black
    o = SPEC_PAINT_ORDER();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].slot, 2);
    EXPECT_EQ(o[0].colour, 0);
    RAND_BRUSH[1] = {30.0f / 255.0f, 144.0f / 255.0f, 1.0f};
    EXPECT_EQ(RAND_BRUSH_COLOUR(2), 30u | (144u << 8) | (255u << 16));
}

TEST(SpecRgnPainter, ColumnReductionKeepsEveryColumnsSpanAndJoins) {
    RESET_PLOT_STATE();
    RGN_VIEW band;
    band.BOX = {0, 0, 100, 400};
    band.XMIN = 0.0f; band.XMAX = 1.0f; band.YMIN = -1.0f; band.YMAX = 1.0f;
    const int n = 20000;   // 200 points per pixel column
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[SLOT(i + 1)] = static_cast<float>(i) / static_cast<float>(n - 1);
        y[SLOT(i + 1)] = std::sin(static_cast<float>(i) * 0.37f) * (0.2f + x[SLOT(i + 1)] * 0.7f);
    }
    POLYLINE_SET out;
    BUILD_SPEC_POLYLINE(band, band.BOX, x.data(), y.data(), n, out);
    ASSERT_EQ(out.COUNTS.size(), 1u);
    EXPECT_LE(out.SEGMENTS(), 4 * 101);
    // Naive: every point converted; per column the row span and the first/last point.
    struct SPAN { int lo = 1 << 30, hi = -(1 << 30); PIXEL_POINT first{}, last{}; bool seen = false; };
    auto spans = [](const std::vector<PIXEL_POINT>& pts) {
        std::map<int, SPAN> m;
        for (const auto& p : pts) {
            SPAN& s = m[p.X];
            if (!s.seen) { s.first = p; s.seen = true; }
            s.last = p;
            s.lo = std::min(s.lo, p.Y);
            s.hi = std::max(s.hi, p.Y);
        }
        return m;
    };
    std::vector<PIXEL_POINT> naive;
    for (int i = 0; i < n; ++i) {
        PIXEL_POINT p;
        CONVERT_WORLD_TO_PIXELS(band, x[SLOT(i + 1)], y[SLOT(i + 1)], p.X, p.Y);
        naive.push_back(p);
    }
    const auto a = spans(naive), b = spans(out.PTS);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [col, s] : a) {
        const SPAN& t = b.at(col);
        EXPECT_EQ(s.lo, t.lo) << col;
        EXPECT_EQ(s.hi, t.hi) << col;
        EXPECT_EQ(s.first.Y, t.first.Y) << col;
        EXPECT_EQ(s.last.Y, t.last.Y) << col;
    }
    EXPECT_EQ(out.PTS.front().X, naive.front().X);
    EXPECT_EQ(out.PTS.back().Y, naive.back().Y);
}

TEST(SpecRgnPainter, FarPointsAreCutKeepingTheVisibleLine) {
    RESET_PLOT_STATE();
    RGN_VIEW band;
    band.BOX = {0, 0, 1000, 400};
    band.XMIN = 0.0f; band.XMAX = 1000.0f; band.YMIN = 0.0f; band.YMAX = 1.0e-3f;   // deep y zoom
    // From (0, 0) on the bottom row up to (1000, 1e6): 4e11 rows above, far outside.
    const float x[] = {0.0f, 1000.0f, 1000.0f}, y[] = {0.0f, 1.0e6f, 0.0f};
    POLYLINE_SET out;
    BUILD_SPEC_POLYLINE(band, band.BOX, x, y, 3, out);
    ASSERT_EQ(out.COUNTS.size(), 2u);   // up and cut, then back in from the cut
    for (const auto& p : out.PTS) {
        EXPECT_LE(std::abs(p.Y), 400 + static_cast<int>(POLYLINE_GUARD) + 1);
        EXPECT_LE(std::abs(p.X), 1000 + static_cast<int>(POLYLINE_GUARD) + 1);
    }
    EXPECT_EQ(out.PTS[0].X, 0);
    EXPECT_EQ(out.PTS[0].Y, 400);
    // The cut end still lies on the true line (slope 4e11 rows per 1000 columns).
    EXPECT_NEAR(out.PTS[1].X, 0, 1);
    const float single[] = {5.0f}, sy[] = {0.0f};
    out.CLEAR();
    BUILD_SPEC_POLYLINE(band, band.BOX, single, sy, 1, out);   // one point: no mark
    EXPECT_TRUE(out.PTS.empty());
}
