// The undo store's files byte for byte in a scratch folder, and the state sequences.
#include "edit/SpecUNDO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "plot/PlotTestSupport.h"
#include "shell/ProgramSetupAndCleanUp.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "spectra/SpecDataManager.h"

namespace fs = std::filesystem;

namespace {

class UndoStore : public ::testing::Test {
  protected:
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vx_undo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "UndoRecords");
        PROGRAM_FOLDER = root.string() + "/";
        RESET_PLOT_STATE();
        SET_UNDO_RUNNING_COPY_TEST(nullptr);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Bytes(const std::string& name) {
        std::ifstream in(root / "UndoRecords" / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Has(const std::string& name) { return fs::exists(root / "UndoRecords" / name); }
    void Act(int action, long long handle = 0) {
        int u = -1, r = -1;
        UNDO_STORE_ACTION(action, handle, u, r);
    }
    std::pair<int, int> Ask() {
        int u = -1, r = -1;
        UNDO_STORE_ACTION(UNDO_ASK, 0, u, r);
        return {u, r};
    }
};

}  // namespace

TEST_F(UndoStore, FilesOfLoadEditUndoRedoAndExit) {
    Act(UNDO_PREPARE, 66);
    EXPECT_EQ(Bytes("66.und"), "");
    LOAD_SPECTRUM({1.0f, 2.0f}, {10.0f, 20.0f});
    SPECDATA.PATH[0] = "C:\\data\\a.txt   ";   // trailing blanks are not part of the key
    Act(UNDO_REGISTER);
    EXPECT_EQ(Bytes("66.und"), "C:\\data\\a.txt 66.1.und\r\n");
    const std::string state1 =
        "##1##\r\n"
        "           2\r\n"
        "   1.000000       2.000000    \r\n"
        "   1.000000       10.00000    \r\n"
        "   2.000000       20.00000    \r\n"
        "####\r\n";
    EXPECT_EQ(Bytes("66.1.und"), state1);
    EXPECT_EQ(Bytes("66.1.und.num"), "           1            1\r\n");
    EXPECT_EQ(Ask(), std::make_pair(0, 0));

    SPECDATA.Y[0] = {30.0f, 0.5f};
    Act(UNDO_RECORD);
    const std::string state2 =
        "##2##\r\n"
        "           2\r\n"
        "   1.000000       2.000000    \r\n"
        "   1.000000       30.00000    \r\n"
        "   2.000000      0.5000000    \r\n"
        "####\r\n";
    EXPECT_EQ(Bytes("66.1.und"), state1 + state2);
    EXPECT_EQ(Bytes("66.1.und.num"), "           2            2\r\n");
    EXPECT_EQ(Ask(), std::make_pair(1, 0));

    int u = 0, r = 0;
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0], (std::vector<float>{10.0f, 20.0f}));
    EXPECT_EQ(Bytes("66.1.und.num"), "           1            2\r\n");
    EXPECT_EQ(Ask(), std::make_pair(0, 1));
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));   // stays at state 1
    EXPECT_EQ(Bytes("66.1.und.num"), "           1            2\r\n");

    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0], (std::vector<float>{30.0f, 0.5f}));
    EXPECT_EQ(Bytes("66.1.und.num"), "           2            2\r\n");

    // Undo, then a new edit: it replaces state 2 and redo is gone.
    UNDO_STORE_ACTION(UNDO_BACK, 0, u, r);
    SPECDATA.Y[0] = {7.0f, 8.0f};
    Act(UNDO_RECORD);
    EXPECT_EQ(Bytes("66.1.und"), state1 +
                                     "##2##\r\n           2\r\n   1.000000       2.000000    \r\n"
                                     "   1.000000       7.000000    \r\n   2.000000       8.000000    \r\n####\r\n");
    EXPECT_EQ(Ask(), std::make_pair(1, 0));

    // Exit: this run's files go; so do numbered files of ended runs, but not of running ones.
    WRITE_TEXT_LINES((root / "UndoRecords" / "12.3.und").string(), {"##1##"});
    WRITE_TEXT_LINES((root / "UndoRecords" / "77.und").string(), {});
    SET_UNDO_RUNNING_COPY_TEST([](long long h) { return h == 77; });
    Act(UNDO_DELETE_RECORDS);
    EXPECT_FALSE(Has("66.und"));
    EXPECT_FALSE(Has("66.1.und"));
    EXPECT_FALSE(Has("66.1.und.num"));
    EXPECT_FALSE(Has("12.3.und"));
    EXPECT_TRUE(Has("77.und"));
}

