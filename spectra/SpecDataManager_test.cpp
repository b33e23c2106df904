/*
 * Checks the collection of spectra end to end: making room, parsing text, sorting points, scaling
 * against the first spectrum, replacing, adding and deleting. The collection lives in global
 * parallel arrays, so the fixture empties them around each of its tests, and loads then build up
 * the state a test needs. Slot numbers passed to functions count from 1, while the arrays count
 * from 0; SLOT converts between them. Parser and sorting checks compare returned or local values,
 * the others read the globals after a load. Expected results come from tables, fixture files or a
 * slow reference sort.
 */
#include "spectra/SpecDataManager.h"

#include "shell/TextFiles.h"
#include "spectra/SpecDataSortingFncts.h"

#include <gtest/gtest.h>

// GCC 12 warns wrongly about "text" + std::string (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Built from the source directory given at compile time, so the tests do not depend on the folder
// they are started in.
const std::string TESTDATA = std::string(VX_SOURCE_DIR) + "/spectra/testdata/";

class Collection : public ::testing::Test {
  protected:
    void SetUp() override { RESET(); }
    void TearDown() override { RESET(); }
    // Static and callable in mid-test: table-driven tests call it at the start of each row, so
    // that no row inherits slots, header texts or preferences from the row before.
    static void RESET() {
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
        HEADER_TEXTS = {};
        PREFERENCES = {};
        WORK_FILE.clear();
    }
    // Adds a spectrum given as "x y" lines.
    static void ADD(const std::string& name, const std::vector<std::pair<float, float>>& pts) {
        std::string text;
        // to_string writes six decimals, which is exact for the small whole and half values used
        // here but would lose anything finer than 0.000001.
        for (auto [x, y] : pts) text += std::to_string(x) + " " + std::to_string(y) + "\n";
        // The last argument false adds a slot instead of replacing the collection. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_EQ(LOAD_SPECTRUM_BYTES(text, "C:\\data\\" + name + ".txt", false), SPEC_READ_STATUS::LOADED);
    }
    static std::vector<float> XS(int slot) {
        // The arrays are as long as the capacity, so only the first NUMDATA values belong to the
        // spectrum; comparing the whole array would include unused room.
        const auto& v = SPECDATA.X[SLOT(slot)];
        return {v.begin(), v.begin() + SPECDATA.NUMDATA[SLOT(slot)]};
    }
    static std::vector<float> YS(int slot) {
        const auto& v = SPECDATA.Y[SLOT(slot)];
        return {v.begin(), v.begin() + SPECDATA.NUMDATA[SLOT(slot)]};
    }
};

using V = std::vector<float>;

// ---- growth and release -------------------------------------------------------------

TEST_F(Collection, CapacitiesGrowWithMarginsAndReturnToStart) {
    // The rows run in order, each starting from the capacities the previous one left. A need above
    // the capacity sets it to the need plus a margin, 10 for slots and 1000 for points: 11 slots
    // give 21, 10001 points give 11001. A smaller need never shrinks it, as the last row shows.
    const struct { int spectra, points, max_spectra, max_points; } steps[] = {
        {1, 10000, 10, 10000},   // a need equal to the capacity fits
        {1, 10001, 10, 11001},
        {10, 11001, 10, 11001},
        {11, 100, 21, 11001},    // slots grow alone
        {22, 20000, 32, 21000},  // both grow in one rebuild
        {5, 21000, 32, 21000},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, s.spectra, s.points));
        EXPECT_EQ(MAX_SPECTRA, s.max_spectra) << s.spectra << " " << s.points;
        EXPECT_EQ(MAX_POINTS, s.max_points) << s.spectra << " " << s.points;
        ASSERT_EQ(SPECDATA.X.size(), static_cast<std::size_t>(MAX_SPECTRA));
        EXPECT_EQ(SPECDATA.Y.back().size(), static_cast<std::size_t>(MAX_POINTS));
    }
    // Release answers false although it succeeds: afterwards there are no arrays, and the
    // capacities are back at 10 and 10000.
    EXPECT_FALSE(ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE));
    EXPECT_FALSE(SPECDATA_MADE());
    EXPECT_EQ(MAX_SPECTRA, 10);
    EXPECT_EQ(MAX_POINTS, 10000);
    // After a release growth starts from the initial capacities again: 50000 + 1000 points, while
    // one spectrum still fits in 10 slots.
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 1, 50000);
    EXPECT_EQ(MAX_POINTS, 51000);
    EXPECT_EQ(MAX_SPECTRA, 10);
    EXPECT_FALSE(ALLOCATE_SPECDATA_ARRAYS(3, 1, 1));
}

