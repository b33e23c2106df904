// Fuzzes the recent-files record reader and the add on arbitrary list-file bytes: the
// count stays within 0..10 and the file written back is whole records of at most 11.
#include "shell/SpecRecentFiles.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RECENT_FILES_RECORD list;
    RECENT_LIST_FROM_BYTES(bytes, list);
    if (list.NUM_RECENT_FILES < 0 || list.NUM_RECENT_FILES > RECENT_MAX_FILES) __builtin_trap();
    const std::string_view path = size > 3 ? bytes.substr(0, 3) : std::string_view("C:\\a.txt");
    if (auto out = RECENT_ADD_TO_BYTES(bytes, list, "name", path)) {
        if (out->size() < RECENT_RECORD_BYTES || out->size() < size) __builtin_trap();
        if (out->size() > size && out->size() % RECENT_RECORD_BYTES != 0) __builtin_trap();
        if (out->size() > size && out->size() > (RECENT_MAX_FILES + 1) * RECENT_RECORD_BYTES) __builtin_trap();
    }
    if (list.NUM_RECENT_FILES < 0 || list.NUM_RECENT_FILES > RECENT_MAX_FILES) __builtin_trap();
    (void)RECENT_MENU_ITEMS();
    return 0;
}
