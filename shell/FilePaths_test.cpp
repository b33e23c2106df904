// The path layer with names in the system's code page: every byte through the conversions
// and the file system, names split into folder and file, folders and files named in the
// code page, names it cannot hold, and the writers' temporaries. Under Wine the test script
// runs this program in four code pages (1252, 1251, 1250, 932).
#include "shell/FilePaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "shell/TextFiles.h"
#include "tests/CodePageNames.h"

namespace fs = std::filesystem;

namespace {

const char SEP = fs::path::preferred_separator == L'\\' ? '\\' : '/';

// A fresh scratch folder whose own name holds letters of the code page.
class FilePaths : public ::testing::Test {
  protected:
    void SetUp() override {
        auto names = NAMES_IN_CODE_PAGE();
        ASSERT_TRUE(names) << "no name set fits the code page";
        names_ = *names;
        auto temp = PROGRAM_NAME(fs::temp_directory_path());
        ASSERT_TRUE(temp);
        root_ = *temp;
        if (root_.back() != SEP) root_ += SEP;
        root_ += "vx_file_paths_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + " " +
                 names_.DATA + SEP;
        std::error_code ec;
        fs::remove_all(NATIVE_PATH(root_), ec);
        ASSERT_TRUE(MAKE_FOLDERS(root_)) << root_;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(NATIVE_PATH(root_), ec);
    }
    std::vector<std::string> NAMES(const std::string& folder) {
        std::vector<FOLDER_ENTRY> entries;
        EXPECT_TRUE(LIST_FOLDER(folder, entries));
        std::vector<std::string> names;
        for (const FOLDER_ENTRY& e : entries) names.push_back(e.name + (e.folder ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }
    CODE_PAGE_NAMES names_;
    std::string root_;
};

bool WRITE_SMALL(const std::string& path, const std::string& bytes) {
    std::FILE* f = OPEN_FILE(path, "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && wrote;
}

bool FORBIDDEN_IN_NAMES(unsigned char b) { return std::string_view("\"*/:<>?\\|").find(static_cast<char>(b)) != std::string_view::npos; }

// The letters of bytes 0x80-0x9F in code page 1252 (0 where the page leaves a byte out).
const wchar_t CP1252_HIGH[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The second byte of a letter that starts with lead: that of "\\" where the code page has
// such a letter, else its first second byte that makes one; 0 when none does. Only a letter
// that the code page writes back so: 932 also reads some letters from a second set of bytes.
char TRAIL_BYTE_FOR(unsigned char lead) {
#ifdef _WIN32
    for (int trail = 0x5C; trail != 0x5B; trail = trail == 0xFF ? 0x40 : trail + 1) {
        const char letter[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        wchar_t wide[2];
        char back[4];
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, letter, 2, wide, 2) == 1 &&
            WideCharToMultiByte(CP_ACP, 0, wide, 1, back, 4, nullptr, nullptr) == 2 && back[0] == letter[0] &&
            back[1] == letter[1])
            return letter[1];
    }
#else
    (void)lead;
#endif
    return 0;
}

// Sets the time of the file at path to `by` before now.
bool AGE(const std::string& path, std::chrono::minutes by) {
    std::error_code ec;
    fs::last_write_time(NATIVE_PATH(path), fs::file_time_type::clock::now() - by, ec);
    return !ec;
}

#ifdef _WIN32
// Starts a Unix program under Wine with options and then the Unix names of paths (program
// names); false when not under Wine or it did not start. Wine gives no process to wait for.
bool START_UNIX_PROGRAM(const char* program, const std::wstring& options, const std::vector<std::string>& paths) {
    using UNIX_NAME = char*(CDECL*)(const wchar_t*);
    using DOS_NAME = wchar_t*(CDECL*)(const char*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto unix_name = reinterpret_cast<UNIX_NAME>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto dos_name = reinterpret_cast<DOS_NAME>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (!unix_name || !dos_name) return false;
    std::vector<void*> names;
    std::wstring line = std::wstring(program, program + std::strlen(program)) + L" " + options;
    bool named = true;
    for (const std::string& path : paths) {
        char* name = unix_name(NATIVE_PATH(path).c_str());
        names.push_back(name);
        if (!name) {
            named = false;
            break;
        }
        std::wstring wide(std::strlen(name) + 1, L'\0');   // Unix names are UTF-8
        const int n = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), static_cast<int>(wide.size()));
        wide.resize(static_cast<std::size_t>(std::max(n - 1, 0)));
        line += L" \"" + wide + L"\"";
    }
    wchar_t* binary = dos_name(program);
    names.push_back(binary);
    bool started = false;
    if (named && binary) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        started = CreateProcessW(binary, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
        if (started && pi.hProcess) CloseHandle(pi.hProcess);
        if (started && pi.hThread) CloseHandle(pi.hThread);
    }
    for (void* name : names)
        if (name) HeapFree(GetProcessHeap(), 0, name);
    return started;
}

// Polls until done holds, at most 20 s; true when it held.
bool BY_AND_BY(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
#endif

// Makes a symbolic link at link that leads to target (program names); false when the system
// cannot make one. A Windows program cannot make one under Wine (CreateSymbolicLinkW does
// nothing there): the Unix "ln" makes it.
bool MAKE_LINK(const std::string& target, const std::string& link) {
#ifdef _WIN32
    if (!START_UNIX_PROGRAM("/bin/ln", L"-s", {target, link}))
        return CreateSymbolicLinkW(NATIVE_PATH(link).c_str(), NATIVE_PATH(target).c_str(),
                                   IS_FOLDER(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) != 0;
    return BY_AND_BY([&] { return PATH_EXISTS(link); });
#else
    std::error_code ec;
    fs::create_symlink(target, link, ec);
    return !ec;
#endif
}

// Removes links themselves, the last one leading to something that exists. Under Wine the
// system would remove what a link leads to and walk into a link to a folder.
void REMOVE_LINKS(const std::vector<std::string>& links) {
#ifdef _WIN32
    if (START_UNIX_PROGRAM("/bin/rm", L"-f", links)) {
        BY_AND_BY([&] { return !PATH_EXISTS(links.back()); });
        return;
    }
#endif
    for (const std::string& link : links) {
        std::error_code ec;
        fs::remove(NATIVE_PATH(link), ec);
    }
}

}  // namespace

// The folder of a name ends at its last "\\", "/" or drive ":" of its own, never inside a
// letter of two bytes whose second byte is that of "\\" (code page 932: "ソ" 83 5C, "表"
// 95 5C, "能" 94 5C; 950: "功" A5 5C). Natively names are UTF-8, where that byte is "\\".
TEST(FilePathsSplit, ANameSplitsAtItsLastSeparatorNeverInsideALetter) {
    const LEAD_BYTE_RULE shift_jis = [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
    const LEAD_BYTE_RULE big5 = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    const std::string soft = "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6",   // ソフト表示
        data = "\x94\x5C\x97\xCD\x83\x66\x81\x5B\x83\x5E",                   // 能力データ
        surface = "\x95\x5C\x96\xCA.zirvo";                                          // 表面.zirvo
    const struct {
        LEAD_BYTE_RULE rule;
        std::string name, folder;
    } cases[] = {
        {shift_jis, "C:\\" + soft + "\\" + data + "\\" + surface, "C:\\" + soft + "\\" + data + "\\"},
        {shift_jis, soft + "\\" + surface, soft + "\\"},
        {shift_jis, soft, ""},
        {shift_jis, soft + "\\", soft + "\\"},
        {shift_jis, "D:" + surface, "D:"},
        {shift_jis, "a/" + surface, "a/"},
        {shift_jis, "x\\\x95", "x\\"},   // a first byte without its second: the name's end
        {big5, "\xA5\x5C\xBB\x5C\\\xA5\x5C.txt", "\xA5\x5C\xBB\x5C\\"},
        {CODE_PAGE_LEAD_BYTE, "C:\\a b\\c.d\\e.txt", "C:\\a b\\c.d\\"},
        {CODE_PAGE_LEAD_BYTE, "", ""},
    };
    for (const auto& c : cases) {
        const NAME_PARTS parts = SPLIT_PROGRAM_NAME(c.name, c.rule);
        EXPECT_EQ(parts.FOLDER, c.folder) << c.name;
        EXPECT_EQ(parts.FOLDER + parts.FILE, c.name);
    }
    // a cut keeps whole letters: byte 3 of ソフト is the second of フ
    const std::size_t starts[] = {0, 0, 2, 2, 4, 4, 6};
    for (std::size_t at = 0; at < 7; ++at) EXPECT_EQ(LETTER_START(soft, at, shift_jis), starts[at]) << at;
    EXPECT_EQ(LETTER_START("abc", 2, shift_jis), 2u);
#ifndef _WIN32
    const std::string utf8 = reinterpret_cast<const char*>(u8"ソフト表示\\能力データ/表面.zirvo");
    EXPECT_EQ(SPLIT_PROGRAM_NAME(utf8).FILE, reinterpret_cast<const char*>(u8"表面.zirvo"));
#endif
}

// Every byte 0x20-0xFF that a file name may hold goes to the system's name and back
// unchanged, and a file so named is made, seen, listed, measured, renamed and removed. In
// a code page of two-byte letters a first byte goes with a second one, "\\" where it can.
TEST_F(FilePaths, EveryByteOfTheCodePageGoesToTheSystemAndBack) {
#ifdef _WIN32
    const bool cp1252 = GetACP() == 1252;
#endif
    std::vector<std::wstring> seen;
    for (int b = 0x20; b <= 0xFF; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (FORBIDDEN_IN_NAMES(byte)) continue;
        std::string letter(1, static_cast<char>(byte));
        if (CODE_PAGE_LEAD_BYTE(byte)) {
            const char trail = TRAIL_BYTE_FOR(byte);
            if (trail == 0) continue;   // a first byte the code page gives no letter
            letter += trail;
        }
        const std::string name = "b" + letter + "b.txt";
        SCOPED_TRACE(b);
        const fs::path native = NATIVE_PATH(name);
        ASSERT_EQ(PROGRAM_NAME(native), name);
        EXPECT_EQ(SPLIT_PROGRAM_NAME(root_ + name).FOLDER, root_);
#ifdef _WIN32
        const std::wstring& wide = native.native();
        ASSERT_EQ(wide.size(), 7u);
        seen.push_back(wide);
        if (cp1252) {
            const wchar_t letter = b < 0x80 ? static_cast<wchar_t>(b) : b <= 0x9F ? CP1252_HIGH[b - 0x80] : static_cast<wchar_t>(b);
            if (letter != 0) {   // Latin-1 above 0x9F
                EXPECT_EQ(wide[1], letter);
            }
        }
#endif
        const std::string path = root_ + name;
        ASSERT_TRUE(WRITE_SMALL(path, std::string(static_cast<std::size_t>(b), 'x')));
        EXPECT_TRUE(PATH_EXISTS(path));
        EXPECT_TRUE(IS_FILE(path));
        EXPECT_FALSE(IS_FOLDER(path));
        EXPECT_EQ(FILE_SIZE(path), static_cast<unsigned long long>(b));
        std::vector<char> buffer;
        EXPECT_EQ(READ_WHOLE_FILE(path, buffer), static_cast<std::size_t>(b));
        EXPECT_TRUE(FILE_TIME(path));
        EXPECT_EQ(NAMES(root_), std::vector<std::string>{name});
        ASSERT_TRUE(RENAME_OVER(path, path + "2", b % 2 == 0));
        EXPECT_FALSE(PATH_EXISTS(path));
        EXPECT_TRUE(REMOVE_PATH(path + "2"));
        EXPECT_FALSE(PATH_EXISTS(path + "2"));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two bytes give one letter";
}

// Folders and files named in the code page: made, listed with their own names, written
// over (the old file replaced whole), measured, removed; a relative name made whole.
TEST_F(FilePaths, FoldersAndFilesNamedInTheCodePage) {
    const std::string program = root_ + names_.PROGRAM + SEP, data = program + names_.DATA + SEP;
    const NAME_PARTS parts = SPLIT_PROGRAM_NAME(data + names_.SPECTRUM);
    EXPECT_EQ(parts.FOLDER, data);
    EXPECT_EQ(parts.FILE, names_.SPECTRUM);
    EXPECT_EQ(SPLIT_PROGRAM_NAME(program + names_.DATA).FOLDER, program);
    ASSERT_TRUE(MAKE_FOLDERS(data));
    EXPECT_TRUE(IS_FOLDER(program));
    EXPECT_TRUE(MAKE_FOLDER(data));   // there already
    EXPECT_FALSE(MAKE_FOLDER(root_ + "no" + SEP + names_.DATA));   // one level only
    EXPECT_EQ(NAMES(root_), std::vector<std::string>{names_.PROGRAM + "/"});
    const std::string spectrum = data + names_.SPECTRUM, reference = data + names_.REFERENCE;
    ASSERT_TRUE(WRITE_TEXT_LINES(spectrum, {"100,1", "200,2"}));
    ASSERT_TRUE(WRITE_TEXT_LINES(spectrum, {"100,3"}));   // over the old one
    EXPECT_EQ(READ_FILE_BYTES(spectrum), "100,3\r\n");
    EXPECT_EQ(FILE_SIZE(spectrum), 7u);
    ASSERT_TRUE(WRITE_FILE_BYTES(reference, "1 2\r\n", false));
    EXPECT_TRUE(APPEND_FILE_BYTES(reference, "3 4\r\n"));
    EXPECT_TRUE(CUT_FILE(reference, 5));
    EXPECT_EQ(READ_FILE_BYTES(reference), "1 2\r\n");
    // read whole through one buffer: a file longer than its first size, then a short one
    std::string large;
    for (int k = 0; large.size() < 300000; ++k) large += std::to_string(k) + " " + std::to_string(k % 977) + "\r\n";
    ASSERT_TRUE(WRITE_FILE_BYTES(spectrum, large, false));
    std::vector<char> buffer;
    ASSERT_EQ(READ_WHOLE_FILE(spectrum, buffer), large.size());
    EXPECT_EQ(std::string_view(buffer.data(), large.size()), large);
    ASSERT_EQ(READ_WHOLE_FILE(reference, buffer), 5u);
    EXPECT_EQ(std::string_view(buffer.data(), 5), "1 2\r\n");
    EXPECT_FALSE(READ_WHOLE_FILE(data + "none.txt", buffer));
    ASSERT_TRUE(WRITE_TEXT_LINES(spectrum, {"100,3"}));
    std::vector<std::string> both{names_.SPECTRUM, names_.REFERENCE};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(NAMES(data), both);   // no temporary is left
    ASSERT_TRUE(RENAME_OVER(reference, spectrum, true));
    EXPECT_EQ(READ_FILE_BYTES(spectrum), "1 2\r\n");
    EXPECT_FALSE(REMOVE_PATH(program));   // not empty
    EXPECT_TRUE(REMOVE_PATH(spectrum));
    EXPECT_TRUE(REMOVE_PATH(data));
    EXPECT_FALSE(IS_FOLDER(data));
    EXPECT_FALSE(FILE_SIZE(spectrum));
    EXPECT_FALSE(OPEN_FILE(spectrum, "rb"));
    std::vector<FOLDER_ENTRY> none;
    EXPECT_FALSE(LIST_FOLDER(data, none));

    const fs::path before = fs::current_path();
    fs::current_path(NATIVE_PATH(program));
    EXPECT_EQ(FULL_PATH(names_.SPECTRUM), program + names_.SPECTRUM);
    fs::current_path(before);
    EXPECT_EQ(FULL_PATH(program + names_.SPECTRUM), program + names_.SPECTRUM);
}

// A file the path layer opened may be renamed and removed while it is open, so that a
// new file takes its name (another copy of the program puts a new library file in its
// place), and reads on from the file it opened; the C runtime's own fopen would forbid
// that on Windows.
TEST_F(FilePaths, OpenFilesMayBeRenamedAndRemovedMeanwhile) {
    const std::string path = root_ + names_.REFERENCE, moved = root_ + names_.SPECTRUM;
    ASSERT_TRUE(WRITE_SMALL(path, "former bytes"));
    std::FILE* stream = OPEN_FILE(path, "rb");
    ASSERT_TRUE(stream);
    const int descriptor = OPEN_DESCRIPTOR(path, O_RDONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(RENAME_OVER(path, moved));
    ASSERT_TRUE(WRITE_TEXT_LINES(path, {"new"}));
    EXPECT_EQ(READ_FILE_BYTES(path), "new\r\n");
    REMOVE_PATH(moved);   // on Windows the file goes once its last holder lets go of it
    ASSERT_TRUE(REMOVE_PATH(path));
    char read[32] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof read, stream), 12u);
    EXPECT_STREQ(read, "former bytes");
    EXPECT_EQ(std::fclose(stream), 0);
#ifdef _WIN32
    EXPECT_EQ(_close(descriptor), 0);
#else
    EXPECT_EQ(::close(descriptor), 0);
#endif
    EXPECT_FALSE(PATH_EXISTS(path) || PATH_EXISTS(moved));
    // a descriptor made only when no file is there, as the writers make their temporaries
    const int made = OPEN_DESCRIPTOR(path, O_CREAT | O_EXCL | O_WRONLY);
    ASSERT_GE(made, 0);
#ifdef _WIN32
    _close(made);
#else
    ::close(made);
#endif
    EXPECT_EQ(OPEN_DESCRIPTOR(path, O_CREAT | O_EXCL | O_WRONLY), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(ROOM_ON_DISK(root_).value_or(0) > 0);
}

// The copies' lock on a file: shared holders go together, an exclusive one stands alone,
// a holder that lets go (or ends) frees it for a waiter, and a folder in the file's place
// gives no lock. Two locks of one process exclude each other as two copies' do.
TEST_F(FilePaths, LockedFilesShareOrStandAlone) {
    const std::string path = root_ + "lock";
    FILE_LOCK a, b, c;
    EXPECT_EQ(a.TAKE(path, false, false), FILE_LOCK::RESULT::TAKEN);
    EXPECT_EQ(b.TAKE(path, false, false), FILE_LOCK::RESULT::TAKEN);
    EXPECT_EQ(c.TAKE(path, true, false), FILE_LOCK::RESULT::BUSY);
    EXPECT_FALSE(c.HELD());
    a.RELEASE();
    EXPECT_EQ(c.TAKE(path, true, false), FILE_LOCK::RESULT::BUSY);
    b.RELEASE();
    EXPECT_EQ(c.TAKE(path, true, false), FILE_LOCK::RESULT::TAKEN);
    EXPECT_EQ(a.TAKE(path, false, false), FILE_LOCK::RESULT::BUSY);
    EXPECT_EQ(b.TAKE(path, true, false), FILE_LOCK::RESULT::BUSY);
    // a waiter has the lock once its holder lets go
    std::atomic<bool> waiting{false};
    std::thread holder([&] {
        while (!waiting) std::this_thread::yield();
        c.RELEASE();
    });
    waiting = true;
    EXPECT_EQ(a.TAKE(path, true, true), FILE_LOCK::RESULT::TAKEN);
    holder.join();
    {
        FILE_LOCK ends;   // a holder that goes lets go
        a.RELEASE();
        EXPECT_EQ(ends.TAKE(path, true, false), FILE_LOCK::RESULT::TAKEN);
    }
    EXPECT_EQ(a.TAKE(path, true, false), FILE_LOCK::RESULT::TAKEN);
    a.RELEASE();
    EXPECT_EQ(FILE_SIZE(path), 0u);   // the lock file stays, empty
    ASSERT_TRUE(MAKE_FOLDER(root_ + "folder"));
    EXPECT_EQ(a.TAKE(root_ + "folder", false, false), FILE_LOCK::RESULT::UNAVAILABLE);
    EXPECT_EQ(a.TAKE(root_ + "none" + SEP + "lock", false, false), FILE_LOCK::RESULT::UNAVAILABLE);
}

// A name cut to fit a message keeps whole letters, so that the code page still reads it:
// in code page 932 a cut between the two bytes of "表" would leave a byte that reads as
// another letter, or as "\\".
TEST_F(FilePaths, NamesCutForAMessageKeepWholeLetters) {
    std::string name;
    while (name.size() < 300) name += names_.SPECTRUM;
    for (std::size_t shift = 0; shift < 4; ++shift) {
        const std::string path = root_ + std::string(shift, 'x') + name;
        for (const std::string& text : {SENTENCE_NAMING_FILE("The name ", path, " is long."), TEXT_NAMING_FILE("Not written", path)}) {
            EXPECT_LT(text.size(), path.size());
            EXPECT_EQ(PROGRAM_NAME(NATIVE_PATH(text)), text) << shift;
        }
    }
}

#ifdef _WIN32
// Names the code page cannot hold: a listed one comes by its short name (which opens the
// file) or is told as unusable; a new file in such a folder is named through the folder's
// short name; a new file whose own name cannot be held has no program name.
TEST_F(FilePaths, NamesOutsideTheCodePage) {
    const fs::path root = NATIVE_PATH(root_);
    const fs::path outside = root / L"\u0e01\u0e02 \u0e03";   // Thai: in none of the four pages
    ASSERT_FALSE(PROGRAM_NAME(outside.filename()));
    ASSERT_TRUE(fs::create_directory(outside));
    {
        std::FILE* f = _wfopen((outside / L"\u0e01.txt").c_str(), L"wb");
        ASSERT_TRUE(f);
        std::fputs("12", f);
        std::fclose(f);
    }
    std::vector<FOLDER_ENTRY> entries;
    std::vector<std::string> unusable;
    ASSERT_TRUE(LIST_FOLDER(root_, entries, &unusable));
    ASSERT_EQ(entries.size() + unusable.size(), 1u);
    if (!entries.empty()) {
        EXPECT_TRUE(entries[0].folder);
        const std::string folder = root_ + entries[0].name + "\\";
        EXPECT_TRUE(IS_FOLDER(folder));
        std::vector<FOLDER_ENTRY> inner;
        ASSERT_TRUE(LIST_FOLDER(folder, inner, &unusable));
        if (!inner.empty()) {
            EXPECT_EQ(FILE_SIZE(folder + inner[0].name), 2u);
        }
    } else {
        EXPECT_EQ(unusable[0], "?? ?");
    }
    const auto fresh = PROGRAM_NAME_FOR_NEW_FILE(outside / L"new.txt");
    if (SHORT_PROGRAM_NAME(outside)) {
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(fresh->ends_with("\\new.txt")) << *fresh;
        ASSERT_TRUE(WRITE_TEXT_LINES(*fresh, {"x"}));
        EXPECT_TRUE(fs::is_regular_file(outside / L"new.txt"));
    }
    EXPECT_FALSE(PROGRAM_NAME_FOR_NEW_FILE(outside / L"\u0e01\u0e02.txt"));
    EXPECT_EQ(PROGRAM_NAME_FOR_NEW_FILE(root / L"plain.txt"), root_ + "plain.txt");
}
#endif

// A write removes this program's temporaries that a killed write left in its folder once
// they are an hour old; a younger one (another running copy's) stays, and so does every
// file whose name is not exactly a temporary's.
TEST_F(FilePaths, AWriteRemovesStaleTemporariesOfItsFolderOnly) {
    const std::string target = root_ + names_.SPECTRUM;
    const auto age = [](const std::string& path, std::chrono::minutes by) { return AGE(path, by); };
    const std::vector<std::string> stale{names_.SPECTRUM + ".~vx0123abcd", "VX.ini.~vx9f00e1d2"};
    const std::vector<std::string> kept{names_.SPECTRUM + ".~vx89abcdef",   // fresh: another copy is writing
                                        "notes.~vx0123abcg", "notes.~vx0123ABCD", "notes.~vx0123abc", "notes.~0123abcd",
                                        "a.~vx0123abcd.txt", names_.REFERENCE};
    for (const std::string& name : stale) {
        ASSERT_TRUE(WRITE_SMALL(root_ + name, "half"));
        ASSERT_TRUE(age(root_ + name, std::chrono::minutes(61)));
        EXPECT_TRUE(IS_WRITER_TEMPORARY(name)) << name;
    }
    for (const std::string& name : kept) {
        ASSERT_TRUE(WRITE_SMALL(root_ + name, "mine"));
        if (name != kept[0]) {
            ASSERT_TRUE(age(root_ + name, std::chrono::minutes(600)));
        }
    }
    ASSERT_TRUE(age(root_ + kept[0], std::chrono::minutes(50)));
    ASSERT_TRUE(MAKE_FOLDER(root_ + "old.~vx0123abcd"));   // a folder of that name is not ours
    age(root_ + "old.~vx0123abcd", std::chrono::minutes(600));   // Wine cannot set a folder's time
    const std::string elsewhere = root_ + names_.PROGRAM + SEP;
    ASSERT_TRUE(MAKE_FOLDER(elsewhere));
    ASSERT_TRUE(WRITE_SMALL(elsewhere + "VX.ini.~vx00000000", "half"));
    ASSERT_TRUE(age(elsewhere + "VX.ini.~vx00000000", std::chrono::minutes(600)));

    ASSERT_TRUE(WRITE_TEXT_LINES(target, {"1,2"}));
    std::vector<std::string> expect = kept;
    expect.push_back(names_.SPECTRUM);
    expect.push_back("old.~vx0123abcd/");
    expect.push_back(names_.PROGRAM + "/");
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(NAMES(root_), expect);
    EXPECT_TRUE(IS_FILE(elsewhere + "VX.ini.~vx00000000"));   // another folder: not swept by this write
    EXPECT_EQ(REMOVE_STALE_TEMPORARIES(elsewhere), 1);
}

// Links named like stale temporaries, to an old file and to a folder elsewhere: the sweep
// removes neither a link nor what it leads to (removing a link under Wine removes its
// target, and a link's time and kind there are its target's), and still the real one.
TEST_F(FilePaths, TheSweepLeavesLinksAndWhatTheyLead) {
    const std::string elsewhere = root_ + names_.PROGRAM + SEP, kept = elsewhere + names_.REFERENCE;
    ASSERT_TRUE(MAKE_FOLDER(elsewhere));
    ASSERT_TRUE(WRITE_SMALL(kept, "a user's file"));
    ASSERT_TRUE(AGE(kept, std::chrono::minutes(600)));
    const std::string to_file = root_ + names_.SPECTRUM + ".~vx0123abcd", to_folder = root_ + "old.~vx89abcdef",
                      stale = root_ + "VX.ini.~vx9f00e1d2";
    struct LINKS_GO {   // before the fixture's removal of its folder, also when a check fails
        std::vector<std::string> links;
        ~LINKS_GO() { REMOVE_LINKS(links); }
    } links{{to_file, to_folder}};
    ASSERT_TRUE(MAKE_LINK(kept, to_file));
    ASSERT_TRUE(MAKE_LINK(elsewhere, to_folder));
    ASSERT_TRUE(WRITE_SMALL(stale, "half"));
    ASSERT_TRUE(AGE(stale, std::chrono::minutes(600)));

    EXPECT_EQ(REMOVE_STALE_TEMPORARIES(root_), 1);
    EXPECT_EQ(READ_FILE_BYTES(kept), "a user's file");
    EXPECT_TRUE(PATH_EXISTS(to_file));
    EXPECT_TRUE(IS_FOLDER(to_folder));
    EXPECT_FALSE(PATH_EXISTS(stale));
    EXPECT_FALSE(REMOVE_OLD_FILE(to_file, std::chrono::seconds(0)));
    EXPECT_FALSE(REMOVE_OLD_FILE(elsewhere, std::chrono::seconds(0)));
    EXPECT_FALSE(REMOVE_OLD_FILE(kept, std::chrono::minutes(601)));   // younger than that
    EXPECT_TRUE(REMOVE_OLD_FILE(kept, std::chrono::minutes(599)));
    EXPECT_FALSE(PATH_EXISTS(kept));
}