TEST_F(UndoStore, TrimUndoneRestoresPointCount) {
    Act(UNDO_PREPARE, -5);   // handles are written as signed 32-bit numbers
    EXPECT_TRUE(Has("-5.und"));
    LOAD_SPECTRUM({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f});
    Act(UNDO_REGISTER);
    SPECDATA.NUMDATA[0] = 1;
    Act(UNDO_RECORD);
    EXPECT_EQ(Bytes("-5.1.und").substr(Bytes("-5.1.und").find("##2##")),
              "##2##\r\n           1\r\n   1.000000       1.000000    \r\n   1.000000       4.000000    \r\n####\r\n");
    int u = 0, r = 0;
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(SPECDATA.NUMDATA[0], 3);
    EXPECT_EQ(SPECDATA.Y[0], (std::vector<float>{4.0f, 5.0f, 6.0f}));
}

// One file loaded twice: each copy keeps its own history, so no Undo or Redo ever puts
// one copy's points into the other, and an edit of one never cuts the other's redo.
TEST_F(UndoStore, SameFileTwiceKeepsTwoHistories) {
    Act(UNDO_PREPARE, 66);
    const std::vector<float> x = RAMP(10, 1.0f, 1.0f), y = RAMP(10, 100.0f, 10.0f);
    LOAD_SPECTRUM(x, y);
    LOAD_SPECTRUM(x, y);
    SPECDATA.PATH[1] = SPECDATA.PATH[0];
    const auto points = [](int s) {
        const auto k = SLOT(s);
        const auto n = static_cast<std::size_t>(SPECDATA.NUMDATA[k]);
        return std::vector<float>(SPECDATA.Y[k].begin(), SPECDATA.Y[k].begin() + static_cast<std::ptrdiff_t>(n));
    };
    const auto on = [](int s) { PRIMARY_SPEC = s; };
    on(1);
    Act(UNDO_REGISTER);
    on(2);
    Act(UNDO_REGISTER);
    Act(UNDO_REGISTER);   // the same spectrum again: nothing new
    EXPECT_EQ(Bytes("66.und"), SPECDATA.PATH[0] + " 66.1.und\r\n" + SPECDATA.PATH[0] + " 66.2.und\r\n");

    // Copy 1 keeps its last 7 points, copy 2 its first 5.
    on(1);
    std::copy(y.begin() + 3, y.end(), SPECDATA.Y[0].begin());
    std::copy(x.begin() + 3, x.end(), SPECDATA.X[0].begin());
    SPECDATA.NUMDATA[0] = 7;
    Act(UNDO_RECORD);
    const std::vector<float> one_cut = points(1), two_cut(y.begin(), y.begin() + 5);
    on(2);
    SPECDATA.NUMDATA[1] = 5;
    Act(UNDO_RECORD);
    EXPECT_EQ(points(2), two_cut);
    EXPECT_EQ(Bytes("66.1.und.num"), "           2            2\r\n");
    EXPECT_EQ(Bytes("66.2.und.num"), "           2            2\r\n");

    int u = 0, r = 0;
    struct Step { int slot, action; std::vector<float> want1, want2; std::pair<int, int> ask; };
    const Step steps[] = {
        {1, UNDO_BACK, y, two_cut, {0, 1}},
        {1, UNDO_FORWARD, one_cut, two_cut, {1, 0}},
        {2, UNDO_BACK, one_cut, y, {0, 1}},
        {1, UNDO_BACK, y, y, {0, 1}},
        {2, UNDO_FORWARD, y, two_cut, {1, 0}},
        {1, UNDO_FORWARD, one_cut, two_cut, {1, 0}},
    };
    for (const Step& st : steps) {
        on(st.slot);
        EXPECT_TRUE(UNDO_STORE_ACTION(st.action, 0, u, r));
        EXPECT_EQ(points(1), st.want1) << st.slot << " " << st.action;
        EXPECT_EQ(points(2), st.want2) << st.slot << " " << st.action;
        EXPECT_EQ(Ask(), st.ask) << st.slot << " " << st.action;
    }
    // Copy 2 goes back and copy 1 is edited: copy 2's redo state stays.
    on(2);
    UNDO_STORE_ACTION(UNDO_BACK, 0, u, r);
    on(1);
    SPECDATA.Y[0][0] = -1.0f;
    Act(UNDO_RECORD);
    on(2);
    EXPECT_EQ(Ask(), std::make_pair(0, 1));
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r));
    EXPECT_EQ(points(2), two_cut);

    // Opening the file anew replaces the collection with a new spectrum: a history of its own.
    const std::string path = SPECDATA.PATH[0];
    RESET_PLOT_STATE();
    LOAD_SPECTRUM(x, y);
    SPECDATA.PATH[0] = path;
    Act(UNDO_REGISTER);
    EXPECT_TRUE(Has("66.3.und"));
    EXPECT_EQ(Ask(), std::make_pair(0, 0));
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(points(1), y);
    Act(UNDO_DELETE_RECORDS);
    for (const char* f : {"66.und", "66.1.und", "66.2.und", "66.3.und", "66.2.und.num"}) EXPECT_FALSE(Has(f)) << f;
}

