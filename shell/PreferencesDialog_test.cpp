#include "shell/PreferencesDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/TextFiles.h"

namespace {

// The file that the start values give, byte for byte.
const char* const START_FILE =
    " T\r\n           1\r\n T\r\n T\r\n F\r\n           1\r\n          20\r\n"
    "0.00000000000\r\n0.00000000000\r\n           1\r\n           1\r\n           2\r\n"
    "           2\r\n         100\r\n T\r\n T\r\n";

bool SAME(const PREFERENCES_RECORD& a, const PREFERENCES_RECORD& b) {
    return a.PREF_REPLACE_ON_OPEN == b.PREF_REPLACE_ON_OPEN && a.X_DIRECTION == b.X_DIRECTION &&
           a.SCALE_ON_ZOOM == b.SCALE_ON_ZOOM && a.SCALE_TO_PRIMARY == b.SCALE_TO_PRIMARY &&
           a.KEEP_ALL_IN_VIEW == b.KEEP_ALL_IN_VIEW && a.PREF_6 == b.PREF_6 && a.PREF_7 == b.PREF_7 &&
           a.WAVELENGTH1 == b.WAVELENGTH1 && a.WAVELENGTH2 == b.WAVELENGTH2 &&
           a.WAVE_CHOICE == b.WAVE_CHOICE && a.HKL_PEN_SIZE == b.HKL_PEN_SIZE &&
           a.PEAK_PEN_SIZE == b.PEAK_PEN_SIZE && a.DOUBLET_MODE == b.DOUBLET_MODE &&
           a.PEAK_SHAPE == b.PEAK_SHAPE && a.PEAK_ACCEPT_ASK == b.PEAK_ACCEPT_ASK &&
           a.PANEL_DOCKED == b.PANEL_DOCKED;
}

// Every value away from its start value, reals included.
PREFERENCES_RECORD CHANGED() {
    PREFERENCES_RECORD p;
    p.PREF_REPLACE_ON_OPEN = false;
    p.X_DIRECTION = 2;
    p.SCALE_ON_ZOOM = false;
    p.SCALE_TO_PRIMARY = false;
    p.KEEP_ALL_IN_VIEW = true;
    p.PREF_6 = -4;
    p.PREF_7 = 123456;
    p.WAVELENGTH1 = 1.5406f;
    p.WAVELENGTH2 = 1.5444f;
    p.WAVE_CHOICE = 3;
    p.HKL_PEN_SIZE = 5;
    p.PEAK_PEN_SIZE = 3;
    p.DOUBLET_MODE = 1;
    p.PEAK_SHAPE = 1000;
    p.PEAK_ACCEPT_ASK = false;
    p.PANEL_DOCKED = false;
    return p;
}

std::string JOIN(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

TEST(Preferences, StartValuesWriteTheKnownFileAndEveryValueRoundTrips) {
    EXPECT_EQ(JOIN(PREFERENCES_LINES(PREFERENCES_RECORD{})), START_FILE);

    const PREFERENCES_RECORD changed = CHANGED();
    const auto lines = PREFERENCES_LINES(changed);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[7], "1.540600");   // all the decimals of the free-form text, no blanks
    EXPECT_EQ(lines[8], "1.544400");
    PREFERENCES_RECORD back;
    EXPECT_EQ(READ_PREFERENCES_TEXT(JOIN(lines), back), 16);
    EXPECT_TRUE(SAME(back, changed));
}

TEST(Preferences, ReadingStopsAtTheFirstValueThatFails) {
    const PREFERENCES_RECORD start, changed = CHANGED();
    const auto all = PREFERENCES_LINES(changed);
    auto first = [&](std::size_t n) {
        std::string s;
        for (std::size_t k = 0; k < n; ++k) s += all[k] + "\r\n";
        return s;
    };
    {   // the file breaks off after seven lines
        PREFERENCES_RECORD p;
        EXPECT_EQ(READ_PREFERENCES_TEXT(first(7), p), 7);
        PREFERENCES_RECORD want = start;
        want.PREF_REPLACE_ON_OPEN = false, want.X_DIRECTION = 2, want.SCALE_ON_ZOOM = false;
        want.SCALE_TO_PRIMARY = false, want.KEEP_ALL_IN_VIEW = true, want.PREF_6 = -4, want.PREF_7 = 123456;
        EXPECT_TRUE(SAME(p, want));
    }
    {   // line 2 holds letters only: value 1 is read, the rest keep their start values
        PREFERENCES_RECORD p;
        EXPECT_EQ(READ_PREFERENCES_TEXT(" F\r\nleft\r\n F\r\n", p), 1);
        EXPECT_FALSE(p.PREF_REPLACE_ON_OPEN);
        EXPECT_EQ(p.X_DIRECTION, 1);
        EXPECT_TRUE(p.SCALE_ON_ZOOM);
    }
    {   // a real of 10^7 or more is written as asterisks and stops the next load there
        PREFERENCES_RECORD big = changed;
        big.WAVELENGTH1 = 2.0e7f;
        const auto lines = PREFERENCES_LINES(big);
        EXPECT_EQ(lines[7].find_first_not_of('*'), std::string::npos);
        PREFERENCES_RECORD p;
        EXPECT_EQ(READ_PREFERENCES_TEXT(JOIN(lines), p), 7);
        EXPECT_EQ(p.WAVELENGTH1, 0.0f);
        EXPECT_EQ(p.PANEL_DOCKED, true);
        big.WAVELENGTH1 = 1.0f;   // so does a real beyond the 32-bit range, as "inf" does
        auto beyond = PREFERENCES_LINES(big);
        beyond[7] = "1e39";
        EXPECT_EQ(READ_PREFERENCES_TEXT(JOIN(beyond), p), 7);
    }
    {   // a real where a whole number belongs, and an empty line, also stop it
        PREFERENCES_RECORD p;
        EXPECT_EQ(READ_PREFERENCES_TEXT(" T\n2.5\n", p), 1);
        EXPECT_EQ(READ_PREFERENCES_TEXT(" T\n\n T\n", p), 1);
        EXPECT_EQ(READ_PREFERENCES_TEXT("", p), 0);
    }
}

TEST(Preferences, FreeFormSpellingsAreAccepted) {
    const struct { const char* text; bool flag; int x_direction; } cases[] = {
        {"T\n2\n", true, 2},                          // no leading blank
        {".TRUE.\n  2  left to right\n", true, 2},    // words after the value are ignored
        {".false.\n+2\n", false, 2},
        {"f, more\n2,3\n", false, 2},
        {"True\n-1\n", true, -1},                     // no range check on read
    };
    for (const auto& c : cases) {
        PREFERENCES_RECORD p;
        p.PREF_REPLACE_ON_OPEN = !c.flag;
        EXPECT_EQ(READ_PREFERENCES_TEXT(c.text, p), 2) << c.text;
        EXPECT_EQ(p.PREF_REPLACE_ON_OPEN, c.flag) << c.text;
        EXPECT_EQ(p.X_DIRECTION, c.x_direction) << c.text;
    }
}

// Every value the program works with has its range; outside it the start value is used
// and written back, one value at a time (the others keep what the file gave).
TEST(Preferences, ValuesOutsideTheirRangeTakeTheirStartValues) {
    const PREFERENCES_RECORD start;
    const struct {
        int line;            // from 1
        const char* text;
    } bad[] = {
        {2, "7"}, {2, "0"}, {2, "-1"}, {8, "-1.5"}, {8, "1e30"}, {9, "-0.5"}, {10, "4"}, {10, "0"},
        {11, "0"}, {11, "6"}, {12, "-3"}, {12, "99999"}, {13, "3"}, {14, "101"}, {14, "0"},
        // no line of a pattern falls anywhere near where such wavelengths put it, and the
        // search has no pseudo-Voigt profile: it would find nothing, without a word
        {8, "1e-30"}, {8, "9999999"}, {9, "0.01"}, {9, "9999999"}, {14, "10000"},
    };
    for (const auto& b : bad) {
        auto lines = PREFERENCES_LINES(CHANGED());
        lines[static_cast<std::size_t>(b.line - 1)] = b.text;
        PREFERENCES_RECORD p;
        ASSERT_EQ(READ_PREFERENCES_TEXT(JOIN(lines), p), 16) << b.line << " " << b.text;
        EXPECT_EQ(SANE_PREFERENCES(p), 1) << b.line << " " << b.text;
        const auto sane = PREFERENCES_LINES(p), want = PREFERENCES_LINES(CHANGED()),
                   start_lines = PREFERENCES_LINES(start);
        for (std::size_t k = 0; k < 16; ++k) {
            const auto& expected = k + 1 == static_cast<std::size_t>(b.line) ? start_lines[k] : want[k];
            EXPECT_EQ(sane[k], expected) << "line " << k + 1 << " after " << b.line << " = " << b.text;
        }
    }
    PREFERENCES_RECORD p = CHANGED();   // in range, and the stored-only values, stay
    p.PREF_6 = -77;
    p.PREF_7 = 1 << 30;
    const auto before = PREFERENCES_LINES(p);
    EXPECT_EQ(SANE_PREFERENCES(p), 0);
    EXPECT_EQ(PREFERENCES_LINES(p), before);
}

class PreferencesFile : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_prefs_ = PREFERENCES;
        dir_ = std::filesystem::temp_directory_path() /
               ("vx_prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        PREFERENCES = PREFERENCES_RECORD{};
    }
    void TearDown() override {
        PREFERENCES = saved_prefs_;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
    PREFERENCES_RECORD saved_prefs_;
};

TEST_F(PreferencesFile, FirstSaveCreatesTheFileAndTheNextLoadReadsTheRunsChanges) {
    const std::string path = dir_.string() + "/VX.ini";
    EXPECT_FALSE(READ_PREFERENCES_FILE(path));   // no file yet: the start values stay
    EXPECT_TRUE(SAME(PREFERENCES, PREFERENCES_RECORD{}));
    ASSERT_TRUE(WRITE_PREFERENCES_FILE(path));
    EXPECT_EQ(READ_FILE_BYTES(path).value_or(""), START_FILE);

    PREFERENCES = CHANGED();
    ASSERT_TRUE(WRITE_PREFERENCES_FILE(path));
    PREFERENCES = PREFERENCES_RECORD{};
    EXPECT_TRUE(READ_PREFERENCES_FILE(path));
    EXPECT_TRUE(SAME(PREFERENCES, CHANGED()));
}

TEST_F(PreferencesFile, TruncatedFileOnDiskKeepsTheRestAndIsWrittenWholeAgain) {
    const std::string path = dir_.string() + "/VX.ini";
    ASSERT_TRUE(WRITE_TEXT_LINES(path, {" F", "           2", " F"}));
    EXPECT_TRUE(READ_PREFERENCES_FILE(path));
    EXPECT_FALSE(PREFERENCES.PREF_REPLACE_ON_OPEN);
    EXPECT_EQ(PREFERENCES.X_DIRECTION, 2);
    EXPECT_FALSE(PREFERENCES.SCALE_ON_ZOOM);
    EXPECT_TRUE(PREFERENCES.SCALE_TO_PRIMARY);   // not in the file: start value
    EXPECT_TRUE(WRITE_PREFERENCES_FILE(path));
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(path, lines));
    EXPECT_EQ(lines.size(), 16u);
    EXPECT_FALSE(READ_PREFERENCES_FILE(dir_.string() + "/missing.ini"));
}

// A hand-edited x direction of 7 blanked every plot; it is used and saved as 1.
TEST_F(PreferencesFile, OutOfRangeValueIsUsedAndSavedAsItsStartValue) {
    const std::string path = dir_.string() + "/VX.ini";
    auto lines = PREFERENCES_LINES(CHANGED());
    lines[1] = "           7";
    ASSERT_TRUE(WRITE_TEXT_LINES(path, lines));
    ASSERT_TRUE(READ_PREFERENCES_FILE(path));
    EXPECT_EQ(PREFERENCES.X_DIRECTION, 1);
    EXPECT_EQ(PREFERENCES.PEAK_SHAPE, CHANGED().PEAK_SHAPE);   // the lines after it still count
    EXPECT_FALSE(PREFERENCES.PANEL_DOCKED);
    PREFERENCES.HKL_PEN_SIZE = 40;                               // whatever the run set, the file gets sane values
    ASSERT_TRUE(WRITE_PREFERENCES_FILE(path));
    std::vector<std::string> back;
    ASSERT_TRUE(READ_TEXT_LINES(path, back));
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(back[1], "           1");
    EXPECT_EQ(back[10], "           1");
}

}  // namespace
