/*
 * Turns the program's byte-string names into file system calls: splitting and comparing names,
 * locking, reading, renaming, flushing, removing and listing files. The query, remove and
 * folder-making functions are shared by all platforms and reach the disk through NATIVE_PATH,
 * while the blocks under #ifndef _WIN32 call POSIX directly on the bytes. File system failures
 * come back as false, nullopt, an empty path or the input unchanged, which is why the
 * std::filesystem queries take an error_code. A FILE_LOCK holds its own descriptor, and that
 * descriptor's life is the life of the lock.
 */
#include "shell/FilePaths.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// Remembers the position after the last separator seen. In "C:\a\b.txt" the separators are bytes
// 1, 2 and 4, so start ends at 5 and the parts are "C:\a\" and "b.txt". With no separator start
// stays 0 and the folder is empty.
NAME_PARTS SPLIT_PROGRAM_NAME(std::string_view name, LEAD_BYTE_RULE lead_byte) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\' || c == '/' || c == ':') start = i + 1;
        else if (lead_byte(static_cast<unsigned char>(c)) && i + 1 < name.size()) ++i;   // its second byte too
    }
    return {std::string(name.substr(0, start)), std::string(name.substr(start))};
}

// Walks from the front, because a byte alone does not tell whether it is the second of a letter.
// With a two-byte letter at bytes 1 and 2, at = 2 steps 0, 1, then finds next = 3 and returns 1.
// An at beyond the end comes back unchanged.
std::size_t LETTER_START(std::string_view name, std::size_t at, LEAD_BYTE_RULE lead_byte) {
    std::size_t i = 0;
    while (i < at && i < name.size()) {
        const std::size_t next = i + (lead_byte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1);
        if (next > at) return i;
        i = next;
    }
    return at;
}

#ifndef _WIN32
// Natively a name is its bytes.
bool CODE_PAGE_LEAD_BYTE(unsigned char) { return false; }

// The sizes are compared first, since std::equal would otherwise read past a shorter b. Bytes
// outside A to Z must match exactly.
bool SAME_FILE_NAME(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}
fs::path NATIVE_PATH(std::string_view name) { return fs::path(std::string(name)); }
std::optional<std::string> PROGRAM_NAME(const fs::path& path) { return path.string(); }
std::optional<std::string> SHORT_PROGRAM_NAME(const fs::path&) { return std::nullopt; }
std::optional<std::string> SHORT_PROGRAM_PATH(const fs::path&) { return std::nullopt; }

fs::path OWN_PROGRAM_PATH() {
    std::error_code ec;
    const fs::path own = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : own;
}
std::string NAME_FOR_MESSAGE(const fs::path& path) { return path.string(); }
std::optional<std::string> PROGRAM_NAME_FOR_NEW_FILE(const fs::path& path) { return path.string(); }

std::string FULL_PATH(const std::string& path) {
    std::error_code ec;
    if (path.empty()) return path;
    const fs::path full = fs::absolute(fs::path(path), ec);
    return ec ? path : full.string();
}

bool RENAME_OVER(const std::string& from, const std::string& to, bool write_through) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    if (!write_through) return true;
    // The new name is in the folder's own entries: those reach the disk with the folder.
    const std::string folder = fs::path(to).parent_path().string();
    // A bare file name has no parent path, so its folder is the current one.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    // close stands first so that the descriptor is let go even when fsync failed.
    return ::close(fd) == 0 && synced;
}

bool SYNC_TO_DISK(std::FILE* file) { return file && ::fsync(fileno(file)) == 0; }

bool REMOVE_OLD_FILE(const std::string& path, std::chrono::seconds age) {
    struct stat own;   // the entry itself: lstat never follows a link
    if (path.empty() || ::lstat(path.c_str(), &own) != 0 || !S_ISREG(own.st_mode)) return false;
    const auto written = std::chrono::system_clock::from_time_t(own.st_mtim.tv_sec) +
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(own.st_mtim.tv_nsec));
    // The file must be strictly older than age: at 60 s, one written exactly 60 s ago stays, and
    // so does one dated in the future. An age of 0 skips the test.
    if (age.count() > 0 && std::chrono::system_clock::now() - written <= age) return false;
    return ::unlink(path.c_str()) == 0;   // removes the name, never what a link leads to
}