TEST_F(UndoStore, UnregisteredAndBrokenRecordsChangeNothing) {
    Act(UNDO_PREPARE, 66);
    LOAD_SPECTRUM({1.0f, 2.0f}, {10.0f, 20.0f});
    int u = 0, r = 0;
    Act(UNDO_RECORD);   // not registered: its data as they are now begin its record
    EXPECT_EQ(Ask(), std::make_pair(0, 0));
    UNDO_STORE_ACTION(UNDO_BACK, 0, u, r);
    EXPECT_EQ(SPECDATA.Y[0], (std::vector<float>{10.0f, 20.0f}));
    Act(UNDO_REGISTER);
    // A counter deleted while running: the next edit becomes state 1 again.
    SPECDATA.Y[0] = {1.0f, 1.0f};
    Act(UNDO_RECORD);
    fs::remove(root / "UndoRecords" / "66.1.und.num");
    EXPECT_EQ(Ask(), std::make_pair(0, 0));
    SPECDATA.Y[0] = {2.0f, 2.0f};
    Act(UNDO_RECORD);
    EXPECT_EQ(Bytes("66.1.und"), "##1##\r\n           2\r\n   1.000000       2.000000    \r\n"
                                 "   1.000000       2.000000    \r\n   2.000000       2.000000    \r\n####\r\n");
    EXPECT_EQ(Bytes("66.1.und.num"), "           1            1\r\n");
    // A state whose point lines end early loads nothing and keeps the counter.
    WRITE_TEXT_LINES((root / "UndoRecords" / "66.1.und").string(),
                     {"##1##", "2", "1 2", "1 5", "####", "##2##", "5", "1 5", "1 1"});
    WRITE_TEXT_LINES((root / "UndoRecords" / "66.1.und.num").string(), {"1 2"});
    EXPECT_FALSE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0], (std::vector<float>{2.0f, 2.0f}));
    EXPECT_EQ(Bytes("66.1.und.num"), "1 2\r\n");
}

