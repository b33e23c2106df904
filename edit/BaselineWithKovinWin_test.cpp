// Background removal in the real main window under Wine, with a stand-in driver
// (TestFakeKvShellWin.cpp) for every way the driver can fail: each failure is told once in
// its own words, the spectrum and the undo store stay as they were, and no driver or
// command interpreter is left running.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "edit/BaselineWithKovinWin.h"
#include "edit/SpecUNDOWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SecRgnViewer.h"
#include "plot/SpecRgnArrays.h"
#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string LOWER(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Processes of this Wine session, from the toolhelp snapshot: those named `exe` whose
// program file lies in `folder`, and the command interpreters this test program started.
struct PROCESS_COUNT {
    int drivers = 0, interpreters = 0;
};
PROCESS_COUNT RUNNING(const std::string& exe, const std::string& folder) {
    PROCESS_COUNT n;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return n;
    PROCESSENTRY32 e{};
    e.dwSize = sizeof e;
    for (BOOL more = Process32First(snap, &e); more; more = Process32Next(snap, &e)) {
        const std::string name = LOWER(e.szExeFile);
        if (name == "cmd.exe" && e.th32ParentProcessID == GetCurrentProcessId()) ++n.interpreters;
        if (name != LOWER(exe)) continue;
        HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID);
        if (!p) continue;
        char path[MAX_PATH] = "";
        DWORD len = MAX_PATH;
        if (QueryFullProcessImageNameA(p, 0, path, &len) && LOWER(path).rfind(LOWER(folder), 0) == 0) ++n.drivers;
        CloseHandle(p);
    }
    CloseHandle(snap);
    return n;
}

std::string BYTES(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cursor at the moment the driver has started; the sleeping driver's case waits for
// it to run, so that the program must end a driver that is really running.
HCURSOR CURSOR_WHILE_RUNNING = nullptr;
std::string WAIT_FOR_FILE;
void ON_DRIVER_STARTED() {
    CURSOR_WHILE_RUNNING = GetCursor();
    if (!WAIT_FOR_FILE.empty()) {
        const auto end = GetTickCount64() + 120000;
        while (!fs::exists(WAIT_FOR_FILE) && GetTickCount64() < end) Sleep(10);
    }
}

class Kovin : public AppTest {
  protected:
    Kovin() : AppTest("vx kovin ") {}
    void SetUp() override {
        RESET_COLLECTION_AND_VIEW();
        PREFERENCES.X_DIRECTION = 1;
        KOVIN_GLOBALS = KOVIN_GLOBALS_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        kovin_ = folder_ + "KovinSoft\\";
        KOVIN_STARTED_HOOK = ON_DRIVER_STARTED;
    }
    void TearDown() override {
        KOVIN_STARTED_HOOK = nullptr;
        WAIT_FOR_FILE.clear();
        AppTest::TearDown();
        SPECDATA = SPECDATA_RECORD{};
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
    }
    void BEFORE_START() override { fs::create_directories(folder_ + "KovinSoft"); }
    // A sloping spectrum of n points with one band, loaded as the primary spectrum with
    // its first undo record.
    void LOAD(int n) {
        std::vector<float> y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            y[static_cast<std::size_t>(i)] = 200.0f + 0.5f * static_cast<float>(i) + (std::abs(i - n / 2) < 5 ? 300.0f : 0.0f);
        LOAD(y);
    }
    // These intensities at x = 100, 101, ...
    void LOAD(const std::vector<float>& y) {
        std::string text;
        for (std::size_t i = 0; i < y.size(); ++i) text += std::to_string(100 + i) + " " + std::to_string(y[i]) + "\r\n";
        ASSERT_TRUE(WRITE_FILE_BYTES(folder_ + "sample.txt", text));
        WORK_FILE = folder_ + "sample.txt";
        READ_SPECDATA_FILE(3);
        PUMP();
        ASSERT_EQ(NUM_SPECTRA, 1);
    }
    void FAKE_DRIVER(const char* mode) {
        fs::copy_file(EXE_FOLDER() + "test_fake_kvshell.exe", kovin_ + "kvshell.exe", fs::copy_options::overwrite_existing);
        for (const char* f : {"KVNDLL32.dll", "PeakProfile.txt"})   // the driver's company, looked for first
            fs::copy_file(EXE_FOLDER() + f, kovin_ + f, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(WRITE_TEXT_LINES(kovin_ + "fake.mode", {mode}));
    }
    std::pair<bool, bool> ASK() {
        bool u = false, r = false;
        CREATE_APPEND_UNDO_FILE(UNDO_ASK, 0, u, r);
        return {u, r};
    }
    std::string UNDO_STORE() {
        std::string all;
        for (const auto& e : fs::directory_iterator(folder_ + "UndoRecords"))
            all += e.path().filename().string() + ":" + BYTES(e.path()) + "|";
        return all;
    }
    // The exchange files in the driver's folder: none stays after a run.
    std::vector<std::string> EXCHANGE_FILES() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(kovin_)) {
            unsigned long id = 0;
            if (EXCHANGE_FILE_COPY(e.path().filename().string(), id)) names.push_back(e.path().filename().string());
        }
        return names;
    }
    // The driver itself, its library and a peak-shape file of these bytes.
    void REAL_DRIVER(const std::string& peak_shape) {
        for (const char* f : {"kvshell.exe", "KVNDLL32.dll"})
            fs::copy_file(EXE_FOLDER() + f, kovin_ + f, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(WRITE_FILE_BYTES(kovin_ + "PeakProfile.txt", peak_shape));
    }
    std::string CURRENT_FOLDER() {
        char cwd[MAX_PATH] = "";
        GetCurrentDirectoryA(MAX_PATH, cwd);
        return cwd;
    }
    std::string kovin_;
};

}  // namespace

