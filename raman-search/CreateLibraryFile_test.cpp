#include "raman-search/CreateLibraryFile.h"

#include "raman-search/RamanSelfSearch.h"
#include "raman-search/RamanTestSupport.h"
#include "tests/CodePageNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <random>
#include <stdexcept>
#include "shell/StatFncts.h"
#include "shell/TestHooks.h"

namespace {

const std::string ZERO = "  0.0000000E+00";   // free-form 0 in its 15 characters

TEST(CreateLibraryFile, FixtureLibraryCompilesToTheFourFilesByteForByte) {
    RAMAN_FIXTURE f("compile");
    ASSERT_TRUE(CREATE_SEARCH_LIB(LIB_COMPILE) == false);
    // only the three reference files with data are compiled, in name order; the
    // "Consistency" file, the note without data and the sub-folder get no line anywhere
    EXPECT_EQ(f.BYTES(f.LIB(NAME_LIST_FILE_NAME)),
              CRLF({"Apatite__Z000030.txt", "Calcite__Z000010_785.txt", "Quartz__Z000020_532.txt"}));
    EXPECT_EQ(f.BYTES(f.LIB(SLOW_FILE_NAME)),
              CRLF({"##", "Apatite__Z000030.txt",
                    "   300.0000    " + ZERO, "   301.0000    " + ZERO, "   302.0000       10.00000    ", "==",
                    "##", "Calcite__Z000010_785.txt",
                    "   100.0000       6.000000    ", "   101.0000       8.000000    ", "==",
                    "##", "Quartz__Z000020_532.txt",
                    "   200.0000       6.000000    ", "   201.0000    " + ZERO,
                    "   202.0000       8.000000    ", "   203.0000    " + ZERO, "=="}));
    EXPECT_EQ(f.BYTES(f.LIB(FAST_FILE_NAME)),
              CRLF({"##", "Apatite__Z000030.txt", "   300.0000    " + ZERO, "   302.0000       10.00000    ", "==",
                    "##", "Calcite__Z000010_785.txt", "   100.0000       10.00000    ", "==",
                    "##", "Quartz__Z000020_532.txt", "   200.0000       6.000000    ",
                    "   202.0000       8.000000    ", "=="}));
    // the names key after the data lines is not taken; leading blanks of a value stay
    EXPECT_EQ(f.BYTES(NAME_INFO_PATH),
              CRLF({"Z000030", "Apatite Fluor", "", "", "Apa",
                    "Z000010", "Calcite", "  Chihuahua, Mexico", "Ca^2+^CO3", "785",
                    "", "", "", "", "532"}));
    EXPECT_EQ(f.PAGE.BUTTON, std::vector<std::string>{"Search"});
    EXPECT_EQ(f.PAGE.ENABLED, (std::vector<bool>{false, true}));
}

// A reference named in the code page is compiled under its name; the temporaries of the
// library's own files that a killed compile left go whatever their age (with the lock
// held alone no other compile can own them), another writer's goes once it is an hour old
// and stays while younger, and none is taken for a reference.
TEST(CreateLibraryFile, ACompileTakesNamesOfTheCodePageAndRemovesItsStaleTemporaries) {
    RAMAN_FIXTURE f("codepage");
    const auto names = NAMES_IN_CODE_PAGE();
    ASSERT_TRUE(names);
    ASSERT_TRUE(RENAME_OVER(f.LIB("Quartz__Z000020_532.txt"), f.LIB(names->REFERENCE)));
    const std::string stale = f.LIB(std::string(SLOW_FILE_NAME) + ".~vx0123abcd"),
                      fresh = f.LIB(std::string("Calcite__Z000010_785.txt") + ".~vx89abcdef"),
                      ended = f.LIB(std::string(FAST_FILE_NAME) + ".~vx0badf00d");   // a compile whose copy ended now
    for (const std::string& t : {stale, fresh, ended}) ASSERT_TRUE(WRITE_FILE_BYTES(t, "##\r\nhalf\r\n100 1\r\n101 2\r\n"));
    std::error_code ec;
    std::filesystem::last_write_time(NATIVE_PATH(stale), std::filesystem::file_time_type::clock::now() - std::chrono::hours(2), ec);
    ASSERT_FALSE(ec);
#ifndef _WIN32
    // a link of such a name is no temporary of a compile: it stays, and so does the user's file it leads to
    const std::string kept = SEARCH_RECORDS_FOLDER + "kept.txt", link = f.LIB(std::string(SLOW_FILE_NAME) + ".~vx0d15ea5e");
    ASSERT_TRUE(WRITE_FILE_BYTES(kept, "the user's own\r\n"));
    std::filesystem::create_symlink(kept, link);
#endif
    ASSERT_TRUE(CREATE_SEARCH_LIB(LIB_COMPILE) == false);
    std::vector<std::string> listed{"Apatite__Z000030.txt", "Calcite__Z000010_785.txt", names->REFERENCE};
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(f.BYTES(f.LIB(NAME_LIST_FILE_NAME)), CRLF(listed));
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);   // the fixture's note without data, no temporary
    EXPECT_TRUE(f.PAGE.MESSAGES[0].ends_with(": Note_without_data.txt.")) << f.PAGE.MESSAGES[0];
    EXPECT_FALSE(PATH_EXISTS(stale));
    EXPECT_FALSE(PATH_EXISTS(ended));
    EXPECT_TRUE(IS_FILE(fresh));
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(f.BYTES(kept), "the user's own\r\n");
#endif
}