// A spectrum loaded while its record cannot be made (the undo folder is a file, the disk is
// full): its first edit is made and told once as one that cannot be undone, with Undo and
// Redo not offered; once the store can be written, the next edit registers it and can be
// undone, back to the edit before it. A record whose own file could not be made is not
// kept in use: the next edit registers the spectrum under another name.
TEST_F(UndoStore, ASpectrumWithoutARecordIsToldAndRegisteredOnceItCanBe) {
    const fs::path folder = root / "UndoRecords";
    const struct {
        const char* what;
        std::function<void()> block, free;
    } cases[] = {
        {"the folder is a file",
         [&] {
             fs::remove_all(folder);
             std::ofstream(folder) << "x";
         },
         [&] { fs::remove(folder); }},
        {"the disk is full", [] { FAIL_TEXT_WRITES_HOOK = 1000; }, [] { FAIL_TEXT_WRITES_HOOK = 0; }},
    };
    std::vector<std::string> told;
    static std::vector<std::string>* TOLD = nullptr;
    TOLD = &told;
    ON_UNDO_NOT_RECORDED = [](const std::string& text) { TOLD->push_back(text); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.block();
        Act(UNDO_PREPARE, 66);
        RESET_PLOT_STATE();
        LOAD_SPECTRUM({1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, 30.0f});
        Act(UNDO_REGISTER);
        auto edit = [&](float y1) {   // as every edit goes: register if need be, edit, record
            Act(UNDO_REGISTER);
            SPECDATA.Y[0][1] = y1;
            Act(UNDO_RECORD);
        };
        edit(21.0f);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], UNDO_NOT_RECORDED_TEXT(PROGRAM_PATH("UndoRecords\\")));
        EXPECT_EQ(Ask(), std::make_pair(0, 0));
        int u = 0, r = 0;
        EXPECT_FALSE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
        EXPECT_EQ(SPECDATA.Y[0][1], 21.0f);

        c.free();
        edit(22.0f);
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(Ask(), std::make_pair(1, 0));
        EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
        EXPECT_EQ(SPECDATA.Y[0], (std::vector<float>{10.0f, 21.0f, 30.0f}));
        EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r));
        EXPECT_EQ(SPECDATA.Y[0][1], 22.0f);
        Act(UNDO_DELETE_RECORDS);
    }

    told.clear();
    fs::create_directories(folder / "66.1.und");
    Act(UNDO_PREPARE, 66);
    RESET_PLOT_STATE();
    LOAD_SPECTRUM({1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, 30.0f});
    Act(UNDO_REGISTER);   // its file cannot be made
    Act(UNDO_REGISTER);   // as the edit begins
    SPECDATA.Y[0][1] = 21.0f;
    Act(UNDO_RECORD);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Ask(), std::make_pair(1, 0));
    int u = 0, r = 0;
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0][1], 20.0f);
    ON_UNDO_NOT_RECORDED = nullptr;
}

TEST_F(UndoStore, StartDropsFilesLeftUnderTheSameHandle) {
    WRITE_TEXT_LINES((root / "UndoRecords" / "66.und").string(), {"C:\\data\\spec1.txt 66.1.und"});
    WRITE_TEXT_LINES((root / "UndoRecords" / "66.1.und").string(), {"##1##", "1", "5 5", "5 99", "####"});
    WRITE_TEXT_LINES((root / "UndoRecords" / "66.1.und.num").string(), {"1 1"});
    WRITE_TEXT_LINES((root / "UndoRecords" / "660.und").string(), {});
    SET_UNDO_RUNNING_COPY_TEST([](long long h) { return h == 66 || h == 660; });   // 66 is this run's own window
    Act(UNDO_PREPARE, 66);
    EXPECT_EQ(Bytes("66.und"), "");
    EXPECT_FALSE(Has("66.1.und"));
    EXPECT_FALSE(Has("66.1.und.num"));
    EXPECT_TRUE(Has("660.und"));   // a running copy's files are not this one's
    LOAD_SPECTRUM({1.0f, 2.0f}, {10.0f, 20.0f});
    Act(UNDO_REGISTER);
    int u = 0, r = 0;
    UNDO_STORE_ACTION(UNDO_BACK, 0, u, r);
    EXPECT_EQ(SPECDATA.Y[0], (std::vector<float>{10.0f, 20.0f}));
}

