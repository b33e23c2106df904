#include "shell/TextFiles.h"
#include "shell/TestHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <thread>

namespace {

TEST(TextFiles, LinesRoundTripWithCrLfAndReadLfToo) {
    const auto dir = std::filesystem::temp_directory_path() / "vx_textfiles_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "a.txt").string();
    ASSERT_TRUE(WRITE_TEXT_LINES(path, {"x", "", "y z"}));
    EXPECT_EQ(*READ_FILE_BYTES(path), "x\r\n\r\ny z\r\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"x", "", "y z"}));
    EXPECT_EQ(SPLIT_LINES("a\nb\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(READ_TEXT_LINES((dir / "missing.txt").string(), lines));
    // a folder that does not exist: the write fails and reports it
    EXPECT_FALSE(WRITE_TEXT_LINES((dir / "no" / "such" / "b.txt").string(), {"x"}));
    // the name is taken by a folder: the rename fails, is reported, and leaves no temporary file
    std::filesystem::create_directories(dir / "taken");
    EXPECT_FALSE(WRITE_TEXT_LINES((dir / "taken").string(), {"x"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
    std::filesystem::remove_all(dir);
}

TEST(TextFiles, FindByteSeesOnlyItsRangeAtEveryAlignment) {
    // a buffer full of the byte sought, with a range of other bytes inside it: hits just
    // before or after the range, in the same 16-byte block, must not count
    std::vector<char> buf(96, '\n');
    for (std::size_t from = 16; from < 48; ++from)
        for (std::size_t n = 0; n <= 40; ++n) {
            std::fill(buf.begin(), buf.end(), '\n');
            std::fill(buf.begin() + static_cast<std::ptrdiff_t>(from), buf.begin() + static_cast<std::ptrdiff_t>(from + n), 'x');
            ASSERT_EQ(FIND_BYTE(buf.data() + from, n, '\n'), nullptr) << from << " " << n;
            for (std::size_t k = 0; k < n; ++k) {
                buf[from + k] = '\n';
                ASSERT_EQ(FIND_BYTE(buf.data() + from, n, '\n'), buf.data() + from + k) << from << " " << n << " " << k;
                buf[from + k] = 'x';
            }
        }
}

TEST(TextFiles, FileWriterReplacesOnlyAtCommit) {
    const auto dir = std::filesystem::temp_directory_path() / "vx_textfiles_writer_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "big.txt").string();
    ASSERT_TRUE(WRITE_TEXT_LINES(path, {"old"}));
    {
        FILE_WRITER out(path);
        ASSERT_TRUE(out.OK());
        for (int k = 0; k < 100000; ++k) out.LINE("a line of the new file, long enough to pass the buffer");
        EXPECT_EQ(*READ_FILE_BYTES(path), "old\r\n");   // nothing replaced before COMMIT
    }   // dropped without COMMIT: the old file stays, the temporary goes
    EXPECT_EQ(*READ_FILE_BYTES(path), "old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    FILE_WRITER out(path);
    out.LINE("new");
    out.WRITE("tail");
    ASSERT_TRUE(out.COMMIT());
    EXPECT_EQ(*READ_FILE_BYTES(path), "new\r\ntail");
    FILE_WRITER nowhere((dir / "no" / "such.txt").string());
    nowhere.LINE("x");
    EXPECT_FALSE(nowhere.OK());
    EXPECT_FALSE(nowhere.COMMIT());
    std::filesystem::remove_all(dir);
}

// Syncing what was written so far from another thread while the writer writes on loses
// and moves no byte.
TEST(TextFiles, FileWriterSyncedBesideItsWritesHoldsEveryByte) {
    const auto dir = std::filesystem::temp_directory_path() / "vx_textfiles_sync_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "synced.txt").string();
    FILE_WRITER out(path);
    ASSERT_TRUE(out.OK());
    std::string expect;
    std::atomic<bool> writing{true};
    std::atomic<int> syncs{0};
    std::thread syncer([&] {
        while (writing || syncs == 0) {
            out.SYNC_SO_FAR();
            ++syncs;
        }
    });
    for (int k = 0; k < 60000; ++k) {
        const std::string line = "record " + std::to_string(k) + " with some points 1.2345678 9.8765432";
        out.LINE(line);
        expect += line + "\r\n";
    }
    writing = false;
    syncer.join();
    EXPECT_GT(syncs.load(), 0);
    ASSERT_TRUE(out.COMMIT());
    EXPECT_EQ(*READ_FILE_BYTES(path), expect);
    std::filesystem::remove_all(dir);
}

// The temporary file is a name of the writer's own: files a user keeps beside the
// target, "<target>.new" among them, are never overwritten or renamed away, and a
// failed write leaves the target and the folder as they were.
TEST(TextFiles, WriterTouchesNoFileButItsTarget) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "vx_textfiles_own_temp_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "a.txt").string();
    ASSERT_TRUE(WRITE_TEXT_LINES(path + ".new", {"user's own"}));
    for (char k : {'0', '1', '2'}) ASSERT_TRUE(WRITE_TEXT_LINES(path, {std::string{'v', k}}));
    EXPECT_EQ(*READ_FILE_BYTES(path), "v2\r\n");
    EXPECT_EQ(*READ_FILE_BYTES(path + ".new"), "user's own\r\n");
    auto names = [&] {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<std::string> both{"a.txt", "a.txt.new"};
    EXPECT_EQ(names(), both);
    FAIL_TEXT_WRITES_HOOK = 1;
    EXPECT_FALSE(WRITE_TEXT_LINES(path, {"lost"}));
    EXPECT_EQ(FAIL_TEXT_WRITES_HOOK, 0);
    EXPECT_EQ(*READ_FILE_BYTES(path), "v2\r\n");
    EXPECT_EQ(names(), both);
    fs::remove_all(dir);
}

TEST(TextFiles, ParseReal) {
    const struct { const char* text; bool ok; float v; } cases[] = {
        {"1.5", true, 1.5f},   {" +1.5 ", true, 1.5f}, {"-2e3", true, -2000.0f},
        {"1.0D2", true, 100.0f}, {"", false, 0.0f},    {"1.5x", false, 0.0f},
        {"abc", false, 0.0f},  {"++1", false, 0.0f},   {".5", true, 0.5f},
        // the special words are text, in any case and with any sign
        {"nan", false, 0.0f},  {"NaN", false, 0.0f},   {"-inf", false, 0.0f},
        {"+Infinity", false, 0.0f}, {"INF", false, 0.0f}, {"nan(1)", false, 0.0f},
        {"-.5", true, -0.5f},
        // beyond the 32-bit range is text too; below it is 0; the largest real still reads
        {"1e39", false, 0.0f}, {"3.5e38", false, 0.0f}, {"-3.5E+38", false, 0.0f}, {"1.0D39", false, 0.0f},
        {"1e-50", true, 0.0f}, {"3.4028234e38", true, std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) {
        auto v = PARSE_REAL(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) { EXPECT_EQ(*v, c.v) << c.text; }
    }
    EXPECT_FALSE(PARSE_REAL64("inf").has_value());
    EXPECT_FALSE(PARSE_REAL64("-NAN").has_value());
    EXPECT_EQ(PARSE_REAL64("0.1"), 0.1);
    EXPECT_EQ(PARSE_INT(" 12 "), 12);
    EXPECT_FALSE(PARSE_INT("1.5").has_value());
}

TEST(TextFiles, FreeFormSplitsOnBlanksAndOneComma) {
    auto f = SPLIT_FREE_FORM("  1.5, 2.5\t3 ,4");
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], "1.5");
    EXPECT_EQ(f[3], "4");
    float v[3];
    EXPECT_EQ(READ_FREE_FORM_REALS("1 2 x 3", v, 3), 2);
    EXPECT_EQ(READ_FREE_FORM_REALS("1 nan 3", v, 3), 1);      // a special word ends the numbers
    EXPECT_EQ(READ_FREE_FORM_REALS("1,Infinity,3", v, 3), 1);
    EXPECT_EQ(READ_FREE_FORM_REALS("-inf 2", v, 2), 0);
    EXPECT_EQ(READ_FREE_FORM_REALS("1 3.5e38 3", v, 3), 1);   // beyond the 32-bit range: text as well
    EXPECT_EQ(PAD_FIELD("abc", 5), "abc  ");
    EXPECT_EQ(PAD_FIELD("abcdef", 3), "abc");
    EXPECT_EQ(TRIM_RIGHT("ab  "), "ab");
}

// The two ways a message names a file: on a line of its own after the text, keeping the
// path's end; or by its name inside a sentence, keeping both ends of a long name.
TEST(TextFiles, MessagesNameTheFileWithinTheBoxText) {
    EXPECT_EQ(TEXT_NAMING_FILE("Could not write", "C:\\d\\x.ini"), "Could not write\nC:\\d\\x.ini");
    const std::string deep = "C:\\" + std::string(150, 'f') + "\\VX.ini";
    const std::string line = TEXT_NAMING_FILE("Could not write", deep);
    EXPECT_EQ(line.size(), 100u);
    EXPECT_TRUE(line.starts_with("Could not write\n...f")) << line;
    EXPECT_TRUE(line.ends_with("f\\VX.ini")) << line;

    const std::string tail = " has letters outside the code page and no short name.";
    EXPECT_EQ(SENTENCE_NAMING_FILE("The name ", "Z:\\tmp\\?? sample.zirvo", tail),
              "The name ?? sample.zirvo" + tail);
    EXPECT_EQ(SENTENCE_NAMING_FILE("The file ", std::string("a/b:c.txt  \0junk", 15), "."), "The file c.txt.");
    const std::string long_name = "C:\\d\\" + std::string(60, 'a') + std::string(60, 'b') + ".zirvo";
    const std::string n = SENTENCE_NAMING_FILE("The name ", long_name, tail);
    EXPECT_EQ(n.size(), 100u);
    EXPECT_TRUE(n.starts_with("The name aaaa")) << n;
    EXPECT_TRUE(n.ends_with("bbb.zirvo" + tail)) << n;
    EXPECT_NE(n.find("..."), std::string::npos);
    // a head and tail that leave no room still name a piece of the file, never wrap around
    EXPECT_LE(SENTENCE_NAMING_FILE(std::string(99, 'h'), long_name, ".").size(), 105u);
}

}  // namespace