TEST_F(Kovin, EveryFailureIsToldOnceAndLeavesSpectrumUndoAndNoProcess) {
    LOAD(300);
    const struct {
        const char* what;
        const char* mode;   // null: no driver installed
        const char* text;
        bool started;
    } cases[] = {
        {"driver missing", nullptr, "Background removal needs kvshell.exe in the KovinSoft folder beside the program.",
         false},
        {"exit code 1", "exit1", "The background removal driver failed (exit code 1).", true},
        {"no result file", "none", "The background removal driver wrote no result file (@).", true},
        {"short result", "short", "The result file of the background removal (@) is short or unreadable.", true},
        {"garbage result", "garbage", "The result file of the background removal (@) is short or unreadable.", true},
        {"all zeros", "zeros", "The background removal driver gave all zeros (@); the spectrum is kept.", true},
        {"wait runs out", "sleep", "The background removal driver did not finish within 3 seconds and was stopped.",
         true},
    };
    const std::vector<float> y = SPECDATA.Y[0];
    const auto extremes = SPECDATA.Y_EXTREMES[0];
    const std::string undo = UNDO_STORE(), cwd = CURRENT_FOLDER();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mode) FAKE_DRIVER(c.mode);
        else fs::remove(kovin_ + "kvshell.exe");
        const bool sleeps = c.mode && std::string(c.mode) == "sleep";
        KOVIN_GLOBALS.DRIVER_SECONDS = sleeps ? 3.0f : 120.0f;   // the test's own limit
        WAIT_FOR_FILE = sleeps ? kovin_ + "fake.started" : "";
        CURSOR_WHILE_RUNNING = nullptr;
        ANSWER_QUESTIONS();
        COMMAND(IDM_AUTO_BACKGROUND);
        PUMP();
        ASSERT_EQ(QUESTIONS.size(), 1u);
        std::string text = c.text;
        if (const std::size_t at = text.find('@'); at != std::string::npos)
            text.replace(at, 1, "kvIn." + std::to_string(GetCurrentProcessId()) + ".kov");
        EXPECT_EQ(QUESTIONS[0].text, text);
        EXPECT_EQ(QUESTIONS[0].title, "BACKGROUND REMOVAL");
        EXPECT_EQ(SPECDATA.Y[0], y);
        EXPECT_EQ(SPECDATA.Y_EXTREMES[0], extremes);
        EXPECT_EQ(ASK(), std::make_pair(false, false));
        EXPECT_EQ(UNDO_STORE(), undo);
        EXPECT_EQ(CURRENT_FOLDER(), cwd);
        const PROCESS_COUNT left = RUNNING("kvshell.exe", kovin_);
        EXPECT_EQ(left.drivers, 0);
        EXPECT_EQ(left.interpreters, 0);
        EXPECT_EQ(EXCHANGE_FILES(), std::vector<std::string>{});
        if (c.started) EXPECT_EQ(CURSOR_WHILE_RUNNING, WINDOW_HANDLES.HCURSOR_WAIT);
        if (sleeps) EXPECT_TRUE(fs::exists(kovin_ + "fake.started"));
    }
}

