// Two copies of the real program from one folder share its Raman library: one searches or
// runs the consistency exam while the other compiles, both compile at once, and one is
// killed while it compiles. Every copy ends with the names and scores it lists when it
// works alone, or tells that the library must be compiled again: never a blank name, a
// list of no scores without a word, or a library removed for a file another copy holds.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "raman-search/CreateLibraryFile.h"
#include "raman-search/RamanSelfSearch.h"
#include "resources/SearchPage.h"
#include "resources/resource.h"
#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "tests/E2EHarnessWin.h"

namespace fs = std::filesystem;

namespace {
using namespace E2E;

const char* const LIBRARY_FILES[] = {SLOW_FILE_NAME, FAST_FILE_NAME, NAME_LIST_FILE_NAME, NAME_INFO_FILE_NAME,
                                     STAMP_FILE_NAME};
// A reference that sorts before the examples: with it every entry of the library moves a
// place, so names or details of one compile beside another's show.
const char* const EXTRA_REFERENCE = "Aaaite__X000100_532.txt";
constexpr int ROUNDS = 10;

// A copy of the program with an example spectrum and its Raman Library page.
struct COPY {
    RUNNING_PROGRAM P;
    HWND LIST = nullptr, BUTTON = nullptr;
    DWORD PID() const { return P.process.dwProcessId; }
};

class TwoCopies : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = DIST_FOLDER();
        CLEAN_PROGRAM_FOLDER(folder_);
        library_ = folder_ + "SearchRecords\\RamanLib\\";
        ASSERT_TRUE(MAKE_FOLDERS(library_));
        const std::string examples = FULL_PATH(folder_ + "..\\examples\\");
        std::vector<FOLDER_ENTRY> references;
        ASSERT_TRUE(LIST_FOLDER(examples + "RamanLib", references));
        for (const FOLDER_ENTRY& r : references)
            ASSERT_TRUE(CopyFileA((examples + "RamanLib\\" + r.name).c_str(), (library_ + r.name).c_str(), FALSE));
        // the extra reference: quartz's bands, a little shifted
        std::vector<std::string> extra{"##NAMES=Aaaite", "##ZIRVOID=X000100"};
        for (const std::string& line : FILE_LINES(library_ + "Quartz__X000101_532.txt")) {
            float x = 0.0f, y = 0.0f;
            if (std::sscanf(line.c_str(), "%f, %f", &x, &y) == 2) extra.push_back(std::to_string(x + 6.0f) + ", " + std::to_string(y));
        }
        ASSERT_TRUE(WRITE_TEXT_LINES(folder_ + EXTRA_REFERENCE, extra));
        spectra_[0] = examples + "quartz_raman.zirvo";
        spectra_[1] = examples + "calcite_raman.zirvo";
    }
    void TearDown() override {
        for (COPY* c : {&copies_[0], &copies_[1]}) {
            if (!c->P.process.hProcess) continue;
            SEND_COMMAND(c->P.main, IDM_EXIT);
            WAIT_FOR_EXIT(c->P, 10000);
        }
    }

    // Starts copy k with its spectrum and opens its Raman Library page (which compiles a
    // library that is not there, and searches).
    void START(int k) {
        COPY& c = copies_[k];
        ASSERT_TRUE(START_VELDRIMAX(c.P, "\"" + spectra_[k] + "\""));
        const std::string title = "Veldrimax: " + fs::path(spectra_[k]).stem().string();
        ASSERT_TRUE(WAIT_UNTIL([&] {
            char text[300] = "";
            GetWindowTextA(c.P.main, text, sizeof text);
            return title == text;
        }));
        EXPECT_EQ(BOXES_OF_COMMAND(c.P.main, c.PID(), IDM_MODE_RAMAN_SEARCH), "");
        c.LIST = PROCESS_CONTROL(c.PID(), IDC_SEARCH_LIST);
        c.BUTTON = PROCESS_CONTROL(c.PID(), IDC_SEARCH_BUTTON);
        ASSERT_TRUE(c.LIST && c.BUTTON);
    }
    // The reference set of a round: the examples, with the extra reference or without.
    void TAKE_SET(bool extra) {
        const std::string there = library_ + EXTRA_REFERENCE;
        if (extra) ASSERT_TRUE(CopyFileA((folder_ + EXTRA_REFERENCE).c_str(), there.c_str(), FALSE));
        else ASSERT_TRUE(DeleteFileA(there.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND);
    }
    // The user's way to a new compile: the library files deleted (another copy may be
    // reading them: it may, and reads on).
    void DELETE_LIBRARY() {
        for (const char* file : LIBRARY_FILES)
            EXPECT_TRUE(DeleteFileW(NATIVE_PATH(library_ + file).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
                << file << " could not be deleted: " << GetLastError();
    }
    // The rows of copy k's list, each "match|name|id", the first `most` of them, and then
    // how many there are.
    std::vector<std::string> ROWS(int k, int most = 100) {
        COPY& c = copies_[k];
        DWORD_PTR count = 0;
        SendMessageTimeoutA(c.LIST, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 60000, &count);
        std::vector<std::string> rows;
        if (static_cast<int>(count) > most) rows.push_back(std::to_string(count) + " rows");
        for (int r = 0; r < std::min(static_cast<int>(count), most); ++r)
            rows.push_back(LIST_CELL(c.P.process.hProcess, c.LIST, r, 0) + "|" + LIST_CELL(c.P.process.hProcess, c.LIST, r, 1) +
                           "|" + LIST_CELL(c.P.process.hProcess, c.LIST, r, 2));
        return rows;
    }
    // What copy k lists when it searches alone, for each reference set.
    void LEARN_WHAT_EACH_COPY_LISTS_ALONE() {
        for (int set = 0; set < 2; ++set) {
            TAKE_SET(set == 1);
            DELETE_LIBRARY();
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(BOXES_OF_MESSAGE(copies_[k].BUTTON, BM_CLICK, 0, 0, copies_[k].PID()), "");
                alone_[k][set] = ROWS(k);
                ASSERT_EQ(alone_[k][set].size(), 8u + static_cast<std::size_t>(set));
                for (const std::string& row : alone_[k][set]) EXPECT_EQ(row.find("|  ("), std::string::npos) << row;
            }
        }
        ASSERT_NE(alone_[0][0], alone_[1][0]);   // the two spectra rank the references differently
    }
    // Copy k's outcome of a round: what it lists alone for one of the sets it may have read,
    // and no message; or an empty list and a message that asks for a new compile (true).
    bool EXPECT_RIGHT_OR_TOLD(int k, const std::string& boxes, std::initializer_list<int> sets) {
        const std::vector<std::string> rows = ROWS(k);
        if (rows.empty()) {
            EXPECT_NE(boxes.find("press Compile"), std::string::npos) << "copy " << k << " lists nothing and said " << boxes;
            ++told_;
            return true;
        }
        bool right = false;
        for (int set : sets) right = right || rows == alone_[k][set];
        std::string listed;
        for (const std::string& row : rows) listed += "\n  " + row;
        EXPECT_TRUE(right) << "copy " << k << " lists:" << listed;
        EXPECT_EQ(boxes, "") << "copy " << k;
        return false;
    }
    // The library on the disk after a round: the whole of one compile of the set.
    void EXPECT_LIBRARY_OF(int set) {
        for (const char* file : LIBRARY_FILES) EXPECT_TRUE(IS_FILE(library_ + file)) << file;
        EXPECT_EQ(FILE_LINES(library_ + NAME_LIST_FILE_NAME).size(), 8u + static_cast<std::size_t>(set));
    }

    std::string folder_, library_, spectra_[2];
    COPY copies_[2];
    std::vector<std::string> alone_[2][2];   // [copy][set]
    int told_ = 0;
};

// Copy 0 searches, or runs the exam, while copy 1 compiles: the user deletes the library
// files just after copy 0 began (copy 0 may hold them open), and copy 1's search compiles
// the new set. Copy 0 reads the former library whole or waits for the new one.
TEST_F(TwoCopies, OneReadsWhileTheOtherCompiles) {
    START(0);
    START(1);
    LEARN_WHAT_EACH_COPY_LISTS_ALONE();
    const std::string all_files = folder_ + "SearchRecords\\" + REPORT_ALL_FILES;
    for (const bool exam : {false, true}) {
        for (int round = 0; round < ROUNDS; ++round) {
            SCOPED_TRACE((exam ? "exam, round " : "search, round ") + std::to_string(round));
            const int before = (round + 1) % 2, now = round % 2;   // the set compiled, the set to compile
            TAKE_SET(now == 1);
            DeleteFileA(all_files.c_str());
            SENT_AT_ONCE sent;
            if (exam) sent.COMMAND(copies_[0].P.main, IDM_CONSISTENCY_EXAM, copies_[0].PID());
            else sent.SEND(copies_[0].BUTTON, BM_CLICK, 0, 0, copies_[0].PID());
            DELETE_LIBRARY();
            sent.SEND(copies_[1].BUTTON, BM_CLICK, 0, 0, copies_[1].PID());
            const std::vector<std::string> boxes = sent.WAIT(IDYES);   // the exam's question answered Yes
            bool told = false;
            if (exam) {
                // the exam of one whole library: each entry's block names it and its matches
                const std::string finished = std::string("[") + TTL_CONSISTENCY_EXAM + ": " +
                                             EXAM_FINISHED_TEXT(folder_ + "SearchRecords\\") + "]";
                EXPECT_NE(boxes[0].find(finished), std::string::npos) << boxes[0];
                const std::vector<std::string> report = FILE_LINES(all_files);
                EXPECT_TRUE(report.size() == 64u || report.size() == 81u) << report.size();
                for (const std::string& line : report) EXPECT_NE(TRIM_RIGHT(line).size(), 0u);
            } else {
                told = EXPECT_RIGHT_OR_TOLD(0, boxes[0], {before, now});
            }
            told = EXPECT_RIGHT_OR_TOLD(1, boxes[1], {now}) || told;
            if (!told) EXPECT_LIBRARY_OF(now);
        }
    }
    std::printf("rounds in which a copy asked for a new compile: %d of %d\n", told_, 2 * ROUNDS);
}

// Both copies search a library that is not compiled within the same moment: both list the
// new library's names and scores.
TEST_F(TwoCopies, BothCompileAtOnce) {
    START(0);
    START(1);
    LEARN_WHAT_EACH_COPY_LISTS_ALONE();
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int now = round % 2;
        TAKE_SET(now == 1);
        DELETE_LIBRARY();
        SENT_AT_ONCE sent;
        for (int k = 0; k < 2; ++k) sent.SEND(copies_[k].BUTTON, BM_CLICK, 0, 0, copies_[k].PID());
        const std::vector<std::string> boxes = sent.WAIT();
        bool told = false;
        for (int k = 0; k < 2; ++k) told = EXPECT_RIGHT_OR_TOLD(k, boxes[k], {now}) || told;
        if (!told) EXPECT_LIBRARY_OF(now);
    }
    std::printf("rounds in which a copy asked for a new compile: %d of %d\n", told_, 2 * ROUNDS);
}

