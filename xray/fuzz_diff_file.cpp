// Fuzzes the pattern-file reader: the scan and the reading pass on any bytes, then the
// store's own steps after them, without writing copies. The store must hold exactly the
// counted patterns afterwards and every copy name must stay a plain file name.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDataAndFileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DIFF_FILE_READ file = READ_DIFF_PATTERNS(bytes);
    for (const DIFF_PATTERN_READ& p : file.PATTERNS) {
        if (p.HKL.size() != p.DSPACE.size() || p.HKL.size() != p.INTENS.size()) __builtin_trap();
        if (static_cast<int>(p.HKL.size()) > std::max(file.LARGEST_TABLE, 0)) __builtin_trap();
        for (const std::string& line : p.COPY_LINES)
            if (line.size() > DIFF_LINE_LENGTH) __builtin_trap();
        const std::string name = COPY_FILE_NAME(p.NAME, "TempFold/", {});
        if (name.find_first_of("\\/:*?\"<>|") != std::string::npos || name[0] == '.') __builtin_trap();
    }
    NUM_DIFF_FILES = 0;
    int zero = 0;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    int n = 0;
    SET_UP_DIFF_DATA(file, n, ok);
    if (ok) {
        const int last = READ_DIFF_INFO(file, 1, n, "");
        if (last != n) __builtin_trap();
        for (int f = 1; f <= last; ++f) CALUATE_D_AND_TT(f, DIFF_FILE_ARRAYS.CELL_PARAMS[SLOT(f)][0], 0.0f, ok);
        NUM_DIFF_FILES = last;
        MANAGE_PEAK_INFO(PEAKS_PATTERN, PATTERNS_ADDED);
        SORT_XRAY_IMP_STUFF(1);
        while (NUM_DIFF_FILES > 0) DELETE_DIFF_FILES(1);
        if (DIFF_FILE_ARRAYS.MADE || X_RAY_PEAK_STORE.NUM_PEAK_FILES != 1) __builtin_trap();
    }
    return 0;
}
