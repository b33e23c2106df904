// The whole engine on arbitrary input text: reader, least squares, search and listing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "refine-engine/Refine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    REFINE_RESULT result;
    std::vector<std::string> listing;
    REFINE_TEXT(std::string_view(reinterpret_cast<const char*>(data), size), result, listing);
    return 0;
}
