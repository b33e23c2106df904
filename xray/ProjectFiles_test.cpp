#include "xray/ProjectFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(ProjectFiles, FolderIsTheChosenNameUpToItsFirstDot) {
    const struct { const char* chosen; const char* folder; } cases[] = {
        {"C:\\data\\proj.zirvo", "C:\\data\\proj"},
        {"C:\\data\\proj.tar.gz", "C:\\data\\proj"},
        {"C:\\data\\proj", "C:\\data\\proj"},
        {"C:\\data\\proj.zirvo   ", "C:\\data\\proj"},
        // a dot in a folder name does not cut the path there (the project stays in my.data)
        {"C:\\my.data\\proj.zirvo", "C:\\my.data\\proj"},
        {"C:\\my.data\\proj", "C:\\my.data\\proj"},
        {"/tmp/x.y/proj.txt", "/tmp/x.y/proj"},
        // names that leave nothing to make
        {"C:\\data\\.zirvo", ""},
        {"C:\\data\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PROJECT_FOLDER_OF(c.chosen), c.folder) << c.chosen;
}

class ProjectFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test its own folder: ctest starts the tests of this fixture side by side as
        // processes of their own, and two started within one millisecond share a seed.
        const auto* unit = ::testing::UnitTest::GetInstance();
        root_ = fs::temp_directory_path() /
                ("vx_project_" + std::to_string(unit->random_seed()) + "_" + unit->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "my.data");
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string P(const std::string& rel) const { return (root_ / rel).string(); }
    fs::path root_;
};

TEST_F(ProjectFolder, SaveMakesTheFolderBesideTheChosenName) {
    EXPECT_TRUE(SAVE_XRAY_PROJECT_AS(P("my.data/proj.zirvo")));
    EXPECT_TRUE(fs::is_directory(root_ / "my.data" / "proj"));
    EXPECT_FALSE(fs::exists(root_ / "my"));
    EXPECT_FALSE(fs::exists(root_ / "my.data" / "proj.zirvo"));   // nothing else is written
    EXPECT_TRUE(fs::is_empty(root_ / "my.data" / "proj"));
    // the folder exists now: a second save changes nothing
    EXPECT_FALSE(SAVE_XRAY_PROJECT_AS(P("my.data/proj.zirvo")));
}

TEST_F(ProjectFolder, AnExistingFileOrAMissingParentMakesNothing) {
    std::ofstream(root_ / "taken.zirvo") << "1 2\n";
    EXPECT_FALSE(SAVE_XRAY_PROJECT_AS(P("taken.zirvo")));
    EXPECT_FALSE(fs::exists(root_ / "taken"));
    EXPECT_FALSE(SAVE_XRAY_PROJECT_AS(P("missing/proj.zirvo")));   // the parent is not made
    EXPECT_FALSE(fs::exists(root_ / "missing"));
    EXPECT_TRUE(CREATE_A_FOLDER(P("my.data") + "   "));              // trailing blanks ignored
    EXPECT_FALSE(CREATE_A_FOLDER(""));
}

}  // namespace