TEST_F(Collection, GrowthKeepsEveryValueInItsSlotAndPoint) {
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 10, 100);
    // A reference to the global object, not to one of its arrays, so it stays valid when growth
    // replaces the arrays inside.
    auto& S = SPECDATA;
    for (int k = 1; k <= 10; ++k) {
        const auto i = SLOT(k);
        S.NAME[i] = "n" + std::to_string(k);
        S.PATH[i] = "p" + std::to_string(k);
        for (int p = 0; p < MAX_POINTS; ++p) {
            // The value encodes slot and point, so a wrong slot is off by 100000 and a wrong point
            // by 1. The largest, 1,009,999, is below 2^24 and therefore exact in a float.
            S.X[i][static_cast<std::size_t>(p)] = static_cast<float>(k * 100000 + p);
            S.Y[i][static_cast<std::size_t>(p)] = static_cast<float>(-k * 100000 - p);
        }
        S.Y_EXTREMES[i] = {float(k), float(k + 1)};
        // The different binary fractions tell these arrays apart, so a copy into the wrong one
        // would show, and all of them are exact in a float.
        S.STACK_BUFF[i] = float(k) + 0.5f;
        S.SCALE_FACT[i] = float(k) + 0.25f;
        S.ABS_SCALE[i] = float(k) + 0.125f;
        S.WAVE_INFO[i] = float(k) * 10.0f;
        S.NUMDATA[i] = k;
        S.DTYPE[i] = k % 4;
        S.ACTIVE[i] = static_cast<char>(k % 2);
    }
    // Exceeds both capacities at once, so slots and points are rebuilt together: 11 + 10 slots and
    // 20000 + 1000 points.
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 11, 20000);
    ASSERT_EQ(MAX_SPECTRA, 21);
    ASSERT_EQ(MAX_POINTS, 21000);
    for (int k = 1; k <= 10; ++k) {
        const auto i = SLOT(k);
        EXPECT_EQ(S.NAME[i], "n" + std::to_string(k));
        EXPECT_EQ(S.PATH[i], "p" + std::to_string(k));
        for (int p = 0; p < 100; ++p) {
            ASSERT_EQ(S.X[i][static_cast<std::size_t>(p)], float(k * 100000 + p));
            ASSERT_EQ(S.Y[i][static_cast<std::size_t>(p)], float(-k * 100000 - p));
        }
        EXPECT_EQ(S.Y_EXTREMES[i][1], float(k + 1));
        EXPECT_EQ(S.STACK_BUFF[i], float(k) + 0.5f);
        EXPECT_EQ(S.SCALE_FACT[i], float(k) + 0.25f);
        EXPECT_EQ(S.ABS_SCALE[i], float(k) + 0.125f);
        EXPECT_EQ(S.WAVE_INFO[i], float(k) * 10.0f);
        EXPECT_EQ(S.NUMDATA[i], k);
        EXPECT_EQ(S.DTYPE[i], k % 4);
        EXPECT_EQ(S.ACTIVE[i], k % 2);
    }
    for (int k = 11; k <= 21; ++k) {   // new slots: untyped, no wavelength
        EXPECT_EQ(S.DTYPE[SLOT(k)], 0);
        EXPECT_EQ(S.WAVE_INFO[SLOT(k)], 0.0f);
    }
}

TEST_F(Collection, ArraySizeBeyond32BitsThrowsAndChangesNothing) {
    try {
        // With the margin, ten slots of 60,001,000 floats take about 2.4e9 bytes, more than a
        // signed 32-bit integer can hold.
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 1, 60'000'000);
        ADD_FAILURE() << "no error";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), TXT_ARRAY_OVERFLOW);
    }
    // The size has to be checked before any capacity or array is touched; otherwise the collection
    // would claim room it does not have.
    EXPECT_FALSE(SPECDATA_MADE());
    EXPECT_EQ(MAX_POINTS, 10000);
}

// ---- reading files -------------------------------------------------------------------

TEST_F(Collection, FixtureFilesReadAsTheirFormatSays) {
    // A row that expects type 2 and wavelength 7 is a file that set neither, since those are the
    // values placed in the slot beforehand. Points are listed in ascending x, as they stand after
    // the load has sorted them.
    const struct {
        const char* file;
        V x, y;
        int dtype;      // after reading into a slot that held type 2 and wavelength 7
        float wave;
    } cases[] = {
        {"tab_title.txt", {100.0f, 200.0f, 300.0f}, {10.0f, 30.5f, 20.25f}, 2, 7.0f},
        {"comma_crlf.dat", {149.5f, 150.5f, 152.5f}, {11.0f, 12.0f, 14.5f}, 2, 7.0f},
        {"keys_com.zirvo", {128.0f, 206.0f, 465.0f}, {120.0f, 300.0f, 900.0f}, 1, 532.0f},
        {"com_first_line.zirvo", {10.0f, 20.0f, 30.0f}, {1.0f, 2.0f, 3.0f}, 2, 7.0f},
        {"com_after_data.zirvo", {20.0f, 25.0f, 30.0f}, {100.0f, 400.0f, 250.0f}, 2, 1.5406f},
        {"com_unclosed.zirvo", {1.0f, 2.0f}, {10.0f, 20.0f}, 0, 7.0f},
        {"energy.edx", {0.11f, 0.12f, 0.13f, 0.14f}, {5.0f, 7.0f, -3.0f, 9.0f}, 3, 20.0f},
        {"energy_negative.edx", {17.75f, 18.0f, 18.75f}, {30.0f, 20.0f, 10.0f}, 3, 7.0f},
        {"energy_short_key.edx", {0.5f, 1.0f}, {1.0f, 2.0f}, 3, 7.0f},
        {"lone_cr.txt", {1.0f}, {10.0f}, 2, 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RESET();
        // RESET released the arrays, so room must exist before the type and wavelength can be
        // preset. The load then finds enough room and keeps these arrays with their presets.
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 1, 10);
        SPECDATA.DTYPE[0] = 2;
        SPECDATA.WAVE_INFO[0] = 7.0f;
        const std::string path = TESTDATA + c.file;
        SPEC_READ_STATUS st{};
        // The counting call must agree with the number of points the load stores.
        EXPECT_EQ(GET_NUMBER_DATA_POINTS(path, &st), static_cast<int>(c.x.size()));
        EXPECT_EQ(st, SPEC_READ_STATUS::LOADED);
        ASSERT_EQ(LOAD_SPECTRUM_FILE(path, true), SPEC_READ_STATUS::LOADED);
        // Stops on a wrong count, because the loop below indexes by the expected size.
        ASSERT_EQ(XS(1).size(), c.x.size());
        for (std::size_t k = 0; k < c.x.size(); ++k) {
            // x may be a rounded decimal or a computed energy, so it gets a tolerance of a few
            // units in the last place; the expected y values are exact in binary and must match
            // fully.
            EXPECT_FLOAT_EQ(XS(1)[k], c.x[k]) << k;
            EXPECT_EQ(YS(1)[k], c.y[k]) << k;
        }
        EXPECT_EQ(SPECDATA.DTYPE[0], c.dtype);
        EXPECT_FLOAT_EQ(SPECDATA.WAVE_INFO[0], c.wave);
        EXPECT_EQ(SPECDATA.PATH[0], path);
        EXPECT_EQ(SPECDATA.NAME[0], std::filesystem::path(c.file).stem().string());
        EXPECT_EQ(SPECDATA.ACTIVE[0], 1);
        EXPECT_EQ(SPECDATA.Y_EXTREMES[0][0], *std::min_element(c.y.begin(), c.y.end()));
        EXPECT_EQ(SPECDATA.Y_EXTREMES[0][1], *std::max_element(c.y.begin(), c.y.end()));
    }
}

