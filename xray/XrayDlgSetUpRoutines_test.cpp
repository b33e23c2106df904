/*
 * Checks the column widths at 300 and at 299, where every division leaves a remainder, and that
 * headers fit 15 characters.
 */
#include "xray/XrayDlgSetUpRoutines.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(XrayDlgSetUpRoutines, ColumnWidthsAreWholeFractionsOfTheListWidth) {
    EXPECT_EQ(PEAK_LIST_COLUMN_WIDTHS(300), (std::array<int, 8>{100, 30, 30, 30, 100, 75, 100, 75}));
    EXPECT_EQ(PEAK_LIST_COLUMN_WIDTHS(299), (std::array<int, 8>{99, 29, 29, 29, 99, 74, 99, 74}));
    for (const char* header : PEAK_LIST_HEADERS) EXPECT_LE(std::strlen(header), 15u) << header;
}
