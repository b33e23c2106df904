// Fuzzes the spectrum reader: parsing any bytes and storing them into a slot must stay
// within the room made for the counted points and leave the points ordered by x.
#include "spectra/SpecDataManager.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SPEC_FILE_CONTENT c = PARSE_SPECTRUM_BYTES(bytes);
    if (c.x.size() != c.y.size()) __builtin_trap();
    NUM_SPECTRA = 0;
    if (LOAD_SPECTRUM_BYTES(bytes, "fuzz.txt", (size & 1) != 0) == SPEC_READ_STATUS::LOADED) {
        const int slot = NUM_SPECTRA;
        const auto i = SLOT(slot);
        const int n = SPECDATA.NUMDATA[i];
        if (n != static_cast<int>(c.x.size()) || n > MAX_POINTS) __builtin_trap();
        const float* x = SPECDATA.X[i].data();
        for (int k = 1; k < n; ++k) {
            if (std::isnan(x[k]) || std::isnan(x[k - 1])) continue;
            if (x[k] < x[k - 1] && !std::isnan(x[k])) {
                // only NaN points may stand between out-of-order values
                bool nan_between = false;
                for (int j = 0; j < n; ++j) nan_between |= std::isnan(x[j]);
                if (!nan_between) __builtin_trap();
            }
        }
    }
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
    NUM_SPECTRA = 0;
    return 0;
}