TEST_F(Collection, HeaderKeysKeepBlanksAndSurviveFilesWithoutThem) {
    ASSERT_EQ(LOAD_SPECTRUM_FILE(TESTDATA + "keys_com.zirvo", true), SPEC_READ_STATUS::LOADED);
    EXPECT_EQ(HEADER_TEXTS.NAMES, " Quartz");
    EXPECT_EQ(HEADER_TEXTS.LOCALITY, "Brazil, Minas Gerais");
    EXPECT_EQ(HEADER_TEXTS.ZIRVOID, "R040031");
    EXPECT_EQ(HEADER_TEXTS.CHEMISTRY, "SiO2");
    // This file brings its own name but no ##ZIRVOID value, so the name is replaced and the
    // identifier of the first file stays. Header texts are shared by the collection, not held per
    // slot.
    ASSERT_EQ(LOAD_SPECTRUM_FILE(TESTDATA + "energy.edx", false), SPEC_READ_STATUS::LOADED);
    EXPECT_EQ(HEADER_TEXTS.NAMES, "Garnet EDX");
    EXPECT_EQ(HEADER_TEXTS.ZIRVOID, "R040031");
    EXPECT_EQ(SPECDATA.DTYPE[0], 1);   // only the slot read gets type 3
    EXPECT_EQ(SPECDATA.DTYPE[1], 3);
    // keys are case-sensitive; the value is cut to 255 characters
    LOAD_SPECTRUM_BYTES("##names=x\n##CHEMISTRY=" + std::string(300, 'A') + "\n1 2\n", "a.txt", false);
    EXPECT_EQ(HEADER_TEXTS.NAMES, "Garnet EDX");
    // "##CHEMISTRY=" takes 12 of the 256 characters, which leaves 244 for the value; the limit of
    // 255 is not reached here.
    EXPECT_EQ(HEADER_TEXTS.CHEMISTRY, std::string(244, 'A'));   // the line itself is cut at 256
}

TEST_F(Collection, FilesWithoutPointsAreNotLoaded) {
    ADD("kept", {{1.0f, 2.0f}, {2.0f, 3.0f}});
    const std::string no_points[] = {
        "",
        "title only\n\n",
        "1\n2\n3\n",                                    // one number per line
        "CAL_OFFSET: 0.1\nCAL_SLOPE:: 0.01\n",          // energy file without DATA
        "CAL_OFFSET: 0.1\nDATA\n12.5\nx\n",             // DATA without integer counts
        "\r1 2\n\r3 4\n",                                // a line beginning with CR does not read
        "1 x 2\n1.5.5 2\n",                            // first two values not both numbers
    };
    // The call asks to replace the collection, so the old spectrum survives only if the text is
    // judged before anything is cleared.
    for (const auto& text : no_points) {
        EXPECT_EQ(LOAD_SPECTRUM_BYTES(text, "x.txt", true), SPEC_READ_STATUS::NO_POINTS) << text;
        EXPECT_EQ(NUM_SPECTRA, 1);
        EXPECT_EQ(SPECDATA.NAME[0], "kept");
    }
    EXPECT_EQ(LOAD_SPECTRUM_FILE(TESTDATA + "energy_bad_quad.edx", true), SPEC_READ_STATUS::NO_POINTS);
    EXPECT_EQ(LOAD_SPECTRUM_FILE(TESTDATA + "no_such_file.txt", true), SPEC_READ_STATUS::MISSING);
    EXPECT_EQ(LOAD_SPECTRUM_FILE(TESTDATA, true), SPEC_READ_STATUS::MISSING);   // a folder
    // The count alone cannot tell a missing file from one without points, since both give 0; the
    // status makes the difference.
    SPEC_READ_STATUS st{};
    EXPECT_EQ(GET_NUMBER_DATA_POINTS(TESTDATA + "no_such_file.txt", &st), 0);
    EXPECT_EQ(st, SPEC_READ_STATUS::MISSING);
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(SPECDATA.NAME[0], "kept");
}

