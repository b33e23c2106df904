/*
 * Runs the portable list against a temporary folder and compares the list file byte for byte with
 * records put together in the expected order. Adds do nothing until a load has found the folder,
 * so the tests load first. The file is checked through BYTES and EXPECTED, the list in memory
 * through MENU and RECENT_ENTRY_PATH; the two are checked apart because a newly added file is at
 * first in the file only.
 */
#include "shell/SpecRecentFiles.h"

#include "shell/TextFiles.h"

#include <gtest/gtest.h>

// GCC 12 warns wrongly about "text" + std::string (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class RecentFiles : public ::testing::Test {
  protected:
    std::string folder;
    void SetUp() override {
        // The test's name keeps the folders of different tests apart even under the same seed. The
        // closing slash is needed because the list file's name is appended directly.
        folder = (fs::temp_directory_path() / ("vx_recent_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string() + "/";
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The list is a global that outlives each test; clearing it also empties the list path, so
        // adds are idle again until a load.
        RECENT_LIST = {};
    }
    void TearDown() override {
        fs::remove_all(folder);
        RECENT_LIST = {};
    }
    std::string LIST_FILE() const { return folder + RECENT_LIST_FILE; }
    // A missing file and an empty one both read as "" here.
    std::string BYTES() const { return READ_FILE_BYTES(LIST_FILE()).value_or(""); }
    static std::string PATH(int k) { return "C:\\data\\s" + std::to_string(k) + ".txt"; }
    static std::string NAME(int k) { return "s" + std::to_string(k); }
    // The file as it must be: count, then the entries oldest first.
    static std::string EXPECTED(int count, const std::vector<int>& entries) {
        // Built with the list's own record functions, so a match proves count and order; the
        // layout itself is pinned down by RecordLayoutIsExact.
        std::string b = RECENT_COUNT_RECORD(count);
        for (int k : entries) b += RECENT_ENTRY_RECORD(NAME(k), PATH(k));
        return b;
    }
    static std::vector<std::string> MENU() {
        std::vector<std::string> texts;
        // 0 means no item seen yet. Ids must fall by one and end at row 1: two rows give 30040,
        // 30039.
        int id = 0;
        for (const auto& [cmd, text] : RECENT_MENU_ITEMS()) {
            if (id) {
                EXPECT_EQ(cmd, id - 1);   // highest row first
            }
            id = cmd;
            texts.push_back(text);
        }
        if (id) {
            EXPECT_EQ(id, IDM_RECENT_BASE + 1);
        }
        return texts;
    }
};

TEST_F(RecentFiles, RecordLayoutIsExact) {
    // 258 is 0x0102, whose two low bytes differ and so reveal the byte order: 02 comes first.
    const std::string c = RECENT_COUNT_RECORD(258);
    ASSERT_EQ(c.size(), 2048u);
    EXPECT_EQ(c.substr(0, 4), std::string("\x02\x01\x00\x00", 4));
    EXPECT_EQ(c.find_first_not_of('\0', 4), std::string::npos);
    const std::string e = RECENT_ENTRY_RECORD("quartz", "C:\\q\\quartz.zirvo");
    ASSERT_EQ(e.size(), 2048u);
    EXPECT_EQ(e.substr(0, 256), "quartz" + std::string(250, ' '));
    // The path has 17 characters; blanks fill the rest of its 256 bytes.
    EXPECT_EQ(e.substr(256, 256), "C:\\q\\quartz.zirvo" + std::string(256 - 17, ' '));
    EXPECT_EQ(e.find_first_not_of('\0', 512), std::string::npos);
}

TEST_F(RecentFiles, ListGrowsNewestLastAndShowsFromTheNextAdd) {
    EXPECT_FALSE(RECENT_FILES_LOAD(folder + "missing/"));
    RECENT_FILES_ADD(NAME(1), PATH(1));   // no list path yet: nothing
    ASSERT_TRUE(RECENT_FILES_LOAD(folder));
    // Count 0 also shows that the add before the load left nothing behind.
    EXPECT_EQ(BYTES(), EXPECTED(0, {}));
    RECENT_FILES_ADD(NAME(1), PATH(1));
    EXPECT_EQ(BYTES(), EXPECTED(1, {1}));
    EXPECT_TRUE(MENU().empty());
    RECENT_FILES_ADD(NAME(2), PATH(2));
    EXPECT_EQ(BYTES(), EXPECTED(2, {1, 2}));
    EXPECT_EQ(MENU(), (std::vector<std::string>{"s1"}));   // the newest shows only later
    RECENT_FILES_ADD(NAME(3), PATH(3));
    EXPECT_EQ(MENU(), (std::vector<std::string>{"s2", "s1"}));

    RECENT_LIST = {};   // a restart shows every entry, newest at the top
    ASSERT_TRUE(RECENT_FILES_LOAD(folder));
    EXPECT_EQ(MENU(), (std::vector<std::string>{"s3", "s2", "s1"}));
    EXPECT_EQ(RECENT_ENTRY_PATH(1), PATH(1));
    EXPECT_EQ(RECENT_ENTRY_PATH(0), "");
    EXPECT_EQ(RECENT_ENTRY_PATH(4), "");

    // Trailing blanks are dropped before paths are compared, so this is entry 1 and not a fourth
    // file.
    RECENT_FILES_ADD(NAME(1), PATH(1) + "   ");   // reopening entry 1: it moves to the end
    EXPECT_EQ(BYTES(), EXPECTED(3, {2, 3, 1}));
    EXPECT_EQ(MENU(), (std::vector<std::string>{"s1", "s3", "s2"}));
    // The explicit length 7 carries the NUL and the text after it into the string; a plain literal
    // would end at the NUL.
    RECENT_FILES_ADD(NAME(1), PATH(1) + std::string("\0C:\\old", 7));   // left-over bytes after a NUL
    EXPECT_EQ(BYTES(), EXPECTED(3, {2, 3, 1}));
    RECENT_FILES_ADD("S1", "C:\\DATA\\S1.TXT");   // letter case counts
    EXPECT_EQ(RECENT_LIST.NUM_RECENT_FILES, 4);
}

TEST_F(RecentFiles, EleventhFileDropsTheOldest) {
    ASSERT_TRUE(RECENT_FILES_LOAD(folder));
    for (int k = 1; k <= 11; ++k) RECENT_FILES_ADD(NAME(k), PATH(k));
    EXPECT_EQ(BYTES(), EXPECTED(10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // One count record and ten entries: 11 * 2048 bytes.
    EXPECT_EQ(BYTES().size(), 22528u);
    RECENT_FILES_ADD(NAME(11), PATH(11));   // the newest of a full list: nothing written
    EXPECT_EQ(BYTES(), EXPECTED(10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    RECENT_FILES_ADD(NAME(5), PATH(5));
    EXPECT_EQ(BYTES(), EXPECTED(10, {2, 3, 4, 6, 7, 8, 9, 10, 11, 5}));
    // 300 characters exceed the 256-byte field, and a cut path would name a different file.
    RECENT_FILES_ADD(NAME(1), std::string(300, 'p'));   // too long for its field: not listed
    EXPECT_EQ(BYTES(), EXPECTED(10, {2, 3, 4, 6, 7, 8, 9, 10, 11, 5}));
}

TEST_F(RecentFiles, DamagedFilesGiveShortOrEmptyLists) {
    // An entry counts once both its fields are there, 512 bytes, even if the zeros after them are
    // missing; 300 bytes end inside the path field. Two bytes are too few for a count, so the 5 is
    // not taken.
    const struct { std::string bytes; int count; } cases[] = {
        {"", 0},                                                         // no count at all
        {std::string("\x05\x00", 2), 0},
        {RECENT_COUNT_RECORD(-3) + RECENT_ENTRY_RECORD("a", "b"), 0},
        {RECENT_COUNT_RECORD(99) + RECENT_ENTRY_RECORD(NAME(1), PATH(1)), 1},   // clamped, then cut to what is there
        {RECENT_COUNT_RECORD(3) + RECENT_ENTRY_RECORD(NAME(1), PATH(1)) + RECENT_ENTRY_RECORD(NAME(2), PATH(2)).substr(0, 300), 1},
        {RECENT_COUNT_RECORD(2) + RECENT_ENTRY_RECORD(NAME(1), PATH(1)) + RECENT_ENTRY_RECORD(NAME(2), PATH(2)).substr(0, 512), 2},
    };
    for (const auto& c : cases) {
        // A file too short for a count leaves the old count standing, so the previous case must
        // not show through.
        RECENT_LIST = {};
        ASSERT_TRUE(WRITE_FILE_BYTES(LIST_FILE(), c.bytes));
        ASSERT_TRUE(RECENT_FILES_LOAD(folder));
        EXPECT_EQ(RECENT_LIST.NUM_RECENT_FILES, c.count) << c.bytes.size();
        EXPECT_EQ(BYTES(), c.bytes);   // loading never writes an existing file
        // The add starts from the corrected count: the file claiming 99 entries holds one, and its
        // count becomes 2.
        RECENT_FILES_ADD(NAME(7), PATH(7));
        EXPECT_EQ(RECENT_LIST.NUM_RECENT_FILES, c.count + 1);
        EXPECT_EQ(READ_FILE_BYTES(LIST_FILE())->substr(0, 4), RECENT_COUNT_RECORD(c.count + 1).substr(0, 4));
        // A second new file brings s7 into memory, where RECENT_ENTRY_PATH can find it right after
        // the entries that survived.
        RECENT_FILES_ADD(NAME(8), PATH(8));
        EXPECT_EQ(RECENT_ENTRY_PATH(c.count + 1), PATH(7));
    }
}

}  // namespace
