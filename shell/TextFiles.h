// Text files and numbers in text: the one reader and writer of lines, the one number
// reader and the fixed-width field helper. Portable core (no windows.h).
#pragma once
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/FilePaths.h"

// Reads a whole file as bytes; nullopt when it cannot be opened.
std::optional<std::string> READ_FILE_BYTES(const std::string& path);

// Splits bytes into lines at "\n", dropping one trailing "\r" per line, so CR LF and LF
// files read alike. A last line without a line end counts; an empty tail does not.
std::vector<std::string> SPLIT_LINES(std::string_view bytes);

// The first byte c in [p, p + n), nullptr when there is none: memchr, except on Windows,
// where the C runtime's memchr may go byte by byte (Wine's does), 16 bytes at a time.
const char* FIND_BYTE(const char* p, std::size_t n, char c);

// The same split without copying: hands out the line that starts at pos (without its
// "\n" and one "\r") and moves pos past it; false once the bytes are used up. Inline, as
// it runs for every line of a library file: out of line, the Windows calling convention
// would pass each view through memory.
inline bool NEXT_LINE(std::string_view bytes, std::size_t& pos, std::string_view& line) {
    if (pos >= bytes.size()) return false;
    const char* nl = FIND_BYTE(bytes.data() + pos, bytes.size() - pos, '\n');
    const std::size_t end = nl ? static_cast<std::size_t>(nl - bytes.data()) : bytes.size();
    line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    return true;
}

// Reads a text file into lines; false when it cannot be opened.
bool READ_TEXT_LINES(const std::string& path, std::vector<std::string>& lines);

// Writes lines, each ended by CR LF, to a temporary file beside path (a new name of its
// own, created exclusively, so no other file is touched) and then renames it over path:
// a failed write never leaves a half-written file in place of a good one, and leaves no
// temporary file behind. The new bytes are on the disk before the old file goes, unless
// to_disk is false (files the program alone reads back while it runs: undo records,
// exchange files), where a power cut may take them.
bool WRITE_TEXT_LINES(const std::string& path, const std::vector<std::string>& lines, bool to_disk = true);

// Same for raw bytes (binary record files).
bool WRITE_FILE_BYTES(const std::string& path, std::string_view bytes, bool to_disk = true);

// The writers' temporary files are named "<file>.~vx" and eight hex digits. One left by
// a write that never finished (the program was ended) is removed by a later write into
// the same folder once it is older than an hour by its own time (a younger one may be
// another running copy's); an entry of such a name that is a folder or a link is left, and
// so is what a link leads to. IS_WRITER_TEMPORARY tells such a name (a file name without
// folder).
bool IS_WRITER_TEMPORARY(std::string_view file_name);
// A new name of that form for a temporary beside path (drawn at random; not made).
std::string TEMPORARY_NAME_BESIDE(const std::string& path);
// Removes the stale temporaries of folder (with its trailing separator, or empty for the
// current folder) now; returns how many went. With entries, the folder's listing just
// made by the caller, it is not listed again (a listing of thousands of files is dear
// under Wine). Either way the writers' sweep of that folder waits another hour.
int REMOVE_STALE_TEMPORARIES(const std::string& folder);
int REMOVE_STALE_TEMPORARIES(const std::string& folder, const std::vector<FOLDER_ENTRY>& entries);

// Appends bytes to an existing file (never creates one). On any failure the file is cut
// back to its old length and false comes back: it holds either all of bytes or none,
// unless that cut failed too (the caller can tell by the file's length).
bool APPEND_FILE_BYTES(const std::string& path, std::string_view bytes);

// Cuts a file back to size bytes (an append that must be taken back); false on failure.
bool CUT_FILE(const std::string& path, unsigned long long size);

// The same replacement written piece by piece, for files too large to hold: the pieces
// go to the temporary file, and COMMIT puts it in place of path, whole for whole. A
// writer dropped without a successful COMMIT removes its temporary file and leaves path
// as it was.
class FILE_WRITER {
  public:
    explicit FILE_WRITER(const std::string& path, bool to_disk = true);
    ~FILE_WRITER();
    FILE_WRITER(const FILE_WRITER&) = delete;
    FILE_WRITER& operator=(const FILE_WRITER&) = delete;
    bool OK() const { return ok_; }                 // opened and every write succeeded
    void WRITE(std::string_view bytes);
    void LINE(std::string_view text) { WRITE(text); WRITE("\r\n"); }
    bool COMMIT();                                   // false (and path untouched) on any failure
    void DISCARD();                                  // drops the temporary file, path untouched
    // Puts on the disk what the system has of the file so far (the writer's own buffer
    // stays), from another thread while this one writes on (never beside COMMIT or
    // DISCARD), so that COMMIT waits for little. A failure here makes COMMIT fail.
    void SYNC_SO_FAR();
  private:
    void FLUSH_BUFFER();
    std::string path_, tmp_, buffer_;
    std::FILE* file_ = nullptr;
    bool ok_ = false;
    bool to_disk_ = true;
    std::atomic<bool> sync_failed_{false};
};

// A failure text for a message box: text, then the file on a line of its own, in at most
// limit characters; a long path keeps its end, which names the file.
std::string TEXT_NAMING_FILE(std::string_view text, std::string_view path, std::size_t limit = 100);
// A sentence naming a file in its midst: head, the file's name with extension (no folder;
// the path taken up to a NUL, without blanks around it) and tail, in at most the 100
// characters of a message box; a long name is shortened in its middle, keeping its start
// and its extension, which tell the file.
std::string SENTENCE_NAMING_FILE(std::string_view head, std::string_view path, std::string_view tail);

// Reads one real from the whole of text (blanks around it allowed). Accepts a leading
// "+" and a Fortran "D" exponent beside what from_chars takes. nullopt otherwise, also for
// the words nan and inf and for a magnitude beyond the 32-bit range (one below it gives 0).
std::optional<float> PARSE_REAL(std::string_view text);
std::optional<double> PARSE_REAL64(std::string_view text);
std::optional<int> PARSE_INT(std::string_view text);

// Free-form reading: the values of a line separated by blanks, tabs or one comma.
std::vector<std::string_view> SPLIT_FREE_FORM(std::string_view line);

// Reads up to n reals in free form from a line; returns how many were read before the
// first one that fails.
int READ_FREE_FORM_REALS(std::string_view line, float* out, int n);

// Pads with blanks or cuts text to exactly width characters.
std::string PAD_FIELD(std::string_view text, std::size_t width);

// Text without trailing blanks (fixed fields compare and go to the system this way).
std::string TRIM_RIGHT(std::string_view text);
std::string TRIM(std::string_view text);

// Case-insensitive comparison of ASCII texts.
bool EQUALS_NOCASE(std::string_view a, std::string_view b);
bool STARTS_WITH_NOCASE(std::string_view text, std::string_view prefix);