// Single lines of a two-column file and what they give; the CR rule is judged on the
// line as read, and the special words of some number readers are text here.
TEST_F(Collection, LineReadingCases) {
    // Both values of a line must read as finite 32-bit numbers or the whole line is dropped.
    // 3.5e38 lies just above the largest float, about 3.403e38, so it costs the point even as the
    // second value.
    const struct {
        const char* text;
        V x, y;
    } cases[] = {
        {" \r100 1\n", {100.0f}, {1.0f}},               // blanks, then CR: the CR separates
        {"\t\r100 1\n", {100.0f}, {1.0f}},
        {"\r100 1\n", {}, {}},                          // begins with CR: nothing reads
        {"\r 100 1\n", {}, {}},
        {"100\r1\r\n", {100.0f}, {1.0f}},
        {"100 1\r\r\n", {100.0f}, {1.0f}},              // one CR is the line end, the other a blank
        {"nan 1\n1 NaN\n", {}, {}},
        {"inf 2\n-INF 2\nInfinity 3\n2 +infinity\n", {}, {}},
        {"1 2 nan\n3 4 inf\n", {1.0f, 3.0f}, {2.0f, 4.0f}},   // after the two values: ignored
        {"1,nan\n5,6\n", {5.0f}, {6.0f}},
        // beyond the 32-bit range: text, as "inf" is (an infinity would blank the plot)
        {"1e39 2\n100 3.5e38\n3 4\n5 -3.5E38\n", {3.0f}, {4.0f}},
        // a UTF-8 byte-order mark or NUL bytes before the first line cost no point
        {"\xEF\xBB\xBF" "100 1\r\n101 2\r\n", {100.0f, 101.0f}, {1.0f, 2.0f}},
        {"\xEF\xBB\xBF" "##NAMES=Quartz\n100 1\n", {100.0f}, {1.0f}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "100 1\n", {100.0f}, {1.0f}},
        {"\xEF\xBB" "100 1\n101 2\n", {101.0f}, {2.0f}},   // a broken mark is text
    };
    for (const auto& c : cases) {
        const auto got = PARSE_SPECTRUM_BYTES(c.text);
        // Comparing whole vectors also catches a surplus or missing point, not only a wrong value.
        EXPECT_EQ(got.x, c.x) << c.text;
        EXPECT_EQ(got.y, c.y) << c.text;
    }
    // The length 15 is 3 NULs plus two lines of 6 characters; without it the view would end at the
    // first NUL. The literal is split because "\0" followed by digits would be read as a longer
    // octal escape, just as a hex escape would take in the digits after it.
    const auto nuls = PARSE_SPECTRUM_BYTES(std::string_view("\0\0\0" "100 1\n101 2\n", 15));
    EXPECT_EQ(nuls.x, (V{100.0f, 101.0f}));
    EXPECT_EQ(PARSE_SPECTRUM_BYTES("\xEF\xBB\xBF" "##NAMES=Quartz\n100 1\n").names, "Quartz");
    // comment block and energy-dispersive lines follow the same rule
    EXPECT_EQ(PARSE_SPECTRUM_BYTES("t\n<COM>\nwave:\r532\n</COM>\n1 2\n").wave, 532.0f);
    // An unreadable wavelength is left without a value rather than set to 0, so it can be told
    // from one the file gave.
    EXPECT_FALSE(PARSE_SPECTRUM_BYTES("t\n<COM>\nwave: nan\n</COM>\n1 2\n").wave.has_value());
    // The blank before the first CR makes that CR a separator, so 7 is read; the line beginning
    // with CR gives no count.
    const auto e = PARSE_SPECTRUM_BYTES("CAL_OFFSET: 0\nCAL_SLOPE:: 1\nDATA\n \r7\n\r8\n9\n");
    EXPECT_EQ(e.y, (V{7.0f, 9.0f}));
    // One unreadable calibration key costs the file all its points, even though a valid count
    // follows DATA.
    EXPECT_TRUE(PARSE_SPECTRUM_BYTES("CAL_OFFSET: inf\nDATA\n1\n").x.empty());   // unreadable key
}