TEST(CreateLibraryFile, EmptyFolderWritesNothingAndSaysWhereReferencesGo) {
    RAMAN_FIXTURE f("empty", false);
    // a search of an empty library: one message naming the folder, no library file
    CREATE_SEARCH_LIB(LIB_SEARCH);
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_EQ(f.PAGE.MESSAGES[0], std::string("Raman Library: ") + NO_REFERENCES_TEXT(RAMAN_LIB_FOLDER));
    EXPECT_NE(f.PAGE.MESSAGES[0].find(RAMAN_LIB_FOLDER), std::string::npos);
    EXPECT_EQ(LIBRARY_FOLDER_NAMES(), std::vector<std::string>{LOCK_FILE_NAME});   // no library file
    EXPECT_EQ(f.PAGE.BUTTON.back(), "Compile");   // the list shows the compile state
    EXPECT_EQ(f.PAGE.STATUS.back(), " ");
    // references added afterwards: the next Compile compiles them and lists them
    WRITE_TEXT_LINES(f.LIB("Zeolite__Z000060.txt"), {"##NAMES=Zeolite", "500 1", "502 3", "504 1"});
    f.PAGE.MESSAGES.clear();
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_TRUE(f.PAGE.MESSAGES.empty());
    EXPECT_EQ(f.BYTES(f.LIB(NAME_LIST_FILE_NAME)), "Zeolite__Z000060.txt\r\n");
    EXPECT_EQ(NUM_LIB_ENTRIES, 1);
    EXPECT_EQ(f.PAGE.BUTTON.back(), "Search");
    ASSERT_EQ(f.PAGE.ROWS.size(), 1u);
    EXPECT_NE(f.PAGE.ROWS[0].NAME.find("Zeolite"), std::string::npos);
    // the references removed again: the former library files go with them, and so do the
    // list's rows (the entries behind them are gone: never scores beside blank names)
    std::filesystem::remove(f.LIB("Zeolite__Z000060.txt"));
    EXPECT_FALSE(CREATE_SEARCH_LIB(LIB_COMPILE));
    EXPECT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_TRUE(f.PAGE.ROWS.empty());
    EXPECT_EQ(f.PAGE.BUTTON.back(), "Compile");
    EXPECT_EQ(LIBRARY_FOLDER_NAMES(), std::vector<std::string>{LOCK_FILE_NAME});   // no library file
    // a missing folder writes nothing and says nothing; mode 1 makes the folders again
    std::filesystem::remove_all(RAMAN_LIB_FOLDER);
    CREATE_SEARCH_LIB(LIB_COMPILE);
    EXPECT_FALSE(IS_FOLDER(RAMAN_LIB_FOLDER));
    EXPECT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_TRUE(CREATE_SEARCH_LIB(LIB_SET_PATHS));
    EXPECT_TRUE(IS_FOLDER(RAMAN_LIB_FOLDER));
    EXPECT_TRUE(IS_FOLDER(XRAY_LIB_FOLDER));
}

TEST(CreateLibraryFile, RecompiledLibraryIsListedWithItsOwnNames) {
    RAMAN_FIXTURE f("renames");
    CREATE_SEARCH_LIB(LIB_RELIST);   // the compile state: no library yet
    CREATE_SEARCH_LIB(LIB_SEARCH);
    const int before = NUM_LIB_ENTRIES;
    // a new entry that sorts first: every later entry moves one place
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"##NAMES=Aaaite", "##ZIRVOID=Z000001", "100 1", "101 5", "102 1"});
    std::filesystem::remove(f.LIB(SLOW_FILE_NAME));
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_EQ(NUM_LIB_ENTRIES, before + 1);
    EXPECT_EQ(SEARCH_RESULTS.MI_FILENAMES[0], "Aaaite__Z000001_532.txt");
    EXPECT_EQ(TRIM_RIGHT(SEARCH_RESULTS.MINAMES[0]), "Aaaite");
    EXPECT_EQ(TRIM_RIGHT(SEARCH_RESULTS.MIZIRVO_ID[0]), "Z000001");
    for (int k = 1; k <= NUM_LIB_ENTRIES; ++k)   // every entry's details belong to its own file
        EXPECT_EQ(SEARCH_RESULTS.MI_FILENAMES[SLOT(k)], TRIM_RIGHT(LIB_ENTRIES.NAMES[SLOT(k)])) << k;
    EXPECT_EQ(f.PAGE.BUTTON.back(), "Search");
    EXPECT_EQ(f.PAGE.STATUS, (std::vector<std::string>{"Library File Needs To Be Compiled", TXT_COMPILING_LIBRARY,
                                                       TXT_SEARCHING_AREA, " ", TXT_COMPILING_LIBRARY,
                                                       TXT_SEARCHING_AREA, " "}));
}

