// The example set that a newcomer starts with: its reference library compiles, and each
// example Raman spectrum finds its own mineral first.
#include <gtest/gtest.h>

#include "raman-search/RamanTestSupport.h"

namespace {
void COPY_EXAMPLE_LIBRARY() {
    const std::filesystem::path src = std::string(VX_SOURCE_DIR) + "/examples/RamanLib";
    for (const auto& e : std::filesystem::directory_iterator(src))
        std::filesystem::copy_file(e.path(), std::filesystem::path(RAMAN_LIB_FOLDER) / e.path().filename());
}
}  // namespace

TEST(ExampleLibrary, EachExampleSpectrumFindsItsMineralFirst) {
    struct CASE { const char* file; const char* mineral; } cases[] = {
        {"quartz_raman.zirvo", "Quartz"}, {"calcite_raman.zirvo", "Calcite"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        RAMAN_FIXTURE f("examples", false);
        COPY_EXAMPLE_LIBRARY();
        const auto bytes = READ_FILE_BYTES(std::string(VX_SOURCE_DIR) + "/examples/" + c.file);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(LOAD_SPECTRUM_BYTES(*bytes, c.file, true), SPEC_READ_STATUS::LOADED);
        PRIMARY_SPEC = 1;
        MAIN_RGN_WINDOW = VIEW_WINDOW{};   // outside the data: the whole spectrum is searched
        SEARCH_SORT_MODE = SORT_BY_MATCH;
        CREATE_SEARCH_LIB(LIB_SEARCH);     // compiles the library first
        ASSERT_EQ(NUM_LIB_ENTRIES, 8);
        ASSERT_EQ(f.PAGE.ROWS.size(), 8u);
        EXPECT_EQ(f.PAGE.ROWS[0].NAME.rfind(c.mineral, 0), 0u) << f.PAGE.ROWS[0].NAME;
        EXPECT_NE(f.PAGE.ROWS[0].NAME.find("(532nm)"), std::string::npos);
        // the best match is clearly ahead of the runner-up
        const int best = SEARCH_RESULTS.MI_SORTINDEXPERCENTS[0], next = SEARCH_RESULTS.MI_SORTINDEXPERCENTS[1];
        EXPECT_GT(SEARCH_RESULTS.MI_PERCENTS[best - 1], SEARCH_RESULTS.MI_PERCENTS[next - 1] + 5.0f);
    }
}
