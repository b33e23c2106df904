// The code-page conversions of the path layer (shell/FilePaths.h) for Windows.
#include "shell/FilePaths.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace fs = std::filesystem;

bool CODE_PAGE_LEAD_BYTE(unsigned char byte) {
    static const std::array<bool, 256> lead = [] {   // the code page is the process's, fixed at its start
        std::array<bool, 256> table{};
        const UINT code_page = GetACP();
        for (std::size_t b = 0; b < table.size(); ++b) table[b] = IsDBCSLeadByteEx(code_page, static_cast<BYTE>(b)) != 0;
        return table;
    }();
    return lead[byte];
}

std::wstring WIDE_TEXT(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int count = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), count, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), count, wide.data(), n);
    return wide;
}

fs::path NATIVE_PATH(std::string_view name) { return fs::path(WIDE_TEXT(name)); }

namespace {
// The code-page form of a wide text, never a best fit ("ł" must not become "l", another
// file): what the code page lacks becomes '?', and lossy tells whether any letter did.
std::string IN_CODE_PAGE(std::wstring_view wide, bool& lossy) {
    lossy = false;
    if (wide.empty()) return std::string();
    // UTF-8 as the code page holds every letter, and takes neither flag nor default letter.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* unknown = utf8 ? nullptr : "?";
    BOOL replaced = FALSE;
    BOOL* replaced_out = utf8 ? nullptr : &replaced;
    const int w = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, flags, wide.data(), w, nullptr, 0, unknown, replaced_out);
    if (n <= 0) {
        lossy = true;
        return std::string();
    }
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), w, text.data(), n, unknown, replaced_out);
    lossy = replaced != FALSE;
    return text;
}
}  // namespace

std::optional<std::string> CODE_PAGE_TEXT(std::wstring_view wide) {
    bool lossy = false;
    std::string text = IN_CODE_PAGE(wide, lossy);
    if (lossy) return std::nullopt;
    return text;
}

std::optional<std::string> PROGRAM_NAME(const fs::path& path) { return CODE_PAGE_TEXT(path.native()); }

bool SAME_FILE_NAME(std::string_view a, std::string_view b) {
    const std::wstring x = WIDE_TEXT(a), y = WIDE_TEXT(b);
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

// The short (8.3) form of an existing path; nullopt where the file system gives none.
static std::optional<std::wstring> SHORT_PATH(const std::wstring& full) {
    const DWORD n = GetShortPathNameW(full.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring shorter(n, L'\0');
    const DWORD got = GetShortPathNameW(full.c_str(), shorter.data(), n);
    if (got == 0 || got >= n) return std::nullopt;
    shorter.resize(got);
    return shorter;
}

std::optional<std::string> SHORT_PROGRAM_PATH(const fs::path& path) {
    const auto shorter = SHORT_PATH(path.native());
    if (!shorter) return std::nullopt;
    return CODE_PAGE_TEXT(*shorter);
}

fs::path OWN_PROGRAM_PATH() {
    // The wide name: the ANSI one is a best fit where the code page lacks a letter ("Łódź"
    // under 1252 becomes "Lódz"), a name of no file.
    std::wstring own(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
        if (n == 0) return fs::path();
        if (n < own.size()) {
            own.resize(n);
            return fs::path(own);
        }
        if (own.size() >= 32768) return fs::path();
        own.resize(own.size() * 2);   // cut off: more room
    }
}

std::optional<std::string> SHORT_PROGRAM_NAME(const fs::path& path) {
    const auto shorter = SHORT_PATH(path.native());
    if (!shorter) return std::nullopt;
    return CODE_PAGE_TEXT(fs::path(*shorter).filename().native());
}

std::string NAME_FOR_MESSAGE(const fs::path& path) {
    bool lossy = false;
    return IN_CODE_PAGE(path.native(), lossy);
}

std::optional<std::string> PROGRAM_NAME_FOR_NEW_FILE(const fs::path& path) {
    if (auto whole = PROGRAM_NAME(path)) return whole;
    const auto name = PROGRAM_NAME(path.filename());
    if (!name || !path.has_parent_path()) return std::nullopt;
    // The folder exists and may have a short name; the new file has none yet.
    const auto shorter = SHORT_PATH(path.parent_path().native());
    if (!shorter) return std::nullopt;
    auto folder_name = CODE_PAGE_TEXT(*shorter);
    if (!folder_name) return std::nullopt;
    if (!SPLIT_PROGRAM_NAME(*folder_name).FILE.empty()) *folder_name += '\\';
    return *folder_name + *name;
}

std::string FULL_PATH(const std::string& path) {
    if (path.empty()) return path;
    const fs::path wide = NATIVE_PATH(path);
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return path;
    full.resize(got);
    return CODE_PAGE_TEXT(full).value_or(path);
}

bool RENAME_OVER(const std::string& from, const std::string& to, bool write_through) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (write_through ? MOVEFILE_WRITE_THROUGH : 0);
    return MoveFileExW(NATIVE_PATH(from).c_str(), NATIVE_PATH(to).c_str(), flags) != 0;
}

// Every file the program opens shares reading, writing and deletion: another copy may
// rename, replace or remove it meanwhile.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The C runtime's errno for the system's last error of an open.
static int ERRNO_OF_OPEN(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EINVAL;
    }
}