// The four files of two compilations of one folder, each file in turn taken from the
// other one (a partial restore, a copied file), and the stamp missing: the search and the
// exam compile the library again before they read it, and the list is refilled only from
// a whole library.
TEST(CreateLibraryFile, FilesOfAnotherCompilationAreCompiledAgainFirst) {
    RAMAN_FIXTURE f("stamp");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    ASSERT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::IN_STEP);
    const char* const files[] = {SLOW_FILE_NAME, FAST_FILE_NAME, NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME, STAMP_FILE_NAME};
    std::map<std::string, std::string> old;
    for (const char* file : files) old[file] = f.BYTES(f.LIB(file));
    // a new entry that sorts first moves every other one a place
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"##NAMES=Aaaite", "##ZIRVOID=Z000001", "100 1", "101 5", "102 1"});
    CREATE_SEARCH_LIB(LIB_COMPILE);
    std::map<std::string, std::string> now;
    for (const char* file : files) now[file] = f.BYTES(f.LIB(file));
    EXPECT_NE(now[STAMP_FILE_NAME], old[STAMP_FILE_NAME]);   // another compile identity
    for (const char* file : files) {
        SCOPED_TRACE(file);
        for (int mode : {LIB_RELIST, LIB_SEARCH, LIB_CONSISTENCY}) {
            SCOPED_TRACE(mode);
            if (std::string(file) == STAMP_FILE_NAME) std::filesystem::remove(f.LIB(file));
            else ASSERT_TRUE(WRITE_FILE_BYTES(f.LIB(file), old[file]));
            EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::OUT_OF_STEP);
            f.PAGE = TEST_PAGE{};
            CREATE_SEARCH_LIB(mode);
            if (mode == LIB_RELIST) {   // nothing listed from files that do not belong together
                EXPECT_EQ(f.PAGE.BUTTON, std::vector<std::string>{"Compile"});
                EXPECT_TRUE(f.PAGE.ROWS.empty());
                continue;
            }
            EXPECT_EQ(f.PAGE.STATUS.front(), TXT_COMPILING_LIBRARY);
            EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::IN_STEP);
            for (const char* other : files) {
                if (std::string(other) == STAMP_FILE_NAME) continue;
                EXPECT_EQ(f.BYTES(f.LIB(other)), now[other]) << other;
            }
            ASSERT_EQ(NUM_LIB_ENTRIES, 4);
            for (int k = 1; k <= NUM_LIB_ENTRIES; ++k)   // every name with its own details
                EXPECT_EQ(SEARCH_RESULTS.MI_FILENAMES[SLOT(k)], TRIM_RIGHT(LIB_ENTRIES.NAMES[SLOT(k)])) << k;
            EXPECT_EQ(TRIM_RIGHT(SEARCH_RESULTS.MINAMES[0]), "Aaaite");
            // the compilation names the fixture's file without data; the exam then tells its end
            ASSERT_FALSE(f.PAGE.MESSAGES.empty());
            EXPECT_EQ(f.PAGE.MESSAGES[0].rfind("Raman Library: 1 file in the library folder was left out", 0), 0u);
            if (mode == LIB_CONSISTENCY) {
                ASSERT_EQ(f.PAGE.MESSAGES.size(), 2u);
                EXPECT_EQ(f.PAGE.MESSAGES[1], std::string(TTL_CONSISTENCY_EXAM) + ": " + EXAM_FINISHED_TEXT(SEARCH_RECORDS_FOLDER));
            } else {
                EXPECT_EQ(f.PAGE.MESSAGES.size(), 1u);
            }
        }
    }
    // a stamp damaged, or one of the four gone, is the same
    ASSERT_TRUE(WRITE_TEXT_LINES(f.LIB(STAMP_FILE_NAME), {"Raman library stamp", "compile x", "entries 4"}));
    EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::OUT_OF_STEP);
    CREATE_SEARCH_LIB(LIB_COMPILE);
    std::filesystem::remove(f.LIB(NAME_INFO_FILE_NAME));
    EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::OUT_OF_STEP);
    std::filesystem::remove(f.LIB(SLOW_FILE_NAME));
    EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::NOT_COMPILED);
}

// Names loaded for a run are dropped when another copy of the program compiled the
// library meanwhile: the list shows the names of the files on disk.
TEST(CreateLibraryFile, NamesOfAnotherCopysCompileAreLoadedAgain) {
    RAMAN_FIXTURE f("othercopy");
    CREATE_SEARCH_LIB(LIB_SEARCH);
    ASSERT_EQ(NUM_LIB_ENTRIES, 3);
    const std::string mine = LOADED_COMPILE_ID, my_names = f.BYTES(f.LIB(NAME_LIST_FILE_NAME));
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"##NAMES=Aaaite", "100 1", "101 5", "102 1"});
    CREATE_SEARCH_LIB(LIB_COMPILE);   // as the other copy would
    // this copy still holds the names it loaded
    FORGET_LIBRARY_ENTRIES();
    ASSERT_TRUE(WRITE_FILE_BYTES(SEARCH_RECORDS_FOLDER + "names.rsf", my_names));
    LOAD_LIBRARY_NAMES(SEARCH_RECORDS_FOLDER + "names.rsf");
    ASSERT_EQ(NUM_LIB_ENTRIES, 3);
    LOADED_COMPILE_ID = mine;
    CREATE_SEARCH_LIB(LIB_RELIST);
    ASSERT_EQ(NUM_LIB_ENTRIES, 4);
    EXPECT_EQ(SEARCH_RESULTS.MI_FILENAMES[0], "Aaaite__Z000001_532.txt");
}

const char* const LIBRARY_FILES[] = {SLOW_FILE_NAME, FAST_FILE_NAME, NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME, STAMP_FILE_NAME};