TEST(OpenFailure, MessageNamesTheFileWithinTheBoxText) {
    EXPECT_EQ(OPEN_FAILURE_TEXT(SPEC_READ_STATUS::MISSING, "C:\\data\\quartz.zirvo   "),
              "The file quartz.zirvo does not exist.");
    // The explicit length carries the string past the embedded NUL; a plain literal would end
    // there and the leftover bytes would go untested.
    EXPECT_EQ(OPEN_FAILURE_TEXT(SPEC_READ_STATUS::NO_POINTS, std::string("Z:\\a\\empty.txt\0junk", 20)),
              "The file empty.txt holds no data points.");
    // A successful load and a file that cannot be opened both give an empty text here.
    EXPECT_EQ(OPEN_FAILURE_TEXT(SPEC_READ_STATUS::LOADED, "a.txt"), "");
    EXPECT_EQ(OPEN_FAILURE_TEXT(SPEC_READ_STATUS::CANNOT_OPEN, "a.txt"), "");
    const std::string long_name = "C:\\d\\" + std::string(60, 'a') + std::string(60, 'b') + ".zirvo";
    const std::string t = OPEN_FAILURE_TEXT(SPEC_READ_STATUS::NO_POINTS, long_name);
    // The full message would have 157 characters: 31 of fixed words and a name of 126. To fit 100
    // the name gets 69, three of them dots, and it is cut in the middle so that its start and its
    // extension stay readable.
    EXPECT_EQ(t.size(), 100u);
    EXPECT_TRUE(t.starts_with("The file aaaa")) << t;
    EXPECT_TRUE(t.ends_with("bbb.zirvo holds no data points.")) << t;
    EXPECT_NE(t.find("..."), std::string::npos);
}

TEST_F(Collection, LinesAreCutAt256Columns) {
    const std::string inside = std::string(250, ' ') + "1 2\n";    // 253 characters
    const std::string beyond = std::string(254, ' ') + "3 4\n";    // second value cut off
    // In the second line the 3 stands in column 255 and the 4 in column 257, past the cut, so one
    // number remains and there is no point. The third line loses only digits after its two values,
    // which are ignored anyway.
    const auto c = PARSE_SPECTRUM_BYTES(inside + beyond + "5 6 " + std::string(400, '7') + "\n");
    EXPECT_EQ(c.x, (V{1.0f, 5.0f}));
}

TEST_F(Collection, TwoThousandLinesWithTabsOrCommas) {
    std::string tabs, commas;
    for (int k = 0; k < 2000; ++k) {
        tabs += std::to_string(k) + "\t" + std::to_string(2 * k) + "\r\n";
        commas += std::to_string(k) + "," + std::to_string(2 * k) + "\n";
    }
    EXPECT_EQ(PARSE_SPECTRUM_BYTES(tabs).x.size(), 2000u);
    // The last line has k = 1999, hence 3998; reaching it shows that no limit on the number of
    // lines applies here.
    EXPECT_EQ(PARSE_SPECTRUM_BYTES(commas).y.back(), 3998.0f);
}

TEST_F(Collection, EnergyCalibrationFromChannelOne) {
    std::string text = "CAL_OFFSET: 0.1\nCAL_SLOPE:: 0.01\nCAL_QUAD: 0\nTWO_THETA:: 20\nDATA\n";
    for (int k = 1; k <= 1024; ++k) text += std::to_string(k % 97) + "\n";
    // A spectrum of another type goes in first, to show that the energy file marks only its own
    // slot with type 3. Its type is set by hand because the added text names none.
    ADD("raman", {{100.0f, 1.0f}, {200.0f, 2.0f}});
    SPECDATA.DTYPE[0] = 1;
    ASSERT_EQ(LOAD_SPECTRUM_BYTES(text, "C:\\x\\garnet.edx", false), SPEC_READ_STATUS::LOADED);
    ASSERT_EQ(SPECDATA.NUMDATA[1], 1024);
    // The first count belongs to channel 1, not 0: 0.1 + 0.01 * 1 = 0.11, and channel 1024 gives
    // 0.1 + 10.24 = 10.34.
    EXPECT_FLOAT_EQ(XS(2).front(), 0.11f);
    EXPECT_FLOAT_EQ(XS(2).back(), 10.34f);
    EXPECT_EQ(SPECDATA.DTYPE[1], 3);
    // For an energy file this field holds the TWO_THETA value instead of a wavelength.
    EXPECT_EQ(SPECDATA.WAVE_INFO[1], 20.0f);
    EXPECT_EQ(SPECDATA.DTYPE[0], 1);
    EXPECT_EQ(SPECDATA.NAME[1], "garnet");
}

// Each channel's energy is the one 32-bit rounding of the 64-bit sum: the terms are not
// first rounded to 32 bits on their own (with 0.1 and 0.01 that moves a quarter of the
// channels by one unit in the last place).
TEST_F(Collection, EnergyCalibrationIsExactToTheLastBit) {
    // Each calibration stands once as file text and once as the double it must parse to. The last
    // row also requires a D exponent and a leading plus sign to be accepted.
    const struct { const char *offset, *slope, *quad; double o, s, q; } cals[] = {
        {"0.1", "0.01", "1e-7", 0.1, 0.01, 1e-7},
        {"-0.0477", "0.0099873", "2.5E-8", -0.0477, 0.0099873, 2.5e-8},
        {"1.0D-3", "+0.02", "0", 1.0e-3, 0.02, 0.0},
    };
    for (const auto& c : cals) {
        std::string text = std::string("CAL_OFFSET: ") + c.offset + "\nCAL_SLOPE:: " + c.slope + "\nCAL_QUAD: " + c.quad +
                           "\nDATA\n";
        for (int k = 1; k <= 4096; ++k) text += "1\n";
        const auto got = PARSE_SPECTRUM_BYTES(text);
        ASSERT_EQ(got.x.size(), 4096u) << c.offset;
        int wrong = 0;
        for (int k = 1; k <= 4096; ++k) {
            const double ch = k;
            // Everything is summed in double and rounded once by the cast. Mismatches are counted
            // so that a wrong formula gives one failure per calibration instead of thousands.
            wrong += got.x[static_cast<std::size_t>(k - 1)] != static_cast<float>(c.o + c.s * ch + c.q * ch * ch);
        }
        EXPECT_EQ(wrong, 0) << c.offset << " " << c.slope << " " << c.quad;
    }
}

