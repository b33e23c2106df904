// The recent-files list on the real main window: the record file, the File menu's
// entries and opening an entry, across opens and a restart.
#include "shell/SpecRecentFilesWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource.h"
#include "shell/SpecRecentFiles.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// The buffer starts empty, so a window without a title gives an empty string; a title beyond 299
// characters would come back cut.
std::string TITLE(HWND w) {
    char t[300] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

using ITEMS = std::vector<std::pair<int, std::string>>;

// The File menu after it was opened: its recent-file entries from the top, checked to
// stand together directly above the list's separator, which stands above Exit.
ITEMS RECENT_ITEMS(HWND main) {
    // Sends the message that Windows itself sends when a menu bar is about to open, so the entries
    // are read as a user would find them. Calling this function therefore counts as opening the
    // menu.
    SendMessageA(main, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(main)), 0);
    HMENU file = GetSubMenu(GetMenu(main), 0);
    const int n = GetMenuItemCount(file);
    EXPECT_GE(n, 2);
    // EXPECT rather than ASSERT throughout, because a fatal assertion can only stand in a function
    // returning void.
    EXPECT_EQ(GetMenuItemID(file, n - 1), static_cast<UINT>(IDM_EXIT));
    EXPECT_EQ(GetMenuItemID(file, n - 2), static_cast<UINT>(IDM_RECENT_SEPARATOR));
    EXPECT_TRUE(GetMenuState(file, n - 2, MF_BYPOSITION) & MF_SEPARATOR);
    ITEMS items;
    // Walks upward from the place above the separator and stops at the first foreign id; inserting
    // at the front restores the order from the top. With 30040, 30039, separator, Exit it meets
    // 30039 first and returns 30040, 30039.
    for (int i = n - 3; i >= 0; --i) {
        const int id = static_cast<int>(GetMenuItemID(file, i));
        if (id < IDM_RECENT_FIRST || id > IDM_RECENT_LAST) break;
        char text[300] = "";
        GetMenuStringA(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_FALSE(GetMenuState(file, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) << text;
        items.insert(items.begin(), {id, text});
    }
    // Catches an entry cut off from the run by some other item, which the walk above would miss.
    // With 10 items and 2 entries found, entry ids may stand at positions 6 and 7 only.
    for (int i = 0; i < n; ++i) {   // no entry anywhere else
        const int id = static_cast<int>(GetMenuItemID(file, i));
        if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) EXPECT_GE(i, n - 2 - static_cast<int>(items.size()));
    }
    return items;
}

// The list file's count and entries (name, path) from its fixed records.
struct RECORDS {
    std::size_t bytes = 0;
    // Stays -1 when the file is missing or shorter than a count, which keeps that apart from a
    // real empty list with count 0.
    int count = -1;
    std::vector<std::pair<std::string, std::string>> entries;
};
RECORDS READ_RECORDS(const std::string& path) {
    RECORDS r;
    const auto bytes = READ_FILE_BYTES(path);
    if (!bytes || bytes->size() < 4) return r;
    r.bytes = bytes->size();
    // The two low bytes, low one first, are enough for the counts of at most 10 that the list
    // holds. The casts keep a byte above 127 from turning negative.
    r.count = static_cast<unsigned char>((*bytes)[0]) | static_cast<unsigned char>((*bytes)[1]) << 8;
    // Entry k fills bytes k * 2048 up to (k + 1) * 2048 - 1, so a count larger than the file ends
    // at the last whole record: 4096 bytes give one entry.
    for (int k = 1; k <= r.count && (k + 1) * 2048 <= static_cast<int>(r.bytes); ++k) {
        const std::string record = bytes->substr(static_cast<std::size_t>(k) * 2048, 2048);
        r.entries.emplace_back(TRIM_RIGHT(record.substr(0, 256)), TRIM_RIGHT(record.substr(256, 256)));
        EXPECT_EQ(record.find_first_not_of('\0', 512), std::string::npos) << "record " << k + 1;
    }
    return r;
}

class RecentFiles : public AppTest {
  protected:
    RecentFiles() : AppTest("vx_recent_") {}
    // The globals go back to their defaults before the base class sets up, just as RESTART does
    // before it starts the program; otherwise settings of an earlier test would still be in force.
    void SetUp() override {
        RESET_STATE();
        AppTest::SetUp();
        list_ = folder_ + "RecentFiles\\RCNTFILE.rfl";
    }
    static void RESET_STATE() {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
    }
    // Ends the program and starts it again in the same folder.
    void RESTART() {
        // The process lives on, so what a real exit would discard has to be released and reset by
        // hand between the two windows. RECENT_LIST needs no reset here, since loading the list
        // begins with a fresh one. The old handle is dead after this, hence the new main_ below.
        DestroyWindow(main_);
        PUMP();
        RELEASE_SPECTRA();
        RESET_STATE();
        ASSERT_TRUE(START_APPLICATION(GetModuleHandleA(nullptr), SW_SHOW));
        main_ = WINDOW_HANDLES.HWND_MAIN;
        PUMP();
    }
    void CHOOSE(int command) {
        COMMAND(command);
        PUMP();
    }
    std::string list_;
};
}  // namespace