std::map<std::string, std::string> LIBRARY_BYTES(const RAMAN_FIXTURE& f) {
    std::map<std::string, std::string> bytes;
    for (const char* file : LIBRARY_FILES) bytes[file] = f.BYTES(f.LIB(file));
    return bytes;
}

// Every writer's temporary in the library folder.
std::vector<std::string> TEMPORARIES() {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(NATIVE_PATH(RAMAN_LIB_FOLDER)))
        if (IS_WRITER_TEMPORARY(e.path().filename().string())) found.push_back(e.path().filename().string());
    return found;
}

// A compilation whose files cannot all be put in place (the disk filling up as one of
// them, the stamp last, is closed) leaves the former library whole and says so, whichever
// file failed: never a folder without a library, never files of two compiles.
TEST(CreateLibraryFile, AnInterruptedCompileKeepsTheFormerLibraryWhole) {
    RAMAN_FIXTURE f("interrupted");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    const std::map<std::string, std::string> former = LIBRARY_BYTES(f);
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"##NAMES=Aaaite", "100 1", "101 5", "102 1"});
    const char* const in_order[] = {NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME, FAST_FILE_NAME, SLOW_FILE_NAME, STAMP_FILE_NAME};
    for (int failing = 1; failing <= 5; ++failing) {
        SCOPED_TRACE(in_order[failing - 1]);
        f.PAGE = TEST_PAGE{};
        FAIL_LIBRARY_COMMIT_HOOK = failing;
        EXPECT_FALSE(CREATE_SEARCH_LIB(LIB_COMPILE));
        ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
        EXPECT_EQ(f.PAGE.MESSAGES[0], std::string("Raman Library: ") +
                                          LIBRARY_NOT_COMPILED_TEXT(RAMAN_LIB_FOLDER, COMPILE_FAULT::NOT_WRITTEN,
                                                                    in_order[failing - 1], LIBRARY_STATE::IN_STEP));
        EXPECT_TRUE(LIBRARY_BYTES(f) == former);
        EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::IN_STEP);
        EXPECT_EQ(NUM_LIB_ENTRIES, 3);
        EXPECT_EQ(f.PAGE.BUTTON.back(), "Search");
        EXPECT_EQ(TEMPORARIES(), std::vector<std::string>{});
    }
    EXPECT_TRUE(CREATE_SEARCH_LIB(LIB_COMPILE) == false);
    EXPECT_EQ(NUM_LIB_ENTRIES, 4);   // and the next compile puts its library in place
}

// A former library file held open while a compile puts the new library in place: held by
// this program's reading (the path layer's files may be replaced while open), the new
// library takes its place and the reader reads on from the former file; held by a
// program that forbids it (the C runtime's own fopen under Windows), the former library
// stays whole and the message names the held file, not the disk's room.
TEST(CreateLibraryFile, AHeldLibraryFileIsReplacedOrNamed) {
    RAMAN_FIXTURE f("held");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    const std::map<std::string, std::string> former = LIBRARY_BYTES(f);
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"##NAMES=Aaaite", "100 1", "101 5", "102 1"});
    {
        std::FILE* reading = OPEN_FILE(f.LIB(FAST_FILE_NAME), "rb");
        ASSERT_TRUE(reading);
        char first[4] = {};
        ASSERT_EQ(std::fread(first, 1, 3, reading), 3u);
        EXPECT_TRUE(CREATE_SEARCH_LIB(LIB_COMPILE) == false);
        EXPECT_TRUE(f.PAGE.MESSAGES.empty() || f.PAGE.MESSAGES.back().find("left out") != std::string::npos)
            << f.PAGE.MESSAGES.back();
        EXPECT_EQ(NUM_LIB_ENTRIES, 4);
        std::string rest(former.at(FAST_FILE_NAME).size(), '\0');
        rest.resize(std::fread(rest.data(), 1, rest.size(), reading));
        EXPECT_EQ(std::string(first) + rest, former.at(FAST_FILE_NAME));
        std::fclose(reading);
    }
    EXPECT_EQ(TEMPORARIES(), std::vector<std::string>{});
#ifdef _WIN32
    const std::map<std::string, std::string> now = LIBRARY_BYTES(f);
    std::filesystem::remove(f.LIB("Aaaite__Z000001_532.txt"));
    for (const char* held : {NAME_LIST_FILE_NAME, SLOW_FILE_NAME, STAMP_FILE_NAME}) {
        SCOPED_TRACE(held);
        std::FILE* foreign = _wfopen(NATIVE_PATH(f.LIB(held)).c_str(), L"rb");
        ASSERT_TRUE(foreign);
        f.PAGE = TEST_PAGE{};
        EXPECT_FALSE(CREATE_SEARCH_LIB(LIB_COMPILE));
        std::fclose(foreign);
        ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
        EXPECT_EQ(f.PAGE.MESSAGES[0], std::string("Raman Library: ") +
                                          LIBRARY_NOT_COMPILED_TEXT(RAMAN_LIB_FOLDER, COMPILE_FAULT::HELD, held,
                                                                    LIBRARY_STATE::IN_STEP));
        EXPECT_TRUE(LIBRARY_BYTES(f) == now);
        EXPECT_EQ(NUM_LIB_ENTRIES, 4);
        EXPECT_EQ(TEMPORARIES(), std::vector<std::string>{});
    }
