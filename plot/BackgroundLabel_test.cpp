#include "plot/BackgroundLabel.h"

#include <gtest/gtest.h>

namespace {
std::vector<float> VALUES(const std::vector<GRID_LINE>& lines, bool labelled_only) {
    std::vector<float> v;
    for (const auto& l : lines)
        if (!labelled_only || l.labelled) v.push_back(l.value);
    return v;
}
}  // namespace

TEST(BackgroundLabel, StepAndStartLadder) {
    const struct { float lo, hi, step, start; } cases[] = {
        {100.0f, 1800.0f, 170.0f, 100.0f}, {123.4f, 1123.4f, 100.0f, 130.0f}, {10.0f, 30.0f, 2.0f, 10.0f},
        {0.25f, 0.74f, 0.05f, 0.25f},      {-500.0f, 500.0f, 100.0f, -500.0f}, {8.0f, 12.0f, 0.4f, 8.0f},
        {0.0f, 9999.0f, 1000.0f, 0.0f},    {0.0f, 1000.0f, 100.0f, 0.0f},      {0.0f, 55.0f, 6.0f, 0.0f},
        {0.0f, 4950.0f, 500.0f, 0.0f},     {0.0f, 5010.0f, 550.0f, 0.0f},      {0.0f, 1.0e7f, 1.0e6f, 0.0f},
    };
    for (const auto& c : cases) {
        float step = 0.0f, start = 0.0f;
        GET_DIST_STEP(c.lo, c.hi, step, start);
        EXPECT_FLOAT_EQ(step, c.step) << c.lo << ".." << c.hi;
        EXPECT_FLOAT_EQ(start, c.start) << c.lo << ".." << c.hi;
    }
}

TEST(BackgroundLabel, LinesAndLabelsOfWorkedWindows) {
    float step = 0.0f, start = 0.0f;
    GET_DIST_STEP(100.0f, 1800.0f, step, start);
    auto lines = GRID_LINE_VALUES(100.0f, 1800.0f, step, start);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().value, 185.0f);
    EXPECT_EQ(lines.back().value, 1715.0f);
    auto labels = VALUES(lines, true);
    EXPECT_EQ(labels.front(), 270.0f);
    EXPECT_EQ(labels.back(), 1630.0f);
    EXPECT_EQ(labels[1], 440.0f);

    GET_DIST_STEP(123.4f, 1123.4f, step, start);
    labels = VALUES(GRID_LINE_VALUES(123.4f, 1123.4f, step, start), true);
    EXPECT_EQ(labels.front(), 180.0f);
    EXPECT_EQ(labels.back(), 1080.0f);
    EXPECT_EQ(labels.size(), 10u);

    GET_DIST_STEP(-500.0f, 500.0f, step, start);
    lines = GRID_LINE_VALUES(-500.0f, 500.0f, step, start);
    EXPECT_EQ(lines.front().value, -450.0f);
    EXPECT_EQ(VALUES(lines, true).front(), -400.0f);
    EXPECT_EQ(VALUES(lines, true).back(), 400.0f);

    GET_DIST_STEP(0.25f, 0.74f, step, start);
    lines = GRID_LINE_VALUES(0.25f, 0.74f, step, start);
    EXPECT_FLOAT_EQ(lines.front().value, 0.275f);
    EXPECT_FLOAT_EQ(lines.back().value, 0.725f);
    labels = VALUES(lines, true);
    EXPECT_EQ(GRID_LABEL_TEXT(labels.front(), step), "0.300");
    EXPECT_EQ(GRID_LABEL_TEXT(labels.back(), step), "0.700");

    // A line belonging on the upper limit is drawn when the sum ends just below it.
    GET_DIST_STEP(0.25f, 0.75f, step, start);
    lines = GRID_LINE_VALUES(0.25f, 0.75f, step, start);
    EXPECT_LT(lines.back().value, 0.75f);
    EXPECT_EQ(GRID_LABEL_TEXT(lines.back().value, step), "0.750");
    EXPECT_TRUE(lines.back().labelled);

    // y window of the stack: 19 horizontal lines from 500 to 9500.
    GET_DIST_STEP(0.0f, 9999.0f, step, start);
    lines = GRID_LINE_VALUES(0.0f, 9999.0f, step, start);
    EXPECT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines.front().value, 500.0f);
    EXPECT_EQ(lines.back().value, 9500.0f);
}

TEST(BackgroundLabel, FractionalLabelsFollowAccumulatedValues) {
    float step = 0.0f, start = 0.0f;
    GET_DIST_STEP(8.0f, 12.0f, step, start);
    const auto labels = VALUES(GRID_LINE_VALUES(8.0f, 12.0f, step, start), true);
    std::vector<std::string> texts;
    for (float v : labels) texts.push_back(GRID_LABEL_TEXT(v, step));
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "8.400");
    EXPECT_EQ(texts[3], "9.600");
    EXPECT_LT(labels[4], 10.0f);   // accumulated just below 10...
    EXPECT_EQ(texts[4], "10.000");   // ...and printed as 10.000
    EXPECT_EQ(texts[5], "10.400");
    EXPECT_EQ(GRID_LABEL_TEXT(0.15f, 0.05f), "0.150");
    EXPECT_EQ(GRID_LABEL_TEXT(1.5f, 0.5f), "1.500");
    EXPECT_EQ(GRID_LABEL_TEXT(-449.5f, 100.0f), "-450");
    EXPECT_EQ(GRID_LABEL_TEXT(1715.0f, 170.0f), "1715");
}

TEST(BackgroundLabel, LineCountFollows32BitSums) {
    // 0 to 3: step 0.3; the 32-bit sum of half steps reaches 3 after 19 lines, where a
    // 64-bit sum would still lie below 3 and draw a 20th.
    float step = 0.0f, start = 0.0f;
    GET_DIST_STEP(0.0f, 3.0f, step, start);
    EXPECT_FLOAT_EQ(step, 0.3f);
    EXPECT_EQ(GRID_LINE_VALUES(0.0f, 3.0f, step, start).size(), 19u);
    GET_DIST_STEP(0.0f, 2.25f, step, start);   // here 32 bits draw one line fewer as well
    EXPECT_EQ(GRID_LINE_VALUES(0.0f, 2.25f, step, start).size(), 14u);
    GET_DIST_STEP(0.0f, 0.17f, step, start);   // and here one more
    EXPECT_EQ(GRID_LINE_VALUES(0.0f, 0.17f, step, start).size(), 16u);
}

TEST(BackgroundLabel, LabelsAtThePlotsEndsStayWholeInside) {
    // A 28-pixel label in the columns 100..599: where it starts and ends once placed.
    const struct {
        int px, width;
        bool shown;
        int first, last;
    } cases[] = {
        {300, 28, true, 286, 313},   // in the middle: centred on its column
        {595, 28, true, 572, 599},   // "1153" at the right end: moved in, not cut
        {599, 28, true, 572, 599},
        {101, 28, true, 100, 127},   // at the left end
        {100, 500, true, 100, 599},  // exactly as wide as the room
        {300, 501, false, 0, 0},     // wider than the room: left out
    };
    for (const auto& c : cases) {
        int centre = -1;
        ASSERT_EQ(LABEL_CENTRE_INSIDE(c.px, c.width, 100, 600, centre), c.shown) << c.px << " " << c.width;
        if (!c.shown) continue;
        EXPECT_EQ(centre - c.width / 2, c.first) << c.px << " " << c.width;
        EXPECT_EQ(centre - c.width / 2 + c.width - 1, c.last) << c.px << " " << c.width;
    }
}
