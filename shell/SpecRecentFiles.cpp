#include "shell/SpecRecentFiles.h"

#include "shell/FilePaths.h"
#include "shell/TextFiles.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// A fixed field as the program holds it: up to its first NUL, without trailing blanks.
std::string FIELD_TEXT(std::string_view field) {
    const std::size_t nul = field.find('\0');
    if (nul != std::string_view::npos) field = field.substr(0, nul);
    return TRIM_RIGHT(field);
}

std::optional<int> READ_COUNT(std::string_view bytes) {
    if (bytes.size() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(b)]);
    return static_cast<std::int32_t>(v);
}

// Reads the count and the rows from the file's bytes into the list. The count is
// clamped to 0..10 and to the records the file really holds.
}  // namespace

void RECENT_LIST_FROM_BYTES(std::string_view bytes, RECENT_FILES_RECORD& list) {
    if (auto count = READ_COUNT(bytes)) list.NUM_RECENT_FILES = *count;
    list.NUM_RECENT_FILES = std::clamp(list.NUM_RECENT_FILES, 0, RECENT_MAX_FILES);
    for (int k = 1; k <= list.NUM_RECENT_FILES; ++k) {
        const std::size_t at = static_cast<std::size_t>(k) * RECENT_RECORD_BYTES;
        if (bytes.size() < at + 2 * RECENT_FIELD_WIDTH) {   // the file ends before this entry
            list.NUM_RECENT_FILES = k - 1;
            break;
        }
        auto& row = list.RECFILES[static_cast<std::size_t>(k - 1)];
        row.NAME = FIELD_TEXT(bytes.substr(at, RECENT_FIELD_WIDTH));
        row.PATH = FIELD_TEXT(bytes.substr(at + RECENT_FIELD_WIDTH, RECENT_FIELD_WIDTH));
    }
}

namespace {

void PUT_RECORD(std::string& bytes, int record, const std::string& content) {
    const std::size_t at = static_cast<std::size_t>(record - 1) * RECENT_RECORD_BYTES;
    if (bytes.size() < at + RECENT_RECORD_BYTES) bytes.resize(at + RECENT_RECORD_BYTES, '\0');
    bytes.replace(at, RECENT_RECORD_BYTES, content);
}

}  // namespace

std::string RECENT_COUNT_RECORD(int count) {
    std::string r(RECENT_RECORD_BYTES, '\0');
    const auto v = static_cast<std::uint32_t>(count);
    for (int b = 0; b < 4; ++b) r[static_cast<std::size_t>(b)] = static_cast<char>((v >> (8 * b)) & 0xffu);
    return r;
}

std::string RECENT_ENTRY_RECORD(std::string_view name, std::string_view path) {
    std::string r = PAD_FIELD(name, RECENT_FIELD_WIDTH) + PAD_FIELD(path, RECENT_FIELD_WIDTH);
    r.resize(RECENT_RECORD_BYTES, '\0');
    return r;
}

bool RECENT_FILES_LOAD(const std::string& folder) {
    auto& L = RECENT_LIST;
    L.RECENT_LIST_COMPLETE = true;
    if (!IS_FOLDER(folder)) return false;
    L.RECENT_LIST_PATH = folder + RECENT_LIST_FILE;
    if (!PATH_EXISTS(L.RECENT_LIST_PATH)) {
        L.NUM_RECENT_FILES = 0;
        WRITE_FILE_BYTES(L.RECENT_LIST_PATH, RECENT_COUNT_RECORD(0));
        return true;
    }
    const auto bytes = READ_FILE_BYTES(L.RECENT_LIST_PATH);
    if (!bytes) return true;   // cannot be opened: the list stays as it is
    if (bytes->size() < 4) {   // no readable count: an empty list, the file left alone
        L.NUM_RECENT_FILES = 0;
        return true;
    }
    RECENT_LIST_FROM_BYTES(*bytes, L);
    return true;
}

