/*
 * Writes generated text to a temporary file, reads it back through READ_LINE_BLOCKS and compares
 * the result with the text in memory. The callback records each piece it is offered and sometimes
 * takes less than all of it, so bytes left over must come again at the right offset. A missing
 * file and a throwing callback are tried last.
 */
#include "shell/LineBlocks.h"

#include "shell/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PIECE {
    // A copy, since the view handed to take points into buffers that later blocks overwrite.
    std::string BYTES;
    std::uint64_t OFFSET = 0;
    bool AT_END = false;
};

// Lines of different lengths, the last without a line end.
std::string LINES_TEXT(int lines) {
    // Line k has 7 + k % 37 bytes, so 7 to 43: each outgrows a block of 5 and fits in one of 64.
    std::string text;
    for (int k = 0; k < lines; ++k) text += "line " + std::string(static_cast<std::size_t>(k % 37), 'x') + "\r\n";
    return text + "last";
}

TEST(LineBlocks, PiecesOfWholeLinesAddUpToTheFileAtTheirOffsets) {
    const fs::path dir = fs::temp_directory_path() / "vx_line_blocks_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "lines.txt").string();
    // blocks smaller than a line, about a line, and large ones read ahead by a worker
    for (const std::size_t block : {std::size_t{5}, std::size_t{64}, std::size_t{1} << 16}) {
        for (const int lines : {0, 1, 40000}) {
            const std::string text = LINES_TEXT(lines);
            ASSERT_TRUE(WRITE_FILE_BYTES(path, text));
            // take keeps back the last line of each piece but one, to be handed out again
            std::vector<PIECE> pieces;
            std::string joined;
            ASSERT_TRUE(READ_LINE_BLOCKS(path, block, [&](std::string_view bytes, std::uint64_t offset, bool at_end) {
                pieces.push_back({std::string(bytes), offset, at_end});
                std::size_t take = bytes.size();
                if (!at_end && (pieces.size() % 2 == 0)) {
                    // Leaves out the final line end to find the one before it; a piece of a single
                    // line gives npos, so nothing is taken and the next, odd piece takes it whole.
                    const std::size_t nl = bytes.substr(0, bytes.size() - 1).rfind('\n');
                    take = nl == std::string_view::npos ? 0 : nl + 1;
                }
                joined += bytes.substr(0, take);
                return take;
            })) << block << " " << lines;
            EXPECT_EQ(joined, text) << block << " " << lines;
            ASSERT_FALSE(pieces.empty());
            EXPECT_TRUE(pieces.back().AT_END);
            std::uint64_t expected_offset = 0;
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                const PIECE& p = pieces[k];
                EXPECT_EQ(text.compare(static_cast<std::size_t>(p.OFFSET), p.BYTES.size(), p.BYTES), 0) << k;
                if (!p.AT_END) {
                    EXPECT_EQ(p.BYTES.back(), '\n') << block << " " << lines << " piece " << k;
                }
                EXPECT_LE(p.OFFSET, text.size());
                // Equal when the piece before took nothing.
                EXPECT_GE(p.OFFSET, expected_offset);
                expected_offset = p.OFFSET;
                EXPECT_EQ(p.AT_END, k + 1 == pieces.size());
            }
        }
    }
    EXPECT_FALSE(READ_LINE_BLOCKS((dir / "missing.txt").string(), 64, [](std::string_view b, std::uint64_t, bool) { return b.size(); }));
    // a failure of take leaves no read running behind the caller
    ASSERT_TRUE(WRITE_FILE_BYTES(path, LINES_TEXT(40000)));
    // The text is about 1 MB, so the second block is already being read in the background when the
    // first call throws.
    EXPECT_THROW(READ_LINE_BLOCKS(path, std::size_t{1} << 16, [](std::string_view, std::uint64_t, bool) -> std::size_t {
                     throw std::runtime_error("take failed");
                 }),
                 std::runtime_error);
    fs::remove_all(dir);
}

}  // namespace
