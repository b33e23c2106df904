// The recent-files list: the last ten spectrum files opened, kept across runs in the
// record file "RCNTFILE.rfl" in "RecentFiles\" beside the program. Portable core: the
// Win32 half (SpecRecentFilesWin, RECENT_FILES with its action codes) puts the entries
// into the File menu and opens them.
//
// The file is binary, records of 2048 bytes: record 1 holds the count (32-bit signed,
// little-endian) and zeros; record k + 1 holds entry k, the file's name in bytes 0-255
// and its full path in bytes 256-511, both blank-padded, then zeros. Entries are stored
// oldest first, at most 10, so the file never exceeds 11 records; it is never shortened.
#pragma once
#include <array>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "resources/resource.h"   // menu ids: one definition for the menus and the list

constexpr int RECENT_MAX_FILES = 10;
constexpr std::size_t RECENT_RECORD_BYTES = 2048;
constexpr std::size_t RECENT_FIELD_WIDTH = 256;
inline constexpr const char* RECENT_LIST_FILE = "RCNTFILE.rfl";
// Menu commands: entry i is command 30038 + i, inserted above the separator 30049.
constexpr int IDM_RECENT_BASE = 30038;

struct RECENT_ENTRY {
    std::string NAME, PATH;   // without trailing blanks or bytes after a NUL
};
struct RECENT_FILES_RECORD {
    std::array<RECENT_ENTRY, RECENT_MAX_FILES> RECFILES{};   // row k at RECFILES[k - 1], oldest first
    int NUM_RECENT_FILES = 0;           // entries in the list as last read or written
    bool RECENT_LIST_COMPLETE = false;  // false after an add of a new file: that one is in the file only
    std::string RECENT_LIST_PATH;       // the list file; empty until the load found its folder
};
inline RECENT_FILES_RECORD RECENT_LIST;

// Load (action 1 without the menu): folder is "RecentFiles\" with its trailing separator.
// A missing folder leaves the list empty and every later add does nothing; a missing
// file is created as one record with count 0. A count outside 0..10 is clamped and a
// file too short for its count gives only the entries it holds. False when the folder
// is missing.
bool RECENT_FILES_LOAD(const std::string& folder);

// Add (action 2): the file just opened becomes the newest entry; a file already listed
// (same path, letter case counting) moves there. A new entry is written to the file
// only and shows from the next add or load on. The file is replaced whole, so a failed
// write leaves it as it was. A path longer than a field is not listed.
void RECENT_FILES_ADD(std::string_view name, std::string_view path);

// Rebuild (action 3): the menu items to insert, in order, each immediately above the
// separator: (command id, text), the highest row first. Empty below two entries.
std::vector<std::pair<int, std::string>> RECENT_MENU_ITEMS();

// Open entry n (action 4): the entry's path, or empty when n is not in 1..count.
std::string RECENT_ENTRY_PATH(int n);

// Reads the count (clamped to 0..10, kept when the file is too short to hold one) and
// the rows from the list file's bytes; a count beyond the records present is cut.
void RECENT_LIST_FROM_BYTES(std::string_view bytes, RECENT_FILES_RECORD& list);
// The add on the file's bytes: the new bytes, or nullopt when nothing is to be written.
std::optional<std::string> RECENT_ADD_TO_BYTES(std::string_view old, RECENT_FILES_RECORD& list, std::string_view name,
                                               std::string_view path);

// The list file's records (for tests and the Win32 half).
std::string RECENT_COUNT_RECORD(int count);
std::string RECENT_ENTRY_RECORD(std::string_view name, std::string_view path);