#endif
}

// A folder where one of the library's own files belongs: the search tells it as what it
// is and leaves the former files; the library compiles once it is gone.
TEST(CreateLibraryFile, AFolderInTheStampsPlaceIsToldAsSuch) {
    RAMAN_FIXTURE f("stamp-folder");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    std::filesystem::remove(f.LIB(STAMP_FILE_NAME));
    std::filesystem::create_directories(NATIVE_PATH(f.LIB(STAMP_FILE_NAME)));
    const std::string slow = f.BYTES(f.LIB(SLOW_FILE_NAME));
    for (int round = 0; round < 2; ++round) {   // told every time, never the disk's room
        f.PAGE = TEST_PAGE{};
        CREATE_SEARCH_LIB(LIB_SEARCH);
        ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
        EXPECT_EQ(f.PAGE.MESSAGES[0], std::string("Raman Library: ") +
                                          LIBRARY_NOT_COMPILED_TEXT(RAMAN_LIB_FOLDER, COMPILE_FAULT::PLACE_TAKEN,
                                                                    STAMP_FILE_NAME, LIBRARY_STATE::OUT_OF_STEP));
        EXPECT_NE(f.PAGE.MESSAGES[0].find("A folder named RamanSearchStamp.rsf stands"), std::string::npos);
        EXPECT_EQ(f.PAGE.BUTTON.back(), "Compile");
        EXPECT_EQ(f.BYTES(f.LIB(SLOW_FILE_NAME)), slow);
    }
    std::filesystem::remove(NATIVE_PATH(f.LIB(STAMP_FILE_NAME)));
    f.PAGE = TEST_PAGE{};
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::IN_STEP);
    EXPECT_EQ(NUM_LIB_ENTRIES, 3);
}

// A library folder that cannot be listed (no right to read it) or whose listing fails
// part-way (a network folder): the compile is told with its cause and the compiled
// library stays, never replaced by a part of it.
TEST(CreateLibraryFile, AFolderThatCannotBeListedKeepsTheLibrary) {
    RAMAN_FIXTURE f("unlisted");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    const std::map<std::string, std::string> former = LIBRARY_BYTES(f);
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"##NAMES=Aaaite", "100 1", "101 5", "102 1"});
    f.PAGE = TEST_PAGE{};
    // a stand-in listing that gives the first entries and then fails
    LIST_LIBRARY_FOLDER_HOOK = [](const std::string& folder, std::vector<FOLDER_ENTRY>& entries,
                                  std::vector<std::string>* unusable) {
        LIST_FOLDER(folder, entries, unusable);
        entries.resize(entries.size() / 2);
        return false;
    };
    CREATE_SEARCH_LIB(LIB_COMPILE);
    LIST_LIBRARY_FOLDER_HOOK = nullptr;
    const std::string told = std::string("Raman Library: ") +
                             LIBRARY_NOT_COMPILED_TEXT(RAMAN_LIB_FOLDER, COMPILE_FAULT::NOT_LISTED, "", LIBRARY_STATE::IN_STEP);
    ASSERT_EQ(f.PAGE.MESSAGES, std::vector<std::string>{told});
    EXPECT_TRUE(LIBRARY_BYTES(f) == former);
    EXPECT_EQ(NUM_LIB_ENTRIES, 3);
#ifndef _WIN32
    // a folder this user may not list (its files may still be read): as root nothing
    // stops a listing, so only the stand-in above shows that road then
    if (::geteuid() != 0) {
        f.PAGE = TEST_PAGE{};
        std::filesystem::permissions(RAMAN_LIB_FOLDER, std::filesystem::perms::owner_read, std::filesystem::perm_options::remove);
        CREATE_SEARCH_LIB(LIB_COMPILE);
        std::filesystem::permissions(RAMAN_LIB_FOLDER, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
        EXPECT_EQ(f.PAGE.MESSAGES, std::vector<std::string>{told});
        EXPECT_TRUE(LIBRARY_BYTES(f) == former);
    }
#endif
}