TEST_F(Collection, SlotKeepsTypeAndWavelengthWhenTheFileNamesNone) {
    ASSERT_EQ(LOAD_SPECTRUM_FILE(TESTDATA + "com_after_data.zirvo", true), SPEC_READ_STATUS::LOADED);
    ASSERT_EQ(SPECDATA.DTYPE[0], 2);
    // Replacing loads into the same slot without clearing its type or wavelength, so the values of
    // the previous file remain when the new one is silent.
    ASSERT_EQ(LOAD_SPECTRUM_FILE(TESTDATA + "tab_title.txt", true), SPEC_READ_STATUS::LOADED);
    EXPECT_EQ(SPECDATA.DTYPE[0], 2);
    EXPECT_FLOAT_EQ(SPECDATA.WAVE_INFO[0], 1.5406f);
}

TEST_F(Collection, PathsAreHeldWithoutTrailingBlanksOrLeftoverBytes) {
    // The second path has 28 bytes, with an older, longer path behind a NUL at byte 11; everything
    // from the NUL on must go. In names only the last extension is removed, and a drive colon ends
    // the folder part as a slash does.
    const struct { std::string given, clean, name; } cases[] = {
        {"C:\\data\\quartz.zirvo   ", "C:\\data\\quartz.zirvo", "quartz"},
        {std::string("C:\\a\\b.txt\0C:\\old\\longer.txt", 28), "C:\\a\\b.txt", "b"},
        {"/home/u/my data/calcite.v2.txt", "/home/u/my data/calcite.v2.txt", "calcite.v2"},
        {"D:noext", "D:noext", "noext"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLEAN_PATH(c.given), c.clean);
        EXPECT_EQ(FILE_NAME_PART(c.given), c.name);
    }
    WORK_FILE = TESTDATA + "tab_title.txt" + std::string(40, ' ');
    // The fill call below works on room made beforehand, and it takes the path from WORK_FILE.
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 1, 3);
    ASSERT_TRUE(FILL_IN_SPECDATA_ARRAYS(1));
    EXPECT_EQ(SPECDATA.PATH[0], TESTDATA + "tab_title.txt");
    // A slot number beyond the capacity is refused, since no array element exists for it.
    EXPECT_FALSE(FILL_IN_SPECDATA_ARRAYS(MAX_SPECTRA + 1));
}

TEST_F(Collection, ReadingPassNeverStoresMoreThanTheRoomMade) {
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, 1, 10);
    std::string text;
    for (int k = 0; k < 10050; ++k) text += std::to_string(k) + " 1\n";
    // Asking for 10 points left the capacity at 10000, and storing does not enlarge it. The last
    // 50 of the 10050 points are dropped, yet the call still reports success.
    ASSERT_TRUE(STORE_SPECTRUM_IN_SLOT(1, PARSE_SPECTRUM_BYTES(text), "big.txt"));
    EXPECT_EQ(SPECDATA.NUMDATA[0], MAX_POINTS);
}

// ---- sorting ----------------------------------------------------------------------------

// The selection sort as it is defined: step j exchanges point j with the first smallest
// x of j..n (a comparison with NaN never moves the choice).
void LITERAL_SELECTION_SORT(std::vector<float>& x, std::vector<float>& y) {
    const std::size_t n = x.size();
    // Written as j + 1 < n because n - 1 would wrap around for an empty vector. The strict
    // comparison below keeps the first of equal values, which settles how ties end up.
    for (std::size_t j = 0; j + 1 < n; ++j) {
        std::size_t m = j;
        for (std::size_t k = j + 1; k < n; ++k)
            if (x[k] < x[m]) m = k;
        if (m != j) {
            std::swap(x[m], x[j]);
            std::swap(y[m], y[j]);
        }
    }
}

TEST(SortSpecOrder, MatchesTheSelectionSortIncludingTies) {
    // the worked case: equal x at 1 and 2, a smaller one at 3: the first point ends last
    V x{5.0f, 5.0f, 1.0f}, y{1.0f, 2.0f, 3.0f};
    // Step 1 exchanges points 1 and 3, which puts y in the order 3, 2, 1. A stable sort would give
    // 3, 1, 2, so it cannot stand in for this one.
    SORT_POINTS_BY_X(x.data(), y.data(), 3);
    EXPECT_EQ(x, (V{1.0f, 5.0f, 5.0f}));
    EXPECT_EQ(y, (V{3.0f, 2.0f, 1.0f}));

    std::mt19937 rng(12345);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(rng() % 300);
        const int distinct = 1 + static_cast<int>(rng() % 12);   // many equal values
        const bool with_nan = round % 4 == 3;
        V xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            // The remainder becomes an int before 3 is subtracted, as unsigned arithmetic would
            // wrap below zero. With 12 distinct values x runs from -3 to 8, so up to 300 points
            // share few values and ties are frequent.
            float v = static_cast<float>(static_cast<int>(rng() % static_cast<unsigned>(distinct)) - 3);
            if (v == 0.0f && rng() % 2) v = -0.0f;                 // -0 equals +0
            if (with_nan && rng() % 7 == 0) v = nan;
            xs[static_cast<std::size_t>(k)] = v;
            ys[static_cast<std::size_t>(k)] = static_cast<float>(k);   // identifies each point
        }
        // Some rounds start from ascending x. These rounds are even and the NaN rounds are odd, so
        // std::sort never sees a NaN, with which < would not be a valid ordering. Keep the two
        // conditions from overlapping when changing them.
        if (round % 10 == 0) std::sort(xs.begin(), xs.end(), [](float a, float b) { return a < b; });
        V lx = xs, ly = ys;
        LITERAL_SELECTION_SORT(lx, ly);
        SORT_POINTS_BY_X(xs.data(), ys.data(), n);
        // y holds each point's starting position, so equal y means the same permutation. x is not
        // compared directly because NaN never equals itself.
        ASSERT_EQ(ys, ly) << "round " << round;
        // The sign bit tells -0 from +0, which == treats as equal.
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(std::signbit(xs[static_cast<std::size_t>(k)]), std::signbit(lx[static_cast<std::size_t>(k)]));
    }
}