std::optional<std::size_t> READ_WHOLE_FILE(const std::string& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t size = 0;
    bool ok = true;
    for (;;) {
        // Growing only when full leaves every read at least one byte of room, so a result of 0 can
        // only mean the end. From an empty buffer, a 40000-byte file fills 32768 bytes, doubles
        // the buffer to 65536, reads the rest, and then sees the end. The caller must go by the
        // returned count, not by buffer.size().
        if (size == buffer.size()) buffer.resize(std::max<std::size_t>(2 * buffer.size(), std::size_t{32} << 10));
        const ssize_t got = ::read(fd, buffer.data() + size, buffer.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    if (::close(fd) != 0) ok = false;
    return ok ? std::optional<std::size_t>(size) : std::nullopt;
}
#endif

std::optional<std::string> OWN_PROGRAM_FILE(std::string* shown) {
    const fs::path own = OWN_PROGRAM_PATH();
    if (own.empty()) return std::nullopt;
    if (auto whole = PROGRAM_NAME(own)) return whole;
    if (auto shorter = SHORT_PROGRAM_PATH(own)) return shorter;
    // Written only when both names fail; an own path that cannot be had leaves shown untouched.
    if (shown) *shown = NAME_FOR_MESSAGE(own);
    return std::nullopt;
}

// The order matters: fflush hands the stream's buffer to the system before the sync, and ferror
// catches an earlier write that failed.
bool FLUSH_TO_DISK(std::FILE* file) {
    return file && std::fflush(file) == 0 && std::ferror(file) == 0 && SYNC_TO_DISK(file);
}

#ifndef _WIN32
// Natively an open file can always be renamed over and removed.
std::FILE* OPEN_FILE(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int OPEN_DESCRIPTOR(const std::string& path, int flags, int mode) {
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

// The old lock goes before the new file is tried, so any result but TAKEN leaves this object
// holding nothing.
FILE_LOCK::RESULT FILE_LOCK::TAKE(const std::string& path, bool exclusive, bool wait) {
    RELEASE();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock does not need write access, so a read-only descriptor can carry the lock too.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);   // a folder we may only read
    if (fd < 0) return RESULT::UNAVAILABLE;
    struct stat kind {};
    if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {   // a folder of that name is no lock
        ::close(fd);
        return RESULT::UNAVAILABLE;
    }
    // flock, not fcntl: its locks belong to the open file, so that two of them in one
    // process exclude each other as two copies do
    int got;
    while ((got = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (got != 0) {
        // errno is read before close, which may change it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? RESULT::BUSY : RESULT::UNAVAILABLE;
    }
    handle_ = fd;
    return RESULT::TAKEN;
}

// Calling this again is harmless, as -1 marks that nothing is held; TAKE and the destructor rely
// on that.
void FILE_LOCK::RELEASE() {
    if (handle_ == -1) return;
    ::close(static_cast<int>(handle_));   // the lock goes with the file
    handle_ = -1;
}


std::optional<unsigned long long> ROOM_ON_DISK(const std::string& folder) {
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
    // The cast comes first so that the product is formed in unsigned long long: 1000 free blocks
    // of 4096 bytes give 4096000.
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
}
#endif

bool SEEK_FILE(std::FILE* file, unsigned long long at) {
#ifdef _WIN32
    return file && _fseeki64(file, static_cast<long long>(at), SEEK_SET) == 0;
#else
    return file && fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
}

bool PATH_EXISTS(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(NATIVE_PATH(path), ec);
}

bool IS_FILE(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(NATIVE_PATH(path), ec);
}

bool IS_FOLDER(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(NATIVE_PATH(path), ec);
}

std::optional<unsigned long long> FILE_SIZE(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(NATIVE_PATH(path), ec);
    if (ec) return std::nullopt;
    return static_cast<unsigned long long>(size);
}

std::optional<fs::file_time_type> FILE_TIME(const std::string& path) {
    std::error_code ec;
    const auto time = fs::last_write_time(NATIVE_PATH(path), ec);
    if (ec) return std::nullopt;
    return time;
}

bool REMOVE_PATH(const std::string& path) {
    std::error_code ec;
    const fs::path p = NATIVE_PATH(path);
    fs::remove(p, ec);
    // Success is judged by what is left, not by what remove returned: a name that never existed
    // gives true, a folder that still has entries gives false.
    return !fs::exists(p, ec) && !ec;
}

bool MAKE_FOLDER(const std::string& path) {
    std::error_code ec;
    const fs::path p = NATIVE_PATH(path);
    fs::create_directory(p, ec);
    // The check afterwards decides, so a folder already there counts as success and a file of that
    // name as failure.
    return fs::is_directory(p, ec);
}

bool MAKE_FOLDERS(const std::string& path) {
    std::error_code ec;
    const fs::path p = NATIVE_PATH(path);
    fs::create_directories(p, ec);
    return fs::is_directory(p, ec);
}

#ifndef _WIN32
// Clears entries but only appends to unusable, so a caller can gather the names of several folders
// in one list.
bool LIST_FOLDER(const std::string& folder, std::vector<FOLDER_ENTRY>& entries, std::vector<std::string>* unusable) {
    entries.clear();
    std::error_code ec;
    fs::directory_iterator it(NATIVE_PATH(folder), ec), end;
    if (ec) return false;
    for (; it != end; it.increment(ec)) {
        if (ec) return false;
        // Kept apart from ec so that an entry whose kind cannot be read is still listed, as no
        // folder, and does not end the listing.
        std::error_code kind;
        const bool is_folder = it->is_directory(kind), is_link = it->is_symlink(kind);
        if (auto name = PROGRAM_NAME(it->path().filename())) {
            entries.push_back({std::move(*name), is_folder, is_link});
            continue;
        }
        // No code-page name: its short name, which every code page can hold, serves.
        if (auto name = SHORT_PROGRAM_NAME(it->path())) {
            entries.push_back({std::move(*name), is_folder, is_link});
            continue;
        }
        if (unusable) unusable->push_back(NAME_FOR_MESSAGE(it->path().filename()));
    }
    return true;
}
#endif
