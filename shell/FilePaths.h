// The one road from the program's file names to the file system. The program holds every
// name as the system's ANSI code page writes it (what the A functions of Windows, the
// dialogs and the command line give); on Windows each name is converted with that code
// page to the wide form that the file system takes, natively the bytes are the name.
// A std::filesystem::path must never be built from a narrow name in Windows code: mingw
// reads the bytes as Latin-1, so a name outside Latin-1 would be another file.
// Portable core (the Windows conversion lives in FilePathsWin.cpp).
#pragma once
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a byte starts a letter of two bytes in the system's code page (code pages 932,
// 936, 949 and 950, where the second byte may be the byte of "\" or of a Latin letter).
// Never natively: there names are UTF-8, where no byte of a longer letter is an ASCII one.
bool CODE_PAGE_LEAD_BYTE(unsigned char byte);
using LEAD_BYTE_RULE = bool (*)(unsigned char);

// A program name split into its folder, with the separator that ends it ("C:\a\" of
// "C:\a\b.txt", "" for a bare name), and its file name. The folder ends at the last "\",
// "/" or drive ":" that is a letter of its own: the name is read letter by letter, so that
// a letter whose second byte is that of "\" (code page 932: "表", "ソ") ends no folder.
struct NAME_PARTS {
    std::string FOLDER, FILE;
};
NAME_PARTS SPLIT_PROGRAM_NAME(std::string_view name, LEAD_BYTE_RULE lead_byte = CODE_PAGE_LEAD_BYTE);
// Where the letter that holds byte `at` of a name starts: at itself, or the byte before it
// when at is the second byte of a letter of two. A name cut there keeps whole letters.
std::size_t LETTER_START(std::string_view name, std::size_t at, LEAD_BYTE_RULE lead_byte = CODE_PAGE_LEAD_BYTE);
// Whether two file names (without folders) name one file for the file system, which takes
// no account of case: on Windows the system's comparison of their letters ("Кварц" and
// "кварц" are one file), natively of their ASCII letters.
bool SAME_FILE_NAME(std::string_view a, std::string_view b);

// The file-system path of a program name, and back. PROGRAM_NAME gives nullopt when the
// code page cannot hold the name.
std::filesystem::path NATIVE_PATH(std::string_view name);
#ifdef _WIN32
// The one conversion of the code page's text to UTF-16 and back, for names and for every
// other text handed to the wide API (titles, filters). CODE_PAGE_TEXT gives nullopt when
// some letter has no form in the code page (never a best fit).
std::wstring WIDE_TEXT(std::string_view text);
std::optional<std::string> CODE_PAGE_TEXT(std::wstring_view wide);
#endif
std::optional<std::string> PROGRAM_NAME(const std::filesystem::path& path);
// The short (8.3) name of the last part of path, an existing file or folder, as a program
// name, for a name the code page cannot hold; nullopt where the file system gives none
// (natively always).
std::optional<std::string> SHORT_PROGRAM_NAME(const std::filesystem::path& path);
// The short (8.3) form of a whole existing path as a program name, for a path the code
// page cannot hold; nullopt where the file system gives none or the code page cannot hold
// that either (natively always).
std::optional<std::string> SHORT_PROGRAM_PATH(const std::filesystem::path& path);
// A name for messages whatever it holds: what the code page lacks becomes '?'.
std::string NAME_FOR_MESSAGE(const std::filesystem::path& path);

// The running program's own file as the system names it (empty when it cannot be had).
std::filesystem::path OWN_PROGRAM_PATH();
// The running program's own file as a program name: its whole name where the code page
// holds it, else its short name. nullopt when neither serves (a folder named outside the
// code page on a file system without short names); shown then gets the name as the code
// page writes it, '?' for what it lacks, for telling the user.
std::optional<std::string> OWN_PROGRAM_FILE(std::string* shown = nullptr);

