// Any bytes as "VX.ini": reading must stop cleanly, and what it read must write back;
// once made sane, the sixteen lines written must read back whole and stay sane.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/PreferencesDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PREFERENCES_RECORD p;
    const int n = READ_PREFERENCES_TEXT(std::string_view(reinterpret_cast<const char*>(data), size), p);
    if (n < 0 || n > 16) __builtin_trap();
    if (PREFERENCES_LINES(p).size() != 16) __builtin_trap();
    SANE_PREFERENCES(p);
    std::string text;
    for (const std::string& line : PREFERENCES_LINES(p)) text += line + "\r\n";
    PREFERENCES_RECORD back;
    if (READ_PREFERENCES_TEXT(text, back) != 16) __builtin_trap();
    if (SANE_PREFERENCES(back) != 0) __builtin_trap();
    return 0;
}