// A copy that needs the library while another copy holds it (compiling it, or reading
// it while this one would compile) says so on the page's status line, waits, and then
// works on what the other copy left: its compile's names are listed.
TEST(CreateLibraryFile, ACopyWaitsForAnotherCopyAndThenReadsItsLibrary) {
    RAMAN_FIXTURE f("waits");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    static std::map<std::string, std::string> other;   // the other copy's compile, with one more entry
    const std::map<std::string, std::string> mine = LIBRARY_BYTES(f);
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"##NAMES=Aaaite", "100 1", "101 5", "102 1"});
    CREATE_SEARCH_LIB(LIB_COMPILE);
    other = LIBRARY_BYTES(f);
    for (const auto& [file, bytes] : mine) ASSERT_TRUE(WRITE_FILE_BYTES(f.LIB(file), bytes));
    CREATE_SEARCH_LIB(LIB_RELIST);
    ASSERT_EQ(NUM_LIB_ENTRIES, 3);
    static FILE_LOCK other_copy;
    // the other copy compiles: this copy's search waits, then lists the new library
    ASSERT_EQ(other_copy.TAKE(f.LIB(LOCK_FILE_NAME), true, false), FILE_LOCK::RESULT::TAKEN);
    LIBRARY_WAIT_HOOK = [] {
        for (const auto& [file, bytes] : other) WRITE_FILE_BYTES(RAMAN_LIB_FOLDER + file, bytes);
        other_copy.RELEASE();
    };
    f.PAGE = TEST_PAGE{};
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_EQ(f.PAGE.STATUS.front(), TXT_WAITING_FOR_ANOTHER_COPY);
    EXPECT_EQ(NUM_LIB_ENTRIES, 4);
    EXPECT_EQ(TRIM_RIGHT(SEARCH_RESULTS.MINAMES[0]), "Aaaite");
    EXPECT_TRUE(f.PAGE.MESSAGES.empty());
    // the other copy reads the library: this copy's compile waits for it
    ASSERT_EQ(other_copy.TAKE(f.LIB(LOCK_FILE_NAME), false, false), FILE_LOCK::RESULT::TAKEN);
    LIBRARY_WAIT_HOOK = [] { other_copy.RELEASE(); };
    f.PAGE = TEST_PAGE{};
    CREATE_SEARCH_LIB(LIB_COMPILE);
    LIBRARY_WAIT_HOOK = nullptr;
    EXPECT_EQ(f.PAGE.STATUS.front(), TXT_WAITING_FOR_ANOTHER_COPY);
    EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::IN_STEP);
    EXPECT_FALSE(other_copy.HELD());
}

// The exam of a library of one entry says why it examines nothing.
TEST(CreateLibraryFile, AnExamOfFewerThanTwoEntriesSaysWhy) {
    RAMAN_FIXTURE f("oneentry", false);
    WRITE_TEXT_LINES(f.LIB("Zeolite__Z000060.txt"), {"##NAMES=Zeolite", "500 1", "502 3", "504 1"});
    WRITE_TEXT_LINES(SEARCH_RECORDS_FOLDER + std::string("ConsistencyAllFiles.rsf"), {"from an earlier run"});
    CREATE_SEARCH_LIB(LIB_CONSISTENCY);
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_EQ(f.PAGE.MESSAGES[0], std::string("Raman Library Consistency Exam: ") + EXAM_TOO_FEW_ENTRIES_TEXT(1));
    EXPECT_EQ(f.BYTES(SEARCH_RECORDS_FOLDER + std::string("ConsistencyAllFiles.rsf")), "from an earlier run\r\n");
}

TEST(CreateLibraryFile, FastNumberTextIsTheFreeFormText) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> grid(-5.0f, 5.0f);
    std::vector<float> values = {0.0f, -0.0f, 0.05f, 0.0999999f, 0.1f, 0.09999999f, 0.099999994f, 1.0f, 9.9999995f,
                                 9999999.0f, 9999999.5f, 8388608.0f, 9999998.0f, 0.099999994f, 9.9999997e-21f, 1.0e-20f, 0.049999997f, -1.2345675e-5f, 1.0e7f, 123.45650f, -0.5f, 1.0e-3f, 3.0e8f,
                                 std::nanf(""), INFINITY, -INFINITY, 1.0e-40f};
    // every power of two and of ten in range and their neighbours: where the first digit's
    // place changes
    for (int e = -70; e <= 24; ++e)
        for (float p : {std::ldexp(1.0f, e), static_cast<float>(std::pow(10.0, std::min(e / 3, 7)))})
            for (float v : {std::nextafter(p, 0.0f), p, std::nextafter(p, INFINITY)}) values.insert(values.end(), {v, -v});
    for (int k = 0; k < 400000; ++k) {
        std::uint32_t b = bits(rng);
        float v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
        values.push_back(std::ldexp(grid(rng), static_cast<int>(b % 30)) );
        values.push_back(static_cast<float>(b % 3000u) + 0.5f);   // halves
        values.push_back(std::ldexp(grid(rng), -static_cast<int>(b % 70)));   // small intensities
    }
    for (float v : values) {
        std::string fast;
        APPEND_FREE_FORM_REAL(fast, v);
        ASSERT_EQ(fast, FREE_FORM_REAL(v)) << static_cast<double>(v);
    }
}

TEST(CreateLibraryFile, SearchCompilesOnlyWhenTheSlowFileIsMissing) {
    RAMAN_FIXTURE f("mode3");
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_EQ(f.PAGE.STATUS, (std::vector<std::string>{TXT_COMPILING_LIBRARY, TXT_SEARCHING_AREA, " "}));
    WRITE_TEXT_LINES(f.LIB("Zeolite__Z000060.txt"), {"500 1", "502 1"});
    f.PAGE.STATUS.clear();
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_TRUE(f.PAGE.STATUS.empty());
    EXPECT_EQ(f.BYTES(f.LIB(NAME_LIST_FILE_NAME)).find("Zeolite"), std::string::npos);
    std::filesystem::remove(f.LIB(SLOW_FILE_NAME));
    CREATE_SEARCH_LIB(LIB_SEARCH);
    EXPECT_NE(f.BYTES(f.LIB(NAME_LIST_FILE_NAME)).find("Zeolite__Z000060.txt\r\n"), std::string::npos);
}