TEST_F(UndoStore, ExitSweepStopsAtAnUnnumberedNameAndListingSkipsNothing) {
    Act(UNDO_PREPARE, 66);
    WRITE_TEXT_LINES((root / "UndoRecords" / "10.1.und").string(), {});
    WRITE_TEXT_LINES((root / "UndoRecords" / "notes.txt").string(), {});
    WRITE_TEXT_LINES((root / "UndoRecords" / "zz9.und").string(), {});
    Act(UNDO_DELETE_RECORDS);
    EXPECT_FALSE(Has("10.1.und"));
    EXPECT_TRUE(Has("notes.txt"));
    EXPECT_TRUE(Has("zz9.und"));
    std::string name;
    int ok = -1;
    fs::create_directories(root / "empty");
    GET_FILE_NAMES(1, (root / "empty").string(), name, ok);
    EXPECT_EQ(ok, 0);
    GET_FILE_NAMES(1, (root / "UndoRecords").string(), name, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(TRIM_RIGHT(name), "notes.txt");
    EXPECT_EQ(name.size(), 256u);
}

// A run that was killed left its records: the next start removes them, and only them.
// Names of this program's records of copies that still run, and every other file, stay.
TEST_F(UndoStore, StartRemovesRecordsOfKilledRunsAndNothingElse) {
    const char* killed[] = {"12.und", "12.1.und", "12.1.und.num", "12.2.und.~0badf00d", "-7.und", "-7.3.und"};
    const char* kept[] = {"77.und", "77.1.und", "77.1.und.num",                     // a copy that runs
                          "12.txt", "12.und.bak", "12.1.und.old", "12.x.und", "notes.und", "12.num",
                          "1x.und", "12.1.und.~xyz", "12..und", "readme"};
    for (const char* f : killed) WRITE_TEXT_LINES((root / "UndoRecords" / f).string(), {"##1##"});
    for (const char* f : kept) WRITE_TEXT_LINES((root / "UndoRecords" / f).string(), {"mine"});
    fs::create_directories(root / "UndoRecords" / "13.und");   // a folder is never removed
    SET_UNDO_RUNNING_COPY_TEST([](long long h) { return h == 77 || h == 66; });
    Act(UNDO_PREPARE, 66);
    for (const char* f : killed) EXPECT_FALSE(Has(f)) << f;
    for (const char* f : kept) EXPECT_EQ(Bytes(f), "mine\r\n") << f;
    EXPECT_TRUE(fs::is_directory(root / "UndoRecords" / "13.und"));
    EXPECT_EQ(Bytes("66.und"), "");
}

// A command that edits the spectrum and then fails (its refresh runs out of memory) puts
// back the spectrum and its record together: the states, the counter and the Undo and
// Redo offered are as before, whether the edit appended a state, rewrote the record after
// an undo step, or was itself an undo step.
TEST_F(UndoStore, AFailedEditPutsTheRecordBackWithTheSpectrum) {
    Act(UNDO_PREPARE, 66);
    LOAD_SPECTRUM({1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, 30.0f});
    Act(UNDO_REGISTER);
    SPECDATA.Y[0][0] = 11.0f;
    Act(UNDO_RECORD);
    SPECDATA.Y[0][0] = 12.0f;
    Act(UNDO_RECORD);
    struct ROAD {
        const char* name;
        bool after_undo;              // an undo step first: the edit rewrites the record
        std::function<void()> edit;   // inside the command, before it fails
    };
    const ROAD roads[] = {
        {"an edit appends its state", false, [] { SPECDATA.Y[0][1] = 5.0f; int u = 0, r = 0; UNDO_STORE_ACTION(UNDO_RECORD, 0, u, r); }},
        {"an edit after an undo step", true, [] { SPECDATA.Y[0][1] = 5.0f; int u = 0, r = 0; UNDO_STORE_ACTION(UNDO_RECORD, 0, u, r); }},
        {"an undo step", false, [] { int u = 0, r = 0; UNDO_STORE_ACTION(UNDO_BACK, 0, u, r); }},
        {"a redo step", true, [] { int u = 0, r = 0; UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r); }},
    };
    for (const ROAD& road : roads) {
        if (road.after_undo) {
            int u = 0, r = 0;
            ASSERT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r)) << road.name;
        }
        const std::string record = Bytes("66.1.und"), counter = Bytes("66.1.und.num");
        const std::vector<float> y = SPECDATA.Y[0];
        const auto offered = Ask();
        try {
            const EditRollback keep(PRIMARY_SPEC);
            road.edit();
            ASSERT_NE(Bytes("66.1.und.num"), counter) << road.name << ": the edit moves the counter";
            throw std::bad_alloc();   // the refresh after it
        } catch (const std::bad_alloc&) {
        }
        EXPECT_EQ(SPECDATA.Y[0], y) << road.name;
        EXPECT_EQ(Bytes("66.1.und"), record) << road.name;
        EXPECT_EQ(Bytes("66.1.und.num"), counter) << road.name;
        EXPECT_EQ(Ask(), offered) << road.name;
        if (road.after_undo) {   // back at the last state for the next road
            int u = 0, r = 0;
            ASSERT_TRUE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r)) << road.name;
        }
    }
    // Undo still brings back the state before the last recorded edit.
    int u = 0, r = 0;
    ASSERT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0][0], 11.0f);
    EXPECT_EQ(SPECDATA.Y[0][1], 20.0f);
}

