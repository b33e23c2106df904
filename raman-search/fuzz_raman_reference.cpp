// Fuzzes the readers of the Raman library: reference spectrum files (with the record
// they compile to), library files as the search reads them, and the exam's reading.
#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
#include "raman-search/InterpAndNorm.h"
#include "raman-search/RamanSelfSearch.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const REFERENCE_SPECTRUM ref = READ_REFERENCE_TEXT(bytes);
    if (ref.X.size() != ref.Y.size()) __builtin_trap();
    std::vector<std::string> lines;
    // records of absurd spans are left out by the compilation anyway; keep runs quick
    if (!ref.X.empty() && GRID_CAPACITY(ref.X.front(), ref.X.back(), 2.0f) < 20000) {
        (void)APPEND_LIBRARY_RECORD(ref, "x", 1.0f, lines);
        (void)APPEND_LIBRARY_RECORD(ref, "x", 2.0f, lines);
    }
    (void)LASER_WAVE_OF_NAME(bytes.substr(0, 300));

    const LIB_LINES L = READ_LIBRARY_LINES(bytes);
    const float gx[4] = {100.0f, 101.0f, 102.0f, 103.0f}, gq[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (std::size_t pos = 0; pos < L.size();) {
        if (L.KIND[pos++] != LIB_LINE_HEADER) continue;
        (void)L.NAME_AT(pos);
        (void)FIND_MATCH(L, pos, gx, gq, 4);
    }
    if (size < 4000) (void)RUN_CONSISTENCY_EXAM(bytes);
    return 0;
}
