#include "spectra/SpecDataFileExport.h"

#include "shell/TextFiles.h"
#include "spectra/SpecDataManager.h"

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
        folder = (fs::temp_directory_path() / "vx_save_test").string() + "/";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        RESET();
        fs::remove_all(folder);
    }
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
    fs::create_directories(folder + "keep.txt.new");   // the temporary file cannot be made
    EXPECT_EQ(WRITE_SPECTRUM_FILE(folder + "keep.txt"), SAVE_STATUS::WRITE_FAILED);
    EXPECT_EQ(READ_FILE_BYTES(folder + "keep.txt").value(), "original\r\n");
    EXPECT_STREQ(SAVE_STATUS_TEXT(SAVE_STATUS::WRITE_FAILED), "ERROR WRITING DATA, FILE NOT WRITTEN");
}

TEST(SaveNames, DefaultExtensionIsDropped) {
    EXPECT_EQ(STRIP_DEFAULT_EXTENSION("C:\\d\\spec.*.*"), "C:\\d\\spec");
    EXPECT_EQ(STRIP_DEFAULT_EXTENSION("C:\\d\\spec.txt"), "C:\\d\\spec.txt");
    EXPECT_EQ(STRIP_DEFAULT_EXTENSION("*.*"), "");
}

}  // namespace