// A spectrum's records go as soon as it is deleted or replaced by an Open; the records
// of the spectra still loaded, and their undo, stay.
TEST_F(UndoStore, DeletedAndReplacedSpectraLoseTheirRecords) {
    Act(UNDO_PREPARE, 66);
    LOAD_SPECTRUM({1.0f, 2.0f}, {10.0f, 20.0f});
    LOAD_SPECTRUM({1.0f, 2.0f}, {30.0f, 40.0f});
    LOAD_SPECTRUM({1.0f, 2.0f}, {50.0f, 60.0f});
    for (int s : {1, 2, 3}) {
        PRIMARY_SPEC = s;
        Act(UNDO_REGISTER);
        SPECDATA.Y[SLOT(s)][0] = -1.0f;
        Act(UNDO_RECORD);
    }
    for (const char* f : {"66.1.und", "66.2.und", "66.3.und.num"}) ASSERT_TRUE(Has(f)) << f;
    DELETE_SPECDATA_FILE(2);
    EXPECT_FALSE(Has("66.2.und"));
    EXPECT_FALSE(Has("66.2.und.num"));
    for (const char* f : {"66.1.und", "66.1.und.num", "66.3.und", "66.3.und.num"}) EXPECT_TRUE(Has(f)) << f;
    PRIMARY_SPEC = 2;   // the former third spectrum: its history is whole
    EXPECT_EQ(Ask(), std::make_pair(1, 0));
    int u = 0, r = 0;
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[1], (std::vector<float>{50.0f, 60.0f}));

    // an Open replaces the collection: the new spectrum's record is the only one left
    RESET_PLOT_STATE();
    LOAD_SPECTRUM({1.0f, 2.0f}, {7.0f, 8.0f});
    Act(UNDO_REGISTER);
    for (const char* f : {"66.1.und", "66.1.und.num", "66.3.und", "66.3.und.num"}) EXPECT_FALSE(Has(f)) << f;
    EXPECT_TRUE(Has("66.4.und"));
    EXPECT_EQ(Ask(), std::make_pair(0, 0));
    DELETE_SPECDATA_FILE(1);   // the last one
    EXPECT_FALSE(Has("66.4.und"));
    EXPECT_FALSE(Has("66.4.und.num"));
    EXPECT_TRUE(Has("66.und"));
}

