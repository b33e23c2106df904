// Fuzzes the number reader and the free-form writer: reading back what we wrote must
// give a value within 7 significant digits.
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)SPLIT_FREE_FORM(text);
    (void)SPLIT_LINES(text);
    if (auto v = PARSE_REAL(text)) {
        const std::string t = FREE_FORM_TEXT(*v);
        for (int m : {-1, 0, 1, 3, 4}) (void)FLOAT_TEXT(*v, m);
        if (std::isfinite(*v)) {
            auto back = PARSE_REAL(t);
            if (!back) __builtin_trap();
            if (std::fabs(*back - *v) > 1e-6f * std::fabs(*v) + 1e-37f && std::fabs(*v) < 3e38f) __builtin_trap();
        }
    }
    if (size >= 4) {
        float f;
        std::memcpy(&f, data, 4);
        (void)FREE_FORM_REAL(f);
        (void)FLOAT_TEXT(f, static_cast<int>(data[0] % 8) - 1);
    }
    return 0;
}
