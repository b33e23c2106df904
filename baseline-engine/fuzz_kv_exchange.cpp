// Fuzzes the exchange-file reader in all three layouts, and the writer on what it read:
// a saved file must read back with as many values as were saved.
#include "baseline-engine/KvExchangeFiles.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int type : {KV_FILE_XY, KV_FILE_Y, KV_FILE_Y_HEADER}) {
        KV_SPECTRUM_TEXT s;
        const KV_PARSE r = PARSE_KV_FILE(text, type, 64, s);
        if (s.x.size() != s.y.size() || s.y.size() > 64) __builtin_trap();
        if (r != KV_PARSE::OK) continue;
        std::string saved;
        const int count = static_cast<int>(s.y.size());
        for (const auto& line : KV_FILE_LINES(s.x.data(), s.y.data(), count, s.first_x, s.x_interval, type))
            saved += line + "\r\n";
        KV_SPECTRUM_TEXT back;
        if (PARSE_KV_FILE(saved, type, 64, back) != KV_PARSE::OK || back.y.size() != s.y.size()) __builtin_trap();
    }
    for (std::string_view token : KV_TOKENS(text)) (void)KV_TOKEN_VALUE(token);
    return 0;
}