// The files these three open may be renamed and removed while they are open (on Windows
// they share deletion, which the C runtime's fopen and open do not), so that a new file
// can take the name: another copy of the program may put a new library file in the place
// of one that this copy reads, and this copy reads on from the file it opened. (Windows
// renames no file over one that is open: the open one is moved aside first.)
// fopen with a program name; nullptr (errno set) when it cannot be opened.
std::FILE* OPEN_FILE(const std::string& path, const char* mode);
// open() with a program name (the C runtime's flags O_RDONLY, O_WRONLY, O_RDWR, O_CREAT,
// O_EXCL, O_TRUNC, O_APPEND); -1 (errno set) when it cannot be opened.
int OPEN_DESCRIPTOR(const std::string& path, int flags, int mode = 0666);
// Reads the whole file at path into the front of buffer, which grows as needed and never
// shrinks (a caller reading thousands of files keeps one); the bytes read, or nullopt
// when the file cannot be opened or read. Straight through the system, not the C
// runtime's streams: under Wine those let one thread at a time open a file.
std::optional<std::size_t> READ_WHOLE_FILE(const std::string& path, std::vector<char>& buffer);
// Moves an open file's position to byte `at` from its start, beyond 2 GB too; false on failure.
bool SEEK_FILE(std::FILE* file, unsigned long long at);
// The bytes this user may still write on the disk that holds folder; nullopt when the
// system does not say.
std::optional<unsigned long long> ROOM_ON_DISK(const std::string& folder);

// A lock that the program's copies take on a file before they work on what it guards:
// shared locks go together, an exclusive one stands alone. The system lets it go when
// the copy ends, a killed one too, so no copy waits for one that is gone. The file (left
// empty) is made when missing and stays.
class FILE_LOCK {
  public:
    enum class RESULT {
        TAKEN,
        BUSY,          // another holder keeps it (asked without waiting)
        UNAVAILABLE,   // the file can neither be opened nor made, or the system keeps no lock on it
    };
    FILE_LOCK() = default;
    ~FILE_LOCK() { RELEASE(); }
    FILE_LOCK(const FILE_LOCK&) = delete;
    FILE_LOCK& operator=(const FILE_LOCK&) = delete;
    // Takes the lock on the file at path, letting go of one held before; with wait, for as
    // long as other holders keep it.
    RESULT TAKE(const std::string& path, bool exclusive, bool wait);
    void RELEASE();
    bool HELD() const { return handle_ != -1; }

  private:
    long long handle_ = -1;   // the open file: a descriptor, or on Windows its handle
};

bool PATH_EXISTS(const std::string& path);
bool IS_FILE(const std::string& path);            // an existing regular file
bool IS_FOLDER(const std::string& path);          // an existing folder
std::optional<unsigned long long> FILE_SIZE(const std::string& path);
std::optional<std::filesystem::file_time_type> FILE_TIME(const std::string& path);

// Renames from over to, replacing an existing to; false (and both left) on failure. With
// write_through the rename itself is on the disk when this returns (a replaced user file
// must not be lost to a power cut between the two).
bool RENAME_OVER(const std::string& from, const std::string& to, bool write_through = false);
// Puts what was written to an open file on the disk (fflush, then the system's own
// flush); false when either fails.
bool FLUSH_TO_DISK(std::FILE* file);
// Puts on the disk what was already handed to the system for an open file, without
// flushing the stream's own buffer: safe beside another thread that writes on through
// the stream. False when it fails.
bool SYNC_TO_DISK(std::FILE* file);
// Removes one file (or an empty folder); true when nothing is left there.
bool REMOVE_PATH(const std::string& path);
// Removes the file at path when it is a regular file of its own written more than age ago,
// judged by its own time (whatever its time when age is 0): never a folder, and never a
// link (a symbolic link or another reparse point) nor what a link leads to. True when it
// was removed.
bool REMOVE_OLD_FILE(const std::string& path, std::chrono::seconds age);
// Makes a folder and its missing parents; true when the folder is there afterwards.
bool MAKE_FOLDERS(const std::string& path);
// Makes one folder whose parent exists; true when the folder is there afterwards.
bool MAKE_FOLDER(const std::string& path);

// The whole path of a name given relative to the current folder (unchanged when it is
// whole already or cannot be made whole).
std::string FULL_PATH(const std::string& path);
// The program name of path when its file's name is new: the folder's short name stands in
// for a folder name the code page cannot hold. nullopt when the file's own name cannot be
// held or the folder has no short name (path is a wide path).
std::optional<std::string> PROGRAM_NAME_FOR_NEW_FILE(const std::filesystem::path& path);

// The entries of a folder, as program names. A name the code page cannot hold is given by
// its short name; when there is none it goes to unusable (as the file system writes it,
// converted with '?' for what the code page lacks) instead. False when the folder cannot
// be listed. An entry that is a link has the kind of what it leads to, and link set where
// the listing tells (under Wine only a link to a folder shows as one).
struct FOLDER_ENTRY {
    std::string name;
    bool folder = false;
    bool link = false;
};
bool LIST_FOLDER(const std::string& folder, std::vector<FOLDER_ENTRY>& entries,
                 std::vector<std::string>* unusable = nullptr);