// The system's file opened and handed to the C runtime as a descriptor with crt_flags;
// -1 with errno set when either fails.
static int OPEN_SHARED(const std::string& path, DWORD access, DWORD creation, DWORD attributes, int crt_flags) {
    const HANDLE file = CreateFileW(NATIVE_PATH(path).c_str(), access, SHARE_ALL, nullptr, creation, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ERRNO_OF_OPEN(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), crt_flags);
    if (fd == -1) {
        CloseHandle(file);
        errno = EMFILE;
    }
    return fd;
}

std::FILE* OPEN_FILE(const std::string& path, const char* mode) {
    const std::string_view m(mode);
    if (m.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    const bool update = m.find('+') != std::string_view::npos;
    int flags = m.find('b') != std::string_view::npos ? _O_BINARY : _O_TEXT;
    DWORD access = 0, creation = 0;
    switch (m[0]) {
    case 'r':
        access = update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
        creation = OPEN_EXISTING;
        break;
    case 'w':
        access = update ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
        creation = CREATE_ALWAYS;
        break;
    case 'a':
        access = update ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
        creation = OPEN_ALWAYS;
        flags |= _O_APPEND;
        break;
    default: errno = EINVAL; return nullptr;
    }
    const int fd = OPEN_SHARED(path, access, creation, FILE_ATTRIBUTE_NORMAL, flags);
    if (fd == -1) return nullptr;
    std::FILE* file = _fdopen(fd, mode);
    if (!file) _close(fd);   // the system's file with it
    return file;
}

int OPEN_DESCRIPTOR(const std::string& path, int flags, int mode) {
    const int how = flags & (_O_RDONLY | _O_WRONLY | _O_RDWR);
    const DWORD access = how == _O_WRONLY ? GENERIC_WRITE : how == _O_RDWR ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    DWORD creation = OPEN_EXISTING;
    if (flags & _O_CREAT) creation = (flags & _O_EXCL) ? CREATE_NEW : (flags & _O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if (flags & _O_TRUNC) creation = TRUNCATE_EXISTING;
    // as the C runtime's open: a file made without the right to write is read-only
    const DWORD attributes = (flags & _O_CREAT) && !(mode & _S_IWRITE) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    return OPEN_SHARED(path, access, creation, attributes, _O_BINARY | (flags & _O_APPEND));
}

FILE_LOCK::RESULT FILE_LOCK::TAKE(const std::string& path, bool exclusive, bool wait) {
    RELEASE();
    const std::wstring wide = WIDE_TEXT(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)   // a folder we may only read
        file = CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return RESULT::UNAVAILABLE;
    // the first byte stands for the whole (a lock may lie beyond a file's end): locks of
    // other handles exclude it, in this process too, as another copy's do
    OVERLAPPED at{};
    const DWORD how = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!LockFileEx(file, how, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? RESULT::BUSY : RESULT::UNAVAILABLE;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return RESULT::TAKEN;
}

void FILE_LOCK::RELEASE() {
    if (handle_ == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_)));   // the lock goes with the handle
    handle_ = -1;
}

// Asked of the system itself: mingw's std::filesystem::space gives no room on a full disk
// as unknown (all bits set) under Wine.
std::optional<unsigned long long> ROOM_ON_DISK(const std::string& folder) {
    ULARGE_INTEGER room{};
    if (!GetDiskFreeSpaceExW(NATIVE_PATH(folder).c_str(), &room, nullptr, nullptr)) return std::nullopt;
    return room.QuadPart;
}

std::optional<std::size_t> READ_WHOLE_FILE(const std::string& path, std::vector<char>& buffer) {
    const HANDLE file = CreateFileW(NATIVE_PATH(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::size_t size = 0;
    bool ok = true;
    for (;;) {
        if (size == buffer.size()) buffer.resize(std::max<std::size_t>(2 * buffer.size(), std::size_t{32} << 10));
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - size, DWORD{1} << 30));
        if (!ReadFile(file, buffer.data() + size, ask, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        size += got;
    }
    if (!CloseHandle(file)) ok = false;
    return ok ? std::optional<std::size_t>(size) : std::nullopt;
}

// The system's own name of an open file or folder ("\\\\?\\C:\\a\\b.txt"): where a link led,
// the name of what it led to.
static std::optional<std::wstring> FINAL_PATH(HANDLE handle) {
    std::wstring name(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD n = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return std::nullopt;
        if (n < name.size()) {
            name.resize(n);
            return name;
        }
        name.assign(n, L'\0');   // n is the room needed
    }
    return std::nullopt;
}

// Whether the open file is the entry that path names, not what a link there leads to.
// Under Wine a symbolic link to a file shows as that file, kind and times alike, even
// opened as itself; but the system names the open file by its target's name.
static bool OPENED_AS_ITSELF(HANDLE file, const fs::path& path) {
    const auto own = FINAL_PATH(file);
    if (!own) return false;
    std::error_code ec;
    const fs::path whole = fs::absolute(path, ec);
    if (ec) return false;
    const HANDLE folder = CreateFileW(whole.parent_path().c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    const auto folder_name = FINAL_PATH(folder);
    CloseHandle(folder);
    if (!folder_name) return false;
    std::wstring expected = *folder_name;
    if (expected.back() != L'\\') expected += L'\\';
    // The entry's own long name: path may give a short one.
    std::wstring name = whole.filename().native();
    if (const DWORD n = GetLongPathNameW(whole.c_str(), nullptr, 0); n > 0) {
        std::wstring long_path(n, L'\0');
        const DWORD got = GetLongPathNameW(whole.c_str(), long_path.data(), n);
        if (got > 0 && got < n) name = fs::path(long_path.substr(0, got)).filename().native();
    }
    expected += name;
    return CompareStringOrdinal(own->c_str(), static_cast<int>(own->size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

bool REMOVE_OLD_FILE(const std::string& path, std::chrono::seconds age) {
    if (path.empty()) return false;
    const fs::path wide = NATIVE_PATH(path);
    // Opened as itself, not as what it may lead to, and removed through this one handle:
    // what was judged is what goes.
    const HANDLE file = CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool removed = false;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
        FILETIME now_time;
        GetSystemTimeAsFileTime(&now_time);
        const auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        const unsigned long long now = ticks(now_time), written = ticks(info.ftLastWriteTime);
        const unsigned long long limit = static_cast<unsigned long long>(age.count()) * 10000000ull;   // 100 ns ticks
        if ((age.count() == 0 || (now > written && now - written > limit)) && OPENED_AS_ITSELF(file, wide)) {
            FILE_DISPOSITION_INFO dispose{};
            dispose.DeleteFile = TRUE;
            removed = SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose) != 0;
        }
    }
    if (!CloseHandle(file)) removed = false;
    return removed;
}

bool SYNC_TO_DISK(std::FILE* file) {
    if (!file) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

// One pass of FindFirstFileExW/FindNextFileW: each record brings the entry's kind and its
// short name, where asking for them entry by entry would cost a file-system call each
// (under Wine a lookup of the whole path, seconds for a folder of thousands of files).
bool LIST_FOLDER(const std::string& folder, std::vector<FOLDER_ENTRY>& entries, std::vector<std::string>* unusable) {
    entries.clear();
    if (folder.empty()) return false;
    std::wstring pattern = WIDE_TEXT(folder);
    if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    const std::size_t folder_length = pattern.size();
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return false;   // a folder always holds "." at least
    bool listed = true;
    do {
        const std::wstring name(found.cFileName);
        if (name == L"." || name == L"..") continue;
        bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool is_link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (is_link) {   // the kind of what it leads to
            const std::wstring path = pattern.substr(0, folder_length) + name;
            const DWORD target = GetFileAttributesW(path.c_str());
            is_folder = target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
        }
        if (auto program_name = CODE_PAGE_TEXT(name)) {
            entries.push_back({std::move(*program_name), is_folder, is_link});
            continue;
        }
        // No code-page name: its short name, which every code page can hold, serves.
        if (found.cAlternateFileName[0] != L'\0') {
            if (auto short_name = CODE_PAGE_TEXT(found.cAlternateFileName)) {
                entries.push_back({std::move(*short_name), is_folder, is_link});
                continue;
            }
        }
        if (unusable) unusable->push_back(NAME_FOR_MESSAGE(fs::path(name)));
    } while (FindNextFileW(find, &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) listed = false;
    FindClose(find);
    return listed;
}
