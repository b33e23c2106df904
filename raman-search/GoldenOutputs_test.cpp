// The compiled library files and the consistency reports, byte for byte as they were
// when these outputs were first recorded: a small synthetic library (namesakes, an
// exact duplicate, a negative spectrum, names without a database id) and the example
// library (its two large record files by size and FNV-1a digest).
#include "raman-search/RamanTestSupport.h"
#include "raman-search/RamanSelfSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string GOLDEN = std::string(VX_SOURCE_DIR) + "/raman-search/testdata/golden/";

void COPY_REFERENCES(const std::string& from) {
    for (const auto& e : fs::directory_iterator(from))
        fs::copy_file(e.path(), fs::path(RAMAN_LIB_FOLDER) / e.path().filename());
}

std::uint64_t FNV1A(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

const char* const LIBRARY_FILES[] = {SLOW_FILE_NAME, FAST_FILE_NAME, NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME};

}  // namespace

TEST(GoldenOutputs, SmallLibraryCompilesAndExaminesByteForByte) {
    RAMAN_FIXTURE fx("golden_small", false);
    COPY_REFERENCES(GOLDEN + "small");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    for (const char* f : LIBRARY_FILES)
        EXPECT_EQ(fx.BYTES(fx.LIB(f)), fx.BYTES(GOLDEN + "small-out/" + f)) << f;
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);
    for (const char* f : {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH})
        EXPECT_EQ(fx.BYTES(SEARCH_RECORDS_FOLDER + f), fx.BYTES(GOLDEN + "small-out/" + f)) << f;
}

TEST(GoldenOutputs, ExampleLibraryCompilesByteForByte) {
    RAMAN_FIXTURE fx("golden_example", false);
    COPY_REFERENCES(std::string(VX_SOURCE_DIR) + "/examples/RamanLib");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    for (const char* f : {NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME})
        EXPECT_EQ(fx.BYTES(fx.LIB(f)), fx.BYTES(GOLDEN + "example-out/" + f)) << f;
    std::istringstream digests(fx.BYTES(GOLDEN + "example-out/digests.txt"));
    std::string name, hex;
    std::size_t size = 0;
    int checked = 0;
    while (digests >> name >> size >> hex) {
        const std::string bytes = fx.BYTES(fx.LIB(name));
        EXPECT_EQ(bytes.size(), size) << name;
        EXPECT_EQ(FNV1A(bytes), std::stoull(hex, nullptr, 16)) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}