// A copy killed while it compiles leaves its lock and its half-written files: the lock
// goes with the copy, so the other copy's next search does not wait, and its compile
// sweeps the dead compile's files, however young.
TEST_F(TwoCopies, ACopyKilledWhileItCompilesLeavesNothingBehind) {
    // references enough for a compile of a second or two under Wine
    std::mt19937 draw(7);
    std::uniform_real_distribution<float> at(150.0f, 1150.0f), noise(-1.0f, 1.0f);
    for (int e = 0; e < 3000; ++e) {
        const float c1 = at(draw), c2 = at(draw);
        std::string text = "##NAMES=Bulk " + std::to_string(e) + "\r\n";
        for (int x = 100; x < 1200; x += 2) {
            const float d1 = (static_cast<float>(x) - c1) / 8.0f, d2 = (static_cast<float>(x) - c2) / 5.0f;
            text += std::to_string(x) + ", " + std::to_string(20.0f + 400.0f * std::exp(-d1 * d1) + 250.0f * std::exp(-d2 * d2) + noise(draw)) + "\r\n";
        }
        char name[64];
        std::snprintf(name, sizeof name, "Zbulk%04d__X9%05d_532.txt", e, e);
        ASSERT_TRUE(WRITE_FILE_BYTES(library_ + name, text, false));
    }
    const auto temporaries = [&] {
        std::vector<FOLDER_ENTRY> entries;
        LIST_FOLDER(library_, entries);
        std::vector<std::string> found;
        for (const FOLDER_ENTRY& e : entries)
            if (IS_WRITER_TEMPORARY(e.name)) found.push_back(e.name);
        return found;
    };
    START(0);
    START(1);
    const std::vector<std::string> alone = ROWS(0, 12);
    ASSERT_EQ(alone.front(), "3008 rows");
    DELETE_LIBRARY();
    SENT_AT_ONCE killed;
    killed.SEND(copies_[1].BUTTON, BM_CLICK, 0, 0, copies_[1].PID());
    // copy 1 compiles: it holds the library's lock alone, and its files are begun
    const std::string lock = library_ + LOCK_FILE_NAME;
    FILE_LOCK probe;
    ASSERT_TRUE(WAIT_UNTIL([&] {
        const bool alone_there = probe.TAKE(lock, false, false) == FILE_LOCK::RESULT::BUSY;
        probe.RELEASE();
        return alone_there && !temporaries().empty();
    }));
    TerminateProcess(copies_[1].P.process.hProcess, 1);
    WAIT_FOR_EXIT(copies_[1].P, 10000);
    killed.WAIT();
    ASSERT_FALSE(temporaries().empty());
    EXPECT_EQ(probe.TAKE(lock, true, false), FILE_LOCK::RESULT::TAKEN);   // the lock went with the copy
    probe.RELEASE();
    EXPECT_EQ(BOXES_OF_MESSAGE(copies_[0].BUTTON, BM_CLICK, 0, 0, copies_[0].PID()), "");
    EXPECT_EQ(ROWS(0, 12), alone);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

}  // namespace