// The driver writes its menu and prompts to no console and no window (writing through
// one costs seconds on a loaded machine): its standard output and error go to NUL.
TEST_F(Kovin, TheDriverWritesToNoConsole) {
    LOAD(300);
    FAKE_DRIVER("handles");
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    PUMP();
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "The background removal driver wrote no result file (" + KOVIN_GLOBALS.IN_NAME + ").");
    EXPECT_EQ(BYTES(kovin_ + "fake.handles"), "nul nul no-window");
}

// A driver without its library or its peak-shape file is not started: each is told by
// name (not by the exit code the driver would give), and the spectrum stays.
TEST_F(Kovin, AMissingLibraryOrPeakShapeIsToldByNameBeforeTheDriverStarts) {
    LOAD(300);
    const std::vector<float> y = SPECDATA.Y[0];
    for (const char* missing : {"KVNDLL32.dll", "PeakProfile.txt"}) {
        SCOPED_TRACE(missing);
        FAKE_DRIVER("exit1");
        fs::remove(kovin_ + missing);
        CURSOR_WHILE_RUNNING = nullptr;
        ANSWER_QUESTIONS();
        COMMAND(IDM_AUTO_BACKGROUND);
        PUMP();
        ASSERT_EQ(QUESTIONS.size(), 1u);
        EXPECT_EQ(QUESTIONS[0].text,
                  "Background removal needs " + std::string(missing) + " in the KovinSoft folder beside the program.");
        EXPECT_EQ(QUESTIONS[0].title, "BACKGROUND REMOVAL");
        EXPECT_EQ(CURSOR_WHILE_RUNNING, nullptr);   // never started
        EXPECT_EQ(SPECDATA.Y[0], y);
        EXPECT_EQ(EXCHANGE_FILES(), std::vector<std::string>{});
    }
}

// More points than the driver holds (it fails with a bare exit code then): named before
// it starts.
TEST_F(Kovin, MorePointsThanTheDriverHoldsAreToldBeforeItStarts) {
    LOAD(KOVIN_MAX_POINTS + 1);
    FAKE_DRIVER("exit1");
    const std::vector<float> y = SPECDATA.Y[0];
    CURSOR_WHILE_RUNNING = nullptr;
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "Background removal takes at most 32768 points; the primary spectrum has 32769.");
    EXPECT_EQ(CURSOR_WHILE_RUNNING, nullptr);   // never started
    EXPECT_EQ(SPECDATA.Y[0], y);
    EXPECT_EQ(EXCHANGE_FILES(), std::vector<std::string>{});
}

// An empty peak-shape file, or one of a single value, throws the real driver's answers out
// of step and makes it save a zero baseline with exit code 0: it is told before the
// driver starts, and the spectrum and its undo store stay as they were.
TEST_F(Kovin, ADamagedPeakShapeIsToldAndTheSpectrumStays) {
    LOAD(300);
    const std::vector<float> y = SPECDATA.Y[0];
    const std::string undo = UNDO_STORE();
    const struct {
        const char* bytes;
        const char* fault;
    } cases[] = {
        {"", "it is empty"},
        {"100 1\r\n5\r\n", "it holds fewer than 3 values"},
        {"100\r\n", "it holds no x step"},
        {"100 1\r\n0 1 x 1 0\r\n", "it holds a value that is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        REAL_DRIVER(c.bytes);
        CURSOR_WHILE_RUNNING = nullptr;
        ANSWER_QUESTIONS();
        COMMAND(IDM_AUTO_BACKGROUND);
        PUMP();
        ASSERT_EQ(QUESTIONS.size(), 1u);
        EXPECT_EQ(QUESTIONS[0].text, "PeakProfile.txt in the KovinSoft folder is damaged: " + std::string(c.fault) + ".");
        EXPECT_EQ(CURSOR_WHILE_RUNNING, nullptr);   // never started
        EXPECT_EQ(SPECDATA.Y[0], y);
        EXPECT_EQ(UNDO_STORE(), undo);
        EXPECT_EQ(ASK(), std::make_pair(false, false));
        EXPECT_EQ(EXCHANGE_FILES(), std::vector<std::string>{});
    }
    // the shape installed with the program: the real driver's result replaces the spectrum
    fs::copy_file(EXE_FOLDER() + "PeakProfile.txt", kovin_ + "PeakProfile.txt", fs::copy_options::overwrite_existing);
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    PUMP();
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS[0].text;
    EXPECT_NE(SPECDATA.Y[0], y);
    EXPECT_EQ(ASK(), std::make_pair(true, false));
    EXPECT_EQ(EXCHANGE_FILES(), std::vector<std::string>{});
}

// Exchange files of a copy that was killed are removed by the next run; those of a copy
// that still runs (this test program stands for one) stay.
TEST_F(Kovin, ExchangeFilesOfEndedCopiesAreSwept) {
    LOAD(300);
    FAKE_DRIVER("none");
    // a process id that no process has: ids are multiples of 4, and this one is not
    const std::string dead = kovin_ + "kvOut.4294967294.kov", dead_answers = kovin_ + "kvAuto.4294967294.fill";
    ASSERT_TRUE(WRITE_TEXT_LINES(dead, {"1 1"}));
    ASSERT_TRUE(WRITE_TEXT_LINES(dead_answers, {"edg"}));
    PROCESS_INFORMATION pi{};
    STARTUPINFOA si{};
    si.cb = sizeof si;
    char line[] = "cmd.exe";   // held suspended: a copy that runs
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                               nullptr, &si, &pi));
    const std::string alive = kovin_ + "kvIn." + std::to_string(pi.dwProcessId) + ".kov";
    ASSERT_TRUE(WRITE_TEXT_LINES(alive, {"1 1"}));
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    PUMP();
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(dead_answers));
    EXPECT_TRUE(fs::exists(alive));
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    fs::remove(alive);
}

