#include "xray/XrayDifFileCreate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/TextFiles.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDataAndFileManager.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string ROW_20_86 = "                20.86         22.00        4.2550    1   0   0";

// One pattern with one reflection (20.86, 22, 4.2550, 1 0 0) and a peak store whose
// column holds a refined cell.
void ONE_PATTERN(int reflections = 1) {
    int slots = 1;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(1, slots, DIFF_MAKE_ANEW, ok);
    NUM_DIFF_FILES = 1;
    CURRENT_DIFF = 1;
    auto& d = DIFF_FILE_ARRAYS;
    d.NUMDATA[0] = reflections;
    d.TTHETA[0][0] = {20.86f, 20.9f};
    d.INTENS[0][0] = 22.0f;
    d.DSPACE[0][0] = 4.2550f;
    d.HKL[0][0] = {1, 0, 0};
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    X_RAY_PEAK_STORE.CELL_PARMS[0][0] = {4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f};
}

TEST(RefinedPatternFile, CellLineAndRowLayout) {
    EXPECT_EQ(REFINED_CELL_LINE({4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f}),
              "      CELL PARAMETERS:   4.913400   4.913400   5.405200   90.00000   90.00000   120.0000");
    const std::string row = REFINED_REFLECTION_ROW(20.86f, 22.0f, 4.2550f, {1, 0, 0});
    EXPECT_EQ(row, ROW_20_86);
    EXPECT_EQ(row.size(), 62u);
    EXPECT_EQ(REFINED_PATTERN_PATH("C:\\prog\\TempFold\\Quartz.imp  "), "C:\\prog\\TempFold\\Quartz.DIF");
    EXPECT_EQ(REFINED_PATTERN_PATH(".imp"), "");
}

TEST(RefinedPatternFile, LinesReplaceCellAndTable) {
    ONE_PATTERN();
    const Lines copy = {
        "      Quartz   ",
        "      CELL PARAMETERS:   4.9160   4.9160   5.4054   90.000   90.000  120.000",
        "               2-THETA      INTENSITY    D-SPACING   H   K   L",
        "             20.85          21.60       4.2574   1   0   0",
        "        26.63/26.70       100.00       3.3446   1   0   1",
        "      =====/=====",
        "      For reference only.",
    };
    EXPECT_EQ(REFINED_PATTERN_LINES(copy, 1),
              (Lines{"      Quartz", "Diffraction data computed using the structure from the paper listed below,",
                     "along with the cell parameters refined from the powder pattern",
                     "      CELL PARAMETERS:   4.913400   4.913400   5.405200   90.00000   90.00000   120.0000",
                     "               2-THETA      INTENSITY    D-SPACING   H   K   L", ROW_20_86,
                     "      ===== =====",   // the line that ended the rows, its first "/" a blank
                     "      For reference only."}));
}

TEST(RefinedPatternFile, EdgesOfTheCopy) {
    ONE_PATTERN();
    // a blank line right after the heading ends the skipping at once; old rows stay as lines
    EXPECT_EQ(REFINED_PATTERN_LINES({"T", "2-THETA", "", " 1.0 2 3 1 1 1"}, 1),
              (Lines{"T", "Diffraction data computed using the structure from the paper listed below,",
                     "along with the cell parameters refined from the powder pattern", "2-THETA", ROW_20_86, "",
                     " 1.0 2 3 1 1 1"}));
    // a copy that ends with its table gets the rows and nothing after them
    EXPECT_EQ(REFINED_PATTERN_LINES({"T", "2-THETA", " 1.0 2 3 1 1 1"}, 1).back(), ROW_20_86);
    // no cell line and no heading: only the sentences are added
    EXPECT_EQ(REFINED_PATTERN_LINES({"T", " 1.0 2 3 1 1 1"}, 1).size(), 4u);
    // a first line that is the cell line: the sentences come after the next copied line
    const Lines first = REFINED_PATTERN_LINES({"CELL PARAMETERS: 1 1 1 90 90 90", "Title"}, 1);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[1], "Title");
    EXPECT_EQ(first[2].substr(0, 11), "Diffraction");
    // a pattern without reflections loses its old rows
    ONE_PATTERN(0);
    EXPECT_EQ(REFINED_PATTERN_LINES({"T", "2-THETA", " 1.0 2 3 1 1 1", "end"}, 1).back(), "end");
    EXPECT_EQ(REFINED_PATTERN_LINES({"T", "2-THETA", " 1.0 2 3 1 1 1", "end"}, 1).size(), 5u);
    // long lines are cut at 150 characters
    EXPECT_EQ(REFINED_PATTERN_LINES({std::string(200, 'x')}, 1)[0].size(), 150u);
}

TEST(RefinedPatternFile, WrittenBesideTheCopyOfTheCurrentPattern) {
    const fs::path folder = fs::temp_directory_path() / "vx_dif_create";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ONE_PATTERN();
    std::string out;
    EXPECT_FALSE(WRITE_REFINED_PATTERN_FILE(out));   // no copy on disk
    const std::string copy = (folder / "Quartz.imp").string();
    ASSERT_TRUE(WRITE_TEXT_LINES(copy, {"Quartz", "2-THETA", " 20.85 21.6 4.2574 1 0 0"}));
    DIFF_FILE_ARRAYS.PATH[0] = copy;
    CURRENT_DIFF = 0;
    EXPECT_FALSE(WRITE_REFINED_PATTERN_FILE(out));   // no current pattern
    EXPECT_TRUE(out.empty());
    CURRENT_DIFF = 1;
    for (int use = 0; use < 2; ++use) {               // a second use rewrites the same file
        ASSERT_TRUE(WRITE_REFINED_PATTERN_FILE(out));
        EXPECT_EQ(out, (folder / "Quartz.DIF").string());
        Lines lines;
        ASSERT_TRUE(READ_TEXT_LINES(out, lines));
        EXPECT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines.back(), ROW_20_86);
    }
    // the file cannot be written (its name taken by a folder): false, and the path named
    fs::remove(folder / "Quartz.DIF");
    fs::create_directories(folder / "Quartz.DIF");
    out.clear();
    EXPECT_FALSE(WRITE_REFINED_PATTERN_FILE(out));
    EXPECT_EQ(out, (folder / "Quartz.DIF").string());
    fs::remove_all(folder);
}

}  // namespace