TEST(CreateLibraryFile, ReferenceReaderKeysDataAndLineWidth) {
    const std::string text =
        "##NAMES=First\n"
        "##NAMES=   Second  \n"        // the last occurrence wins, leading blanks kept
        "##names=lower case is no key\n"
        " ##LOCALITY=not in column 1\n"
        "1.5,2.5\n"
        "2.5 3.5 4.5 extra\n"
        "##ZIRVOID=Z999999\n"          // ends the run of data lines: passed over
        "##CHEMISTRY=SiO2\n" +
        std::string(148, ' ') + "7 8\n"   // the second number lies beyond column 150
        "3.5 -1e2\n";
    const REFERENCE_SPECTRUM r = READ_REFERENCE_TEXT(text);
    EXPECT_EQ(r.NAMES, "   Second");
    EXPECT_EQ(r.LOCALITY, "");
    EXPECT_EQ(r.ZIRVOID, "");
    EXPECT_EQ(r.CHEMISTRY, "SiO2");
    EXPECT_EQ(r.X, (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(r.Y, (std::vector<float>{2.5f, 3.5f, -100.0f}));
}

TEST(CreateLibraryFile, LaserWavelengthFromTheFileName) {
    const struct { const char* name; const char* wave; } cases[] = {
        {"Calcite__Z000010_785.txt", "785"},
        {"Calcite__Z000010_532_785.txt", "785"},   // "_7" is looked for first
        {"Calcite__Z000010_514.txt", "514"},
        {"Apatite__Z000030.txt", "Apa"},           // neither: the first three characters
        {"Ab", "Ab "},
        {"Rutile_7", "7  "},
        {"X_5a", "5a "},
        {"", "   "},
    };
    for (const auto& c : cases) EXPECT_EQ(LASER_WAVE_OF_NAME(c.name), c.wave) << c.name;
}

TEST(CreateLibraryFile, UnusableReferenceFilesAreLeftOut) {
    std::vector<std::string> lines;
    REFERENCE_SPECTRUM descending;
    descending.X = {500.0f, 100.0f};
    descending.Y = {1.0f, 2.0f};
    EXPECT_FALSE(APPEND_LIBRARY_RECORD(descending, "d", 1.0f, lines));
    EXPECT_FALSE(APPEND_LIBRARY_RECORD(REFERENCE_SPECTRUM{}, "e", 2.0f, lines));
    EXPECT_TRUE(lines.empty());
    // all intensities zero: a record of zeros, never "NaN"
    REFERENCE_SPECTRUM zero;
    zero.X = {10.0f, 12.5f};
    zero.Y = {0.0f, 0.0f};
    ASSERT_TRUE(APPEND_LIBRARY_RECORD(zero, "z", 1.0f, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"##", "z", "   10.00000    " + ZERO, "   11.00000    " + ZERO,
                                               "   12.00000    " + ZERO, "=="}));
}

}  // namespace

namespace {

// A reference spectrum like the examples: bands on a sloping, noisy floor, x in uneven steps.
std::vector<std::string> NOISY_REFERENCE(std::mt19937& rng, int entry) {
    std::uniform_real_distribution<float> step(0.6f, 1.4f), noise(-2.0f, 2.0f), pos(150.0f, 900.0f);
    const float c1 = pos(rng), c2 = pos(rng);
    std::vector<std::string> lines = {"##NAMES=Mineral" + std::to_string(entry % 37), "##ZIRVOID=Z0" + std::to_string(entry),
                                      "##LOCALITY=Somewhere", "##CHEMISTRY=CaCO3"};
    for (float x = 100.0f + static_cast<float>(entry % 7); x < 1000.0f; x += step(rng)) {
        const float y = 20.0f + 0.01f * x + noise(rng) + 500.0f / (1.0f + (x - c1) * (x - c1) / 25.0f) +
                        300.0f / (1.0f + (x - c2) * (x - c2) / 9.0f);
        lines.push_back(FREE_FORM_REAL(x) + FREE_FORM_REAL(y));
    }
    return lines;
}

}  // namespace

TEST(CreateLibraryFile, LibraryOfManyEntriesCompilesAsEntryByEntry) {
    RAMAN_FIXTURE f("many", false);
    std::mt19937 rng(9);
    std::vector<std::string> names;
    for (int e = 0; e < 300; ++e) {
        char name[64];
        std::snprintf(name, sizeof name, "Mineral%d__Z0%05d_785.txt", e % 37, e);
        names.push_back(name);
        std::vector<std::string> lines = NOISY_REFERENCE(rng, e);
        if (e % 50 == 7) std::reverse(lines.begin() + 4, lines.end());   // x falling: left out
        ASSERT_TRUE(WRITE_TEXT_LINES(f.LIB(name), lines));
    }
    std::sort(names.begin(), names.end());
    // the files as the compilation wrote them entry by entry
    const std::string want = RAMAN_LIB_FOLDER + "want" + LIB_PATH_SEP;
    std::filesystem::create_directories(want);
    {
        FILE_WRITER slow(want + SLOW_FILE_NAME), fast(want + FAST_FILE_NAME), info(want + NAME_INFO_FILE_NAME),
            list(want + NAME_LIST_FILE_NAME);
        for (const std::string& name : names)
            if (READ_AND_APPEND_SEARCH_FILE(RAMAN_LIB_FOLDER, name, slow, fast, info)) list.LINE(name);
        ASSERT_TRUE(slow.COMMIT() && fast.COMMIT() && info.COMMIT() && list.COMMIT());
    }
    std::filesystem::rename(want, f.LIB("../want"));
    const std::string moved = SEARCH_RECORDS_FOLDER + "want" + LIB_PATH_SEP;
    CREATE_SEARCH_LIB(LIB_COMPILE);
    for (const char* file : {SLOW_FILE_NAME, FAST_FILE_NAME, NAME_INFO_FILE_NAME, NAME_LIST_FILE_NAME})
        EXPECT_TRUE(f.BYTES(f.LIB(file)) == f.BYTES(moved + file)) << file;
    EXPECT_EQ(LIBRARY_STATE_OF(RAMAN_LIB_FOLDER), LIBRARY_STATE::IN_STEP);   // stamped from what was written
    const std::string list = f.BYTES(f.LIB(NAME_LIST_FILE_NAME));
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 294);   // six of the 300 x falling
}