// ---- scale values --------------------------------------------------------------------

TEST_F(Collection, ScaleValuesRelativeToSlotOne) {
    // The scale is the range of slot 1 over the range of the new spectrum, times the scale factor
    // of slot 1: 10 / 5 * 1.5 = 3. The factor in use takes this value only with scaling to slot 1
    // switched on and is 1 otherwise. The stack offset is that of slot 1 divided by the scale: 10
    // / 2 = 5 and 3 / 10 = 0.3.
    const struct {
        bool to_primary;
        float scale1, stack1;
        V second_y;       // slot 1 spans 0..10
        float abs, fact, stack;
    } cases[] = {
        {true, 1.0f, 0.0f, {0.0f, 5.0f}, 2.0f, 2.0f, 0.0f},
        {false, 1.0f, 0.0f, {0.0f, 5.0f}, 2.0f, 1.0f, 0.0f},
        {true, 1.5f, 0.0f, {2.0f, 7.0f}, 3.0f, 3.0f, 0.0f},
        {true, 1.0f, 10.0f, {0.0f, 5.0f}, 2.0f, 2.0f, 5.0f},
        {true, 1.0f, 10.0f, {4.0f, 14.0f}, 1.0f, 1.0f, 10.0f},
        {true, 1.0f, 3.0f, {6.0f, 6.0f}, 10.0f, 10.0f, 0.3f},   // flat: range counts as 1
    };
    for (const auto& c : cases) {
        RESET();
        // Must follow RESET, which puts the preferences back to their defaults.
        PREFERENCES.SCALE_TO_PRIMARY = c.to_primary;
        ADD("first", {{1.0f, 0.0f}, {2.0f, 10.0f}});
        EXPECT_EQ(SPECDATA.SCALE_FACT[0], 1.0f);
        EXPECT_EQ(SPECDATA.ABS_SCALE[0], 1.0f);
        EXPECT_EQ(SPECDATA.STACK_BUFF[0], 0.0f);
        // Set between the two loads, because the second spectrum's values are worked out from slot
        // 1 while it is being added.
        SPECDATA.SCALE_FACT[0] = c.scale1;
        SPECDATA.STACK_BUFF[0] = c.stack1;
        ADD("second", {{1.0f, c.second_y[0]}, {2.0f, c.second_y[1]}});
        EXPECT_FLOAT_EQ(SPECDATA.ABS_SCALE[1], c.abs);
        EXPECT_FLOAT_EQ(SPECDATA.SCALE_FACT[1], c.fact);
        EXPECT_FLOAT_EQ(SPECDATA.STACK_BUFF[1], c.stack);
    }
    RESET();
    ADD("one point", {{1.0f, 4.0f}});   // a flat slot 1 gives finite values too
    ADD("second", {{1.0f, 0.0f}, {2.0f, 4.0f}});
    // The single point has range 0, which counts as 1, so the scale is 1 / 4.
    EXPECT_FLOAT_EQ(SPECDATA.ABS_SCALE[1], 0.25f);
}

// ---- opening and deleting -------------------------------------------------------------

TEST_F(Collection, ReplacingAndAddingFollowTheOpeningRules) {
    ADD("a", {{1.0f, 1.0f}});
    EXPECT_EQ(PRIMARY_SPEC, 1);
    // The eleventh spectrum exceeds the first 10 slots and raises the capacity to 11 + 10 = 21,
    // which also holds the fifteenth.
    for (int k = 0; k < 14; ++k) ADD("more", {{1.0f, 1.0f}, {2.0f, 3.0f}});
    EXPECT_EQ(NUM_SPECTRA, 15);
    EXPECT_EQ(MAX_SPECTRA, 21);
    // Values other than the defaults, so that the checks below can see the replacing load reset
    // them.
    PRIMARY_SPEC = 7;
    SPECDATA.STACK_BUFF[0] = 4.0f;
    ASSERT_EQ(LOAD_SPECTRUM_FILE(TESTDATA + "tab_title.txt", true), SPEC_READ_STATUS::LOADED);
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(SPECDATA.STACK_BUFF[0], 0.0f);
    // Replacing empties the collection but keeps the room already made.
    EXPECT_EQ(MAX_SPECTRA, 21);
}

