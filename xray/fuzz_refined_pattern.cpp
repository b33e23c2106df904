// Fuzzes the refined pattern file's rewriting of a pattern copy (a text file that the user
// may have edited): any lines, one pattern of two reflections in the store. Every line
// written stays within 150 characters except the store's own rows and cell line, and the
// rows appear once per table heading.
#include <cstdint>
#include <string_view>

#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDifFileCreate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int slots = 2;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(1, slots, DIFF_MAKE_ANEW, ok);
    NUM_DIFF_FILES = 1;
    DIFF_FILE_ARRAYS.NUMDATA[0] = 2;
    DIFF_FILE_ARRAYS.TTHETA[0] = {{20.0f, 20.1f}, {30.0f, 30.1f}};
    const auto copy = SPLIT_LINES(bytes);
    const auto out = REFINED_PATTERN_LINES(copy, 1);
    std::size_t headings = 0;
    for (const auto& line : copy)
        if (line.find("2-THETA") != std::string::npos) ++headings;
    if (out.size() > copy.size() + 2 + 2 * headings) __builtin_trap();
    for (const auto& line : out)
        if (line.size() > 150 && line.find("CELL PARAMETERS:") == std::string::npos) __builtin_trap();
    return 0;
}