TEST(CreateLibraryFile, FilesLeftOutAreToldByCountAndFirstNames) {
    RAMAN_FIXTURE f("skipped", false);
    // six files of a hostile folder hold no usable spectrum, one of them merely x falling
    const std::vector<std::pair<std::string, std::vector<std::string>>> bad = {
        {"A_falling.txt", {"##NAMES=A", "500 1", "400 2", "300 3"}},
        {"B_no_numbers.txt", {"##NAMES=B", "just text"}},
        {"C_empty.txt", {}},
        {"D_one_column.txt", {"100", "101", "102"}},
        {"E_absurd_span.txt", {"0 1", "1e30 2"}},
        {"F_header_only.txt", {"##NAMES=F", "##ZIRVOID=Z0999"}},
    };
    for (const auto& [name, lines] : bad) ASSERT_TRUE(WRITE_TEXT_LINES(f.LIB(name), lines));
    std::filesystem::create_directories(f.LIB("G_folder"));   // a sub-folder is no reference
    ASSERT_TRUE(WRITE_TEXT_LINES(f.LIB("ConsistencyOld.rsf"), {"no reference either"}));
    // no usable reference at all: the files are named, nothing is written
    CREATE_SEARCH_LIB(LIB_COMPILE);
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_EQ(f.PAGE.MESSAGES[0],
              "Raman Library: 6 files in the library folder were left out of the library, as they hold no usable "
              "spectrum (two numbers a line, x rising): A_falling.txt, B_no_numbers.txt, C_empty.txt, "
              "D_one_column.txt, E_absurd_span.txt and 1 more.");
    EXPECT_FALSE(IS_FILE(f.LIB(SLOW_FILE_NAME)));
    // with good references beside them: they are compiled, and the six told once
    ASSERT_TRUE(WRITE_TEXT_LINES(f.LIB("Quartz__Z000020_532.txt"), {"200 3", "201 0", "202 4"}));
    f.PAGE.MESSAGES.clear();
    CREATE_SEARCH_LIB(LIB_SEARCH);
    ASSERT_EQ(f.PAGE.MESSAGES.size(), 1u);
    EXPECT_NE(f.PAGE.MESSAGES[0].find("6 files"), std::string::npos);
    EXPECT_EQ(f.BYTES(f.LIB(NAME_LIST_FILE_NAME)), "Quartz__Z000020_532.txt\r\n");
    EXPECT_EQ(SKIPPED_REFERENCES_TEXT({"Note.txt"}),
              "1 file in the library folder was left out of the library, as it holds no usable spectrum (two numbers "
              "a line, x rising): Note.txt.");
}

TEST(CreateLibraryFile, FailureDuringTheCompileIsToldOnceAndTheFormerFilesKept) {
    RAMAN_FIXTURE f("compile-throw");
    CREATE_SEARCH_LIB(LIB_COMPILE);
    const std::string slow = f.BYTES(f.LIB(SLOW_FILE_NAME)), list = f.BYTES(f.LIB(NAME_LIST_FILE_NAME));
    const auto files = std::distance(std::filesystem::directory_iterator(RAMAN_LIB_FOLDER), std::filesystem::directory_iterator());
    // a page whose controls fail once the four files are open (as memory that cannot be had)
    struct FAILING_PAGE : TEST_PAGE {
        void SET_SEARCH_BUTTON_TEXT(const std::string&) override { throw std::runtime_error("the button failed"); }
    } failing;
    SET_RAMAN_PAGE(&failing);
    WRITE_TEXT_LINES(f.LIB("Aaaite__Z000001_532.txt"), {"100 1", "101 5", "102 1"});
    EXPECT_FALSE(CREATE_SEARCH_LIB(LIB_COMPILE));
    SET_RAMAN_PAGE(&f.PAGE);
    ASSERT_EQ(failing.MESSAGES.size(), 1u);
    EXPECT_EQ(failing.MESSAGES[0], std::string(TTL_RAMAN_LIBRARY) + ": " + WORK_STOPPED_TEXT(LIB_COMPILE, "the button failed"));
    EXPECT_EQ(failing.MESSAGES[0], "Raman Library: The Raman library could not be compiled: the button failed. The former "
                                   "library files are kept.");
    EXPECT_EQ(f.BYTES(f.LIB(SLOW_FILE_NAME)), slow);
    EXPECT_EQ(f.BYTES(f.LIB(NAME_LIST_FILE_NAME)), list);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(RAMAN_LIB_FOLDER), std::filesystem::directory_iterator()),
              files + 1);   // only the new reference: no temporary file left
}