TEST_F(RecentFiles, FirstStartMakesAnEmptyListAndOnlyTheSeparator) {
    const auto bytes = READ_FILE_BYTES(list_);
    ASSERT_TRUE(bytes);
    // A count of 0 is four zero bytes and the rest of the record is zeros too, so the whole file
    // is 2048 zeros.
    EXPECT_EQ(*bytes, std::string(2048, '\0'));
    EXPECT_TRUE(RECENT_ITEMS(main_).empty());
    const int items = GetMenuItemCount(GetSubMenu(GetMenu(main_), 0));
    RECENT_ITEMS(main_);   // opening the menu again adds nothing
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetMenu(main_), 0)), items);
}

TEST_F(RecentFiles, EachOpenIsListedAndChoosingAnEntryReopensIt) {
    const std::string quartz = EXAMPLE("quartz_raman.zirvo"), calcite = EXAMPLE("calcite_raman.zirvo"),
                      mixture = EXAMPLE("mixture_raman.txt");
    // Opening with 3 and then twice with 4 leaves three spectra loaded, so the count of 1 after
    // choosing an entry shows that the choice replaced them.
    OPEN_NAMED(quartz, 3);
    EXPECT_EQ(READ_RECORDS(list_).bytes, 4096u);
    EXPECT_TRUE(RECENT_ITEMS(main_).empty());   // one entry shows none
    OPEN_NAMED(calcite, 4);
    // Two entries are in the file, but the second is not yet in memory; row 1 is command 30038 + 1
    // = 30039.
    EXPECT_EQ(RECENT_ITEMS(main_), (ITEMS{{30039, "quartz_raman"}}));   // the newest shows from the next open
    OPEN_NAMED(mixture, 4);
    EXPECT_EQ(RECENT_ITEMS(main_), (ITEMS{{30040, "calcite_raman"}, {30039, "quartz_raman"}}));

    RECORDS r = READ_RECORDS(list_);
    EXPECT_EQ(r.bytes, 4u * 2048u);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.entries, (std::vector<std::pair<std::string, std::string>>{
                             {"quartz_raman", quartz}, {"calcite_raman", calcite}, {"mixture_raman", mixture}}));

    // Opening entry 1 also lists it anew, so it moves behind the other two. The count stays 3 and
    // the file keeps its four records.
    CHOOSE(30039);   // the oldest: replaces the three loaded spectra
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(SPECDATA.NAME[0], "quartz_raman");
    EXPECT_EQ(TITLE(main_), "Veldrimax: quartz_raman");
    r = READ_RECORDS(list_);
    EXPECT_EQ(r.bytes, 4u * 2048u);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.entries, (std::vector<std::pair<std::string, std::string>>{
                             {"calcite_raman", calcite}, {"mixture_raman", mixture}, {"quartz_raman", quartz}}));
    // A move, unlike the add of a new file, leaves the newest entry visible at once, so all three
    // rows show.
    const ITEMS all{{30041, "quartz_raman"}, {30040, "mixture_raman"}, {30039, "calcite_raman"}};
    EXPECT_EQ(RECENT_ITEMS(main_), all);
    EXPECT_EQ(RECENT_ITEMS(main_), all);   // rebuilt in place, never doubled

    // Commands name rows, not files: 30040 was calcite before the move and is row 2, mixture, now.
    CHOOSE(30040);   // mixture, by its new place
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: mixture_raman");
    EXPECT_EQ(RECENT_ITEMS(main_), (ITEMS{{30041, "mixture_raman"}, {30040, "quartz_raman"}, {30039, "calcite_raman"}}));
}

TEST_F(RecentFiles, RestartShowsEveryEntryAndAVanishedFileIsReportedByName) {
    // A copy in the test's own folder can be deleted without touching the example file.
    const std::string gone = folder_ + "gone.zirvo";
    fs::copy_file(EXAMPLE("quartz_raman.zirvo"), gone);
    OPEN_NAMED(gone, 3);
    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 3);
    RESTART();
    // Without the restart only row 1 would show; loading reads both rows from the file.
    EXPECT_EQ(RECENT_ITEMS(main_), (ITEMS{{30040, "calcite_raman"}, {30039, "gone"}}));

    fs::remove(gone);
    // Kept for comparison: a failed open must not move the entry to the newest place.
    const auto before = READ_FILE_BYTES(list_);
    // Has to come before the command, so that the message is collected in QUESTIONS for the checks
    // below.
    ANSWER_QUESTIONS();
    CHOOSE(30039);   // said once, by name; nothing else changes
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "The file gone.zirvo does not exist.");
    EXPECT_EQ(QUESTIONS[0].title, "FILE NOT FOUND");
    EXPECT_EQ(NUM_SPECTRA, 0);
    EXPECT_EQ(TITLE(main_), "Veldrimax");
    EXPECT_EQ(READ_FILE_BYTES(list_), before);
    EXPECT_EQ(RECENT_ITEMS(main_), (ITEMS{{30040, "calcite_raman"}, {30039, "gone"}}));
    // Row 3 of a list of two: RECENT_ENTRY_PATH gives an empty path beyond the count, and
    // OPEN_ENTRY returns on that before it touches WORK_FILE.
    CHOOSE(30041);   // beyond the list: nothing
    EXPECT_EQ(NUM_SPECTRA, 0);
}
