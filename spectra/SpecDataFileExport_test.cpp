/*
 * Checks saving the primary spectrum as text, the path and command-line helpers around it, and the
 * serials that keep naming a spectrum while its slot changes. Tests that load data share the
 * global collection, so their fixture empties it before and after each one and gives each its own
 * temporary folder. Spectra enter through LOAD_SPECTRUM_BYTES, which parses and sorts text without
 * reading the disk; saved files are read back as bytes, line ends included.
 */
#include "spectra/SpecDataFileExport.h"

#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataSortingFncts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class Saving : public ::testing::Test {
  protected:
    std::string folder;
    void SetUp() override {
        RESET();
        // one folder per test: ctest runs the tests of this fixture in parallel processes
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = (fs::temp_directory_path() / ("vx_save_test_" + test)).string() + "/";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        RESET();
        fs::remove_all(folder);
    }
    // Releasing frees the arrays and restores the starting capacities but leaves both counters
    // alone, so they are cleared here; otherwise NUM_SPECTRA would claim slots that no longer
    // exist.
    static void RESET() {
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
    }
};

TEST_F(Saving, PrimarySpectrumIsWrittenAsBareFreeFormLines) {
    EXPECT_EQ(WRITE_SPECTRUM_FILE(folder + "none.txt"), SAVE_STATUS::NO_DATA);
    EXPECT_FALSE(fs::exists(folder + "none.txt"));
    ASSERT_EQ(LOAD_SPECTRUM_BYTES("1 1\n", "a.txt", false), SPEC_READ_STATUS::LOADED);
    ASSERT_EQ(LOAD_SPECTRUM_BYTES("##NAMES=x\n<COM>\ndtype: RAMAN\n</COM>\n101 0\n100 2.5\n", "b.txt", false),
              SPEC_READ_STATUS::LOADED);
    // Adding a second spectrum leaves PRIMARY_SPEC at 1, so slot 2 has to be chosen explicitly.
    PRIMARY_SPEC = 2;
    ASSERT_EQ(WRITE_SPECTRUM_FILE(folder + "out.txt   "), SAVE_STATUS::WRITTEN);
    EXPECT_EQ(READ_FILE_BYTES(folder + "out.txt").value(),
              "   100.0000    ,   2.500000    \r\n"
              "   101.0000    ,  0.0000000E+00\r\n");
    SPECDATA.NUMDATA[1] = 0;   // a spectrum without points gives an empty file
    ASSERT_EQ(WRITE_SPECTRUM_FILE(folder + "out.txt"), SAVE_STATUS::WRITTEN);
    EXPECT_EQ(READ_FILE_BYTES(folder + "out.txt").value(), "");
}

TEST_F(Saving, FailuresLeaveTheTargetAsItWas) {
    ASSERT_EQ(LOAD_SPECTRUM_BYTES("1 1\n", "a.txt", false), SPEC_READ_STATUS::LOADED);
    EXPECT_EQ(WRITE_SPECTRUM_FILE(folder + "no_such_folder/x.txt"), SAVE_STATUS::BAD_NAME);
    EXPECT_EQ(WRITE_SPECTRUM_FILE(folder), SAVE_STATUS::BAD_NAME);
    EXPECT_EQ(WRITE_SPECTRUM_FILE(""), SAVE_STATUS::BAD_NAME);
    ASSERT_TRUE(WRITE_TEXT_LINES(folder + "keep.txt", {"original"}));
    // Set only after keep.txt has been written, so that the failure meets the save and not the
    // setup.
    FAIL_TEXT_WRITES_HOOK = 1;   // the disk fills up while the file is written
    EXPECT_EQ(WRITE_SPECTRUM_FILE(folder + "keep.txt"), SAVE_STATUS::WRITE_FAILED);
    EXPECT_EQ(READ_FILE_BYTES(folder + "keep.txt").value(), "original\r\n");
    EXPECT_STREQ(SAVE_STATUS_TEXT(SAVE_STATUS::WRITE_FAILED), "ERROR WRITING DATA, FILE NOT WRITTEN");
}

TEST(SaveNames, DefaultExtensionIsDropped) {
    EXPECT_EQ(STRIP_DEFAULT_EXTENSION("C:\\d\\spec.*.*"), "C:\\d\\spec");
    EXPECT_EQ(STRIP_DEFAULT_EXTENSION("C:\\d\\spec.txt"), "C:\\d\\spec.txt");
    EXPECT_EQ(STRIP_DEFAULT_EXTENSION("*.*"), "");
}

TEST(SaveNames, FolderOfAPath) {
    EXPECT_EQ(FOLDER_OF("C:\\a\\b.txt"), "C:\\a\\");
    EXPECT_EQ(FOLDER_OF("b.txt"), "");
}

TEST(Notepad, CommandLineQuotesThePathAndRefusesWhatCouldEndTheQuote) {
    EXPECT_EQ(NOTEPAD_COMMAND_LINE("  C:\\My Data\\x.txt  "), "NOTEPAD \"C:\\My Data\\x.txt\"");
    EXPECT_EQ(NOTEPAD_COMMAND_LINE("C:\\a & calc.txt"), "NOTEPAD \"C:\\a & calc.txt\"");
    EXPECT_EQ(NOTEPAD_COMMAND_LINE("C:\\a\" b.txt"), "");
    EXPECT_EQ(NOTEPAD_COMMAND_LINE(std::string("C:\\a\nb", 6)), "");
    EXPECT_EQ(NOTEPAD_COMMAND_LINE("   "), "");
}

// Windows that act on one spectrum find it again by its serial wherever it moved.
TEST_F(Saving, SerialFollowsTheSpectrumThroughDeleteExchangeAndReplace) {
    // ASSERT_EQ returns from the lambda only, so a failed load is reported but the test runs on.
    auto add = [](std::string_view text, const std::string& path, bool replace = false) {
        ASSERT_EQ(LOAD_SPECTRUM_BYTES(text, path, replace), SPEC_READ_STATUS::LOADED);
    };
    add("1 1\n2 2\n", "C:\\a\\one.txt");
    add("1 3\n2 4\n", "C:\\a\\two.txt");
    add("1 5\n2 9\n", "C:\\a\\three.txt");
    const unsigned two = SPECDATA.SERIAL[1], three = SPECDATA.SERIAL[2];
    EXPECT_NE(two, three);
    EXPECT_EQ(SLOT_OF_SERIAL(three), 3);
    // Slots go from one, two, three to two, three; the exchange below makes them three, two, and
    // deleting slot 2 then leaves three alone.
    DELETE_SPECDATA_FILE(1);
    EXPECT_EQ(SLOT_OF_SERIAL(three), 2);
    EXPECT_TRUE(EXCHANGE_INTO_SLOT_1(2));
    EXPECT_EQ(SLOT_OF_SERIAL(three), 1);
    EXPECT_EQ(SLOT_OF_SERIAL(two), 2);
    DELETE_SPECDATA_FILE(2);
    EXPECT_EQ(SLOT_OF_SERIAL(two), 0);
    add("1 1\n2 2\n", "C:\\a\\three.txt", true);   // the same file again is a new spectrum
    EXPECT_EQ(SLOT_OF_SERIAL(three), 0);
    // Zero is the serial of a slot never filled, so it is refused before the search.
    EXPECT_EQ(SLOT_OF_SERIAL(0), 0);
}

}  // namespace