// A result left from an earlier run is never taken for this one's; a spectrum of one
// point is not handed to the driver; without the folder nothing is written at all.
TEST_F(Kovin, StaleResultOnePointAndNoFolderChangeNothing) {
    LOAD(1);
    ANSWER_QUESTIONS();
    FAKE_DRIVER("none");
    COMMAND(IDM_AUTO_BACKGROUND);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "The primary spectrum has too few points for background removal.");
    EXPECT_FALSE(fs::exists(kovin_ + "kvOut.kov"));

    LOAD(200);
    std::vector<std::string> stale{"100 1"};
    for (int i = 0; i < 200; ++i) stale.push_back("1.0");
    ASSERT_TRUE(WRITE_TEXT_LINES(kovin_ + "kvIn." + std::to_string(GetCurrentProcessId()) + ".kov", stale));
    const std::vector<float> y = SPECDATA.Y[0];
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "The background removal driver wrote no result file (" + KOVIN_GLOBALS.IN_NAME + ").");
    EXPECT_EQ(SPECDATA.Y[0], y);


    fs::create_directories(folder_ + "other");
    PROGRAM_FOLDER = folder_ + "other\\";
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "Background removal needs kvshell.exe in the KovinSoft folder beside the program.");
    EXPECT_TRUE(fs::is_empty(folder_ + "other"));
    EXPECT_EQ(SPECDATA.Y[0], y);
}

// A straight line is its own baseline: the real driver's result, all zeros, replaces it,
// and Undo brings the line back.
TEST_F(Kovin, AStraightLineLosesItsWholeBackground) {
    std::vector<float> line(300);
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = 50.0f + 2.0f * static_cast<float>(i);
    LOAD(line);
    REAL_DRIVER(BYTES(EXE_FOLDER() + "PeakProfile.txt"));
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    PUMP();
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS[0].text;
    auto points = [] { return std::vector<float>(SPECDATA.Y[0].begin(), SPECDATA.Y[0].begin() + SPECDATA.NUMDATA[0]); };
    EXPECT_EQ(points(), std::vector<float>(line.size(), 0.0f));
    EXPECT_EQ(ASK(), std::make_pair(true, false));
    COMMAND(IDM_UNDO);
    PUMP();
    EXPECT_EQ(points(), line);
}

// Exchange files whose number no process id can have (copied in from another machine, or
// by a backup tool) are passed over: background removal works beside them and leaves them.
TEST_F(Kovin, StrayExchangeFilesAreLeftAlone) {
    LOAD(300);
    REAL_DRIVER(BYTES(EXE_FOLDER() + "PeakProfile.txt"));
    const std::vector<std::string> stray = {kovin_ + "kvOut.9999999999.kov", kovin_ + "kvIn.4294967296.kov"};
    for (const std::string& f : stray) ASSERT_TRUE(WRITE_TEXT_LINES(f, {"1 1"}));
    const std::vector<float> y = SPECDATA.Y[0];
    ANSWER_QUESTIONS();
    COMMAND(IDM_AUTO_BACKGROUND);
    PUMP();
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS[0].text;
    EXPECT_NE(SPECDATA.Y[0], y);
    for (const std::string& f : stray) EXPECT_TRUE(fs::exists(f)) << f;
}