// An edit adds its state to the end of the record without writing the states before it
// again; an edit that cannot be written leaves record and counter byte for byte.
TEST_F(UndoStore, AnEditAppendsItsStateAndAFailedOneLeavesTheRecord) {
    Act(UNDO_PREPARE, 66);
    LOAD_SPECTRUM(RAMP(1000, 100.0f, 0.5f), RAMP(1000, 10.0f, 1.0f));
    Act(UNDO_REGISTER);
    const fs::path record = root / "UndoRecords" / "66.1.und";
#ifndef _WIN32
    struct stat before {};
    ASSERT_EQ(stat(record.c_str(), &before), 0);
#endif
    const std::string one = Bytes("66.1.und");
    SPECDATA.Y[0][5] = 99.0f;
    Act(UNDO_RECORD);
    const std::string two = Bytes("66.1.und");
    ASSERT_EQ(two.substr(0, one.size()), one);
    EXPECT_EQ(two.substr(one.size(), 7), "##2##\r\n");
#ifndef _WIN32
    struct stat after {};
    ASSERT_EQ(stat(record.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);   // the same file, grown: not a new one put in its place
#endif
    SPECDATA.Y[0][6] = 98.0f;
    std::vector<std::string> told;
    static std::vector<std::string>* TOLD = nullptr;
    TOLD = &told;
    ON_UNDO_NOT_RECORDED = [](const std::string& text) { TOLD->push_back(text); };
    FAIL_TEXT_WRITES_HOOK = 1;   // the disk fills up halfway through the state
    Act(UNDO_RECORD);
    EXPECT_EQ(FAIL_TEXT_WRITES_HOOK, 0);
    EXPECT_EQ(Bytes("66.1.und"), two);
    EXPECT_EQ(Bytes("66.1.und.num"), "           2            2\r\n");
    // the edit stands and is told once; going back would skip it for good, so undo and
    // redo wait for the next edit that is recorded
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], UNDO_NOT_RECORDED_TEXT(UNDO_FOLDER()));
    EXPECT_EQ(Ask(), std::make_pair(0, 0));
    int u = 0, r = 0;
    EXPECT_FALSE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_FALSE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0][5], 99.0f);
    EXPECT_EQ(SPECDATA.Y[0][6], 98.0f);
    SPECDATA.Y[0][7] = 97.0f;   // room again: this edit's state holds the one before too
    Act(UNDO_RECORD);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(Bytes("66.1.und.num"), "           3            3\r\n");
    EXPECT_EQ(Ask(), std::make_pair(1, 0));
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0][5], 99.0f);
    EXPECT_EQ(SPECDATA.Y[0][6], 16.0f);
    EXPECT_EQ(SPECDATA.Y[0][7], 17.0f);
    EXPECT_TRUE(UNDO_STORE_ACTION(UNDO_FORWARD, 0, u, r));
    EXPECT_EQ(SPECDATA.Y[0][6], 98.0f);
    EXPECT_EQ(SPECDATA.Y[0][7], 97.0f);
    ON_UNDO_NOT_RECORDED = nullptr;
}

// A failed append whose cut back fails too leaves part of a state in the record: the
// record goes out of use (no undo offered, nothing half read later); the spectrum stays.
TEST_F(UndoStore, ARecordThatCannotBeCutBackAfterAFailedAppendGoesOutOfUse) {
    for (int failed_cuts : {1, 2}) {   // the append's own cut, then also the second try
        SCOPED_TRACE(failed_cuts);
        Act(UNDO_PREPARE, 66);
        LOAD_SPECTRUM(RAMP(1000, 100.0f, 0.5f), RAMP(1000, 10.0f, 1.0f));
        Act(UNDO_REGISTER);
        SPECDATA.Y[0][5] = 99.0f;
        Act(UNDO_RECORD);
        const std::string two = Bytes("66.1.und");
        SPECDATA.Y[0][6] = 98.0f;
        FAIL_TEXT_WRITES_HOOK = 1;
        FAIL_FILE_CUTS_HOOK = failed_cuts;
        Act(UNDO_RECORD);
        EXPECT_EQ(FAIL_FILE_CUTS_HOOK, 0);
        if (failed_cuts == 1) {   // the second try cut it back: all as before, the edit not recorded
            EXPECT_TRUE(Bytes("66.1.und") == two) << "the record was not cut back";
            EXPECT_EQ(Ask(), std::make_pair(0, 0));
        } else {
            EXPECT_FALSE(Has("66.1.und"));
            EXPECT_FALSE(Has("66.1.und.num"));
            EXPECT_EQ(Ask(), std::make_pair(0, 0));
            int u = 0, r = 0;
            EXPECT_FALSE(UNDO_STORE_ACTION(UNDO_BACK, 0, u, r));
        }
        EXPECT_EQ(SPECDATA.Y[0][6], 98.0f);
        Act(UNDO_DELETE_RECORDS);   // the next round starts on an empty folder
    }
}