std::optional<std::string> RECENT_ADD_TO_BYTES(std::string_view old, RECENT_FILES_RECORD& L, std::string_view name_in,
                                               std::string_view path_in) {
    const std::string name = FIELD_TEXT(name_in), path = FIELD_TEXT(path_in);
    if (path.empty() || path.size() > RECENT_FIELD_WIDTH) return std::nullopt;   // a cut path would name another file
    RECENT_LIST_FROM_BYTES(old, L);
    const int count = L.NUM_RECENT_FILES;
    int p = 0;
    for (int k = 1; k <= count; ++k)
        if (L.RECFILES[static_cast<std::size_t>(k - 1)].PATH == path) p = k;

    std::string bytes(old);
    PUT_RECORD(bytes, 1, RECENT_COUNT_RECORD(count));   // a clamped count is written back whole
    if (p > 0) {
        L.RECENT_LIST_COMPLETE = true;
        if (p == RECENT_MAX_FILES) return std::nullopt;
        auto& rows = L.RECFILES;
        std::rotate(rows.begin() + (p - 1), rows.begin() + p, rows.begin() + count);
        rows[static_cast<std::size_t>(count - 1)] = {name, path};
        for (int k = 1; k <= count; ++k) {
            const auto& row = rows[static_cast<std::size_t>(k - 1)];
            PUT_RECORD(bytes, k + 1, RECENT_ENTRY_RECORD(row.NAME, row.PATH));
        }
        return bytes;
    }
    L.RECENT_LIST_COMPLETE = false;   // the new entry goes to the file only
    if (count < RECENT_MAX_FILES) {
        PUT_RECORD(bytes, count + 2, RECENT_ENTRY_RECORD(name, path));
        PUT_RECORD(bytes, 1, RECENT_COUNT_RECORD(count + 1));
        L.NUM_RECENT_FILES = count + 1;
        return bytes;
    }
    for (int k = 2; k <= RECENT_MAX_FILES; ++k) {   // the oldest leaves, the others move up
        const auto& row = L.RECFILES[static_cast<std::size_t>(k - 1)];
        PUT_RECORD(bytes, k, RECENT_ENTRY_RECORD(row.NAME, row.PATH));
    }
    PUT_RECORD(bytes, RECENT_MAX_FILES + 1, RECENT_ENTRY_RECORD(name, path));
    return bytes;
}

void RECENT_FILES_ADD(std::string_view name, std::string_view path) {
    auto& L = RECENT_LIST;
    if (L.RECENT_LIST_PATH.empty()) return;
    const auto old = READ_FILE_BYTES(L.RECENT_LIST_PATH);
    if (!old) return;
    const int before = L.NUM_RECENT_FILES;
    const auto bytes = RECENT_ADD_TO_BYTES(*old, L, name, path);
    // Replaced whole: a failed write leaves the file, and so the count, as it was.
    if (bytes && !WRITE_FILE_BYTES(L.RECENT_LIST_PATH, *bytes) && L.NUM_RECENT_FILES > before) L.NUM_RECENT_FILES = before;
}

std::vector<std::pair<int, std::string>> RECENT_MENU_ITEMS() {
    const auto& L = RECENT_LIST;
    std::vector<std::pair<int, std::string>> items;
    if (L.NUM_RECENT_FILES < 2) return items;
    const int m = L.RECENT_LIST_COMPLETE ? L.NUM_RECENT_FILES : L.NUM_RECENT_FILES - 1;
    for (int i = m; i >= 1; --i) items.emplace_back(IDM_RECENT_BASE + i, L.RECFILES[static_cast<std::size_t>(i - 1)].NAME);
    return items;
}

std::string RECENT_ENTRY_PATH(int n) {
    const auto& L = RECENT_LIST;
    if (n < 1 || n > L.NUM_RECENT_FILES) return {};
    return L.RECFILES[static_cast<std::size_t>(n - 1)].PATH;
}