TEST_F(Collection, DeletingMovesEveryArrayDown) {
    ADD("one", {{1.0f, 1.0f}});
    ADD("two", {{1.0f, 2.0f}, {2.0f, 4.0f}});
    ADD("three", {{1.0f, 3.0f}, {2.0f, 6.0f}, {3.0f, 9.0f}});
    auto& S = SPECDATA;
    S.STACK_BUFF[2] = 33.0f;
    S.SCALE_FACT[2] = 3.5f;
    S.WAVE_INFO[2] = 785.0f;
    S.DTYPE[2] = 1;
    S.ACTIVE[2] = 0;
    // This scale was worked out during the load, so it is saved before the delete and must move
    // down unchanged, not be computed anew.
    const auto abs3 = S.ABS_SCALE[2];
    DELETE_SPECDATA_FILE(2);
    ASSERT_EQ(NUM_SPECTRA, 2);
    EXPECT_EQ(S.NAME[0], "one");
    EXPECT_EQ(S.NAME[1], "three");
    EXPECT_EQ(S.PATH[1], "C:\\data\\three.txt");
    // The slot held two points before the delete; a third one shows that the point count moved
    // together with the values.
    EXPECT_EQ(XS(2), (V{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(YS(2), (V{3.0f, 6.0f, 9.0f}));
    EXPECT_EQ(S.Y_EXTREMES[1][1], 9.0f);
    EXPECT_EQ(S.STACK_BUFF[1], 33.0f);
    EXPECT_EQ(S.SCALE_FACT[1], 3.5f);
    EXPECT_EQ(S.ABS_SCALE[1], abs3);
    EXPECT_EQ(S.WAVE_INFO[1], 785.0f);
    EXPECT_EQ(S.DTYPE[1], 1);
    EXPECT_EQ(S.ACTIVE[1], 0);

    // 0, -1 and one past the last loaded slot are ignored without an error.
    for (int bad : {0, -1, 3}) {
        DELETE_SPECDATA_FILE(bad);
        EXPECT_EQ(NUM_SPECTRA, 2);
    }
    DELETE_SPECDATA_FILE(2);   // the last slot: nothing moves
    EXPECT_EQ(S.NAME[0], "one");
    DELETE_SPECDATA_FILE(1);
    EXPECT_EQ(NUM_SPECTRA, 0);
    // Deleting the last spectrum also releases the arrays, so nothing may be read through S until
    // room is made again.
    EXPECT_FALSE(SPECDATA_MADE());
    EXPECT_EQ(MAX_SPECTRA, 10);
}

TEST_F(Collection, DeletingKeepsThePrimaryNumberWhileItIsLoaded) {
    // The primary stays a slot number and does not follow its spectrum: with 4 loaded and primary
    // 3, deleting slot 1 leaves 3, which now names the former fourth. Only when the number exceeds
    // the new count, as 4 does with 3 left, does it fall back to 1.
    const struct { int loaded, primary, deleted, after; } cases[] = {
        {4, 3, 1, 3}, {4, 4, 2, 1}, {3, 2, 2, 2}, {3, 3, 3, 1}, {3, 1, 1, 1},
    };
    for (const auto& c : cases) {
        RESET();
        for (int k = 0; k < c.loaded; ++k) ADD("s", {{1.0f, 1.0f}});
        PRIMARY_SPEC = c.primary;
        DELETE_SPECDATA_FILE(c.deleted);
        EXPECT_EQ(PRIMARY_SPEC, c.after) << c.loaded << " " << c.primary << " " << c.deleted;
    }
}

}  // namespace

namespace {

TEST(ExampleFiles, EveryExampleLoads) {
    const std::string dir = std::string(VX_SOURCE_DIR) + "/examples/";
    const struct { const char* file; int n, dtype; float wave, first_x, last_x; } cases[] = {
        {"quartz_raman.zirvo", 1201, 1, 532.0f, 100.0f, 1300.0f},
        {"calcite_raman.zirvo", 1101, 1, 532.0f, 100.0f, 1200.0f},
        {"mixture_raman.txt", 901, 0, 0.0f, 150.0f, 1050.0f},
        {"quartz_xray.zirvo", 8001, 2, 1.540562f, 10.0f, 90.0f},
        {"quartz_halite_xray.zirvo", 8001, 2, 1.540562f, 10.0f, 90.0f},
        {"garnet_edx.txt", 2048, 3, 12.5f, 0.01f, 20.48f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // There is no fixture here, so the arrays are released by hand. Fresh slots have type 0
        // and wavelength 0, which is what a file naming neither must show.
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        ASSERT_EQ(LOAD_SPECTRUM_FILE(dir + c.file, true), SPEC_READ_STATUS::LOADED);
        ASSERT_EQ(SPECDATA.NUMDATA[0], c.n);
        EXPECT_EQ(SPECDATA.DTYPE[0], c.dtype);
        EXPECT_FLOAT_EQ(SPECDATA.WAVE_INFO[0], c.wave);
        EXPECT_FLOAT_EQ(SPECDATA.X[0][0], c.first_x);
        // After sorting, the last stored point holds the largest x. The index comes from the point
        // count, as the array itself may be longer.
        EXPECT_FLOAT_EQ(SPECDATA.X[0][static_cast<std::size_t>(c.n - 1)], c.last_x);
    }
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
    NUM_SPECTRA = 0;
}

}  // namespace
