// Opening spectra on the real main window: by name, by the command line, by a dropped
// file, by Open Another; every road's effect on the collection, title and lists.
#include "spectra/SpecDataManagerWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "edit/SpecUNDO.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnPainterWin.h"
#include "resources/resource.h"
#include "shell/MainDialogWin.h"
#include "shell/MainWindowStatusBarWin.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "spectra/SpecSortingWin.h"
#include "tests/WinTestSupport.h"
#include "xray-peaks/XrayPeakDataManager.h"

namespace fs = std::filesystem;

namespace {
// GetWindowTextA cuts a longer title to 299 characters and a null; the buffer starts empty, so a
// failed call gives "".
std::string TITLE(HWND w) {
    char t[300] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

// Files of this run's undo store: its index and every record with its counter.
int UNDO_FILES() {
    // With an error code the iterator of a folder that does not exist is simply at its end, so a
    // store not yet made counts as 0 files instead of throwing.
    std::error_code ec;
    int n = 0;
    for (const auto& e : fs::directory_iterator(PROGRAM_FOLDER + "UndoRecords", ec)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

// Read in binary so that line ends and control bytes compare exactly. A file that cannot be opened
// gives an empty string, which lets a state be taken before the file exists.
std::string FILE_BYTES(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pixels of the main window from the top of the main plot's frame to the bottom of
// the overview strip's frame, as 0x00RRGGBB.
std::vector<std::uint32_t> PLOT_PIXELS(HWND w) {
    // UpdateWindow paints before it returns, so the copy below shows the present state and not the
    // last paint.
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    // The copied box spans both frames in width and runs from the top of the main frame to the
    // bottom of the strip's, so the strip has to lie below the plot.
    const PIXEL_BOX a = RGN_BOX(MAIN_FRAME_RGN), b = RGN_BOX(SEC_FRAME_RGN);
    const int left = std::min(a.left, b.left), top = a.top;
    const int width = std::max(a.right, b.right) - left, height = b.bottom - top;
    HDC wdc = GetDC(w);
    HDC mem = CreateCompatibleDC(wdc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down: the first pixel of the result is the top left
    // one.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, width, height, wdc, left, top, SRCCOPY);
    // GDI may still hold the BitBlt in its batch; without the flush the bits read directly below
    // could be old.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    // At 32 bits a pixel the rows have no padding, so width times height values are the whole
    // picture. They are copied here because DeleteObject frees the memory behind bits.
    std::vector<std::uint32_t> px(p, p + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The top byte of a 32-bit RGB pixel has no defined meaning, so it is cleared before two
    // pictures are compared.
    for (auto& v : px) v &= 0x00FFFFFFu;
    // The old bitmap goes back first: one still selected into a device context must not be
    // deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(w, wdc);
    return px;
}

// The intensities of a slot's points.
std::vector<float> SLOT_POINTS(int s) {
    // Slots count from 1 and the arrays from 0, with SLOT between them. Reading stops at NUMDATA,
    // so entries of Y past the last point never enter a comparison.
    const auto k = SLOT(s);
    return std::vector<float>(SPECDATA.Y[k].begin(), SPECDATA.Y[k].begin() + SPECDATA.NUMDATA[k]);
}

// Fixture for the tests that need the real window. The global preferences, mode flags and view
// state outlive a test, so SetUp puts them back to their defaults before the base class sets up.
class Opening : public AppTest {
  protected:
    Opening() : AppTest("vx_open_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        AppTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before main_ is used.
        if (HasFatalFailure()) return;
        // One fixed window size gives each test the same plot boxes, which the tests with mouse
        // positions and pixels build on.
        SetWindowPos(main_, nullptr, 0, 0, 1200, 760, SWP_NOZORDER);
        PUMP();
    }
    // The cross-hair on point k of slot s, then a trim command.
    void CUT_AT(int s, int k, int command) {
        // The cross-hair is written straight into the view state, so a test can name an exact
        // point, which a mouse click could not promise. Both s and k count from 1.
        MAIN_VIEW_STATE.CROSSHAIR_ON = true;
        MAIN_VIEW_STATE.CROSS_SPEC = s;
        MAIN_VIEW_STATE.CROSS_POINT = k;
        COMMAND(command);
        PUMP();
    }
    // Undo and redo work on the primary spectrum, so the wanted slot is made primary before the
    // command is sent.
    void ON_PRIMARY(int s, int command) {
        MAKE_PRIMARY(s);
        COMMAND(command);
        PUMP();
    }
};
}  // namespace

// The first word is the program and is dropped. In the fifth case the run of blank, tab and two
// blanks splits "C:\My" from "Data\x.txt", and one blank joins them again; in the fourth the two
// blanks stand inside quotes and both stay. The last case splits the program's own path at its
// blank, so only "C:\My" is dropped.
TEST(CommandLine, ArgumentsAreJoinedBySingleBlanks) {
    const struct { const char* line; bool any; const char* text; } cases[] = {
        {"C:\\Prog\\Veldrimax.exe", false, ""},
        {"C:\\Prog\\Veldrimax.exe C:\\My Data\\x.txt", true, "C:\\My Data\\x.txt"},
        {"C:\\Prog\\Veldrimax.exe \"C:\\My Data\\x.txt\"", true, "C:\\My Data\\x.txt"},
        {"\"C:\\My Prog\\Veldrimax.exe\" \"C:\\My  Data\\x.txt\"", true, "C:\\My  Data\\x.txt"},
        {"C:\\Prog\\Veldrimax.exe C:\\My \t  Data\\x.txt", true, "C:\\My Data\\x.txt"},
        {"C:\\My Prog\\Veldrimax.exe a.txt", true, "Prog\\Veldrimax.exe a.txt"},   // unquoted program path
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that never sets any fails the
        // test.
        bool any = !c.any;
        EXPECT_EQ(JOIN_COMMAND_LINE_ARGUMENTS(c.line, any), c.text) << c.line;
        EXPECT_EQ(any, c.any) << c.line;
    }
    bool any = false;   // a long path comes whole, never cut
    // 3 + 300 + 1 + 200 + 4 = 508 characters, well beyond the 260 of MAX_PATH.
    const std::string long_path = "Z:\\" + std::string(300, 'a') + "\\" + std::string(200, 'b') + ".txt";
    EXPECT_EQ(JOIN_COMMAND_LINE_ARGUMENTS("p \"" + long_path + "\"", any), long_path);
    // The wide form has to keep letters that an ANSI code page may lack, because INI_DRAG splits
    // the line before it converts the path.
    EXPECT_EQ(JOIN_COMMAND_LINE_ARGUMENTS(std::wstring(L"p \"Z:\\\u77f3\u82f1 sample.zirvo\""), any),
              L"Z:\\\u77f3\u82f1 sample.zirvo");
}

// rfind with position 0 matches only at the start, so each line checks which filter comes first.
// The comparison is exact in case: ".TXT" does not count as ".txt" and gets the general filter,
// like ".dat".
TEST(OpenDialog, FilterFollowsTheLastExtension) {
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".txt")).rfind("Text Files (*.txt)|", 0), 0u);
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".zirvo")).rfind("ZIRVO Files (*.zirvo)|", 0), 0u);
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".TXT")).rfind("All Files (*.*)|", 0), 0u);
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".dat")).rfind("All Files (*.*)|", 0), 0u);
}

// A large file opens under the wait cursor with its progress in the status bar; a small
// one shows neither.
static std::vector<std::pair<std::string, HCURSOR>> PROGRESS_SEEN;
// Called at the end of SHOW, after the status bar is repainted, so each pair is the text and the
// cursor of the same moment.
static void RECORD_PROGRESS() { PROGRESS_SEEN.emplace_back(STATUS(1), GetCursor()); }

TEST_F(Opening, ALargeOpenShowsTheWaitCursorAndItsProgress) {
    std::string text;
    // Grows the text to one and a half times the limit, 12 MiB against 8, so the reading is long
    // enough to report several steps. The X values rise by 1 from 100000.25 and the intensities
    // repeat after 977 lines.
    for (int i = 0; text.size() < LARGE_OPEN_BYTES + (LARGE_OPEN_BYTES >> 1); ++i)
        text += std::to_string(100000 + i) + ".25 " + std::to_string(i % 977) + ".5\r\n";
    const std::string big = folder_ + "big.txt", small = folder_ + "small.txt";
    ASSERT_TRUE(WRITE_FILE_BYTES(big, text));
    ASSERT_TRUE(WRITE_FILE_BYTES(small, "100 1\r\n101 2\r\n"));
    auto open_noting_progress = [](const std::string& file, int mode) {
        // The hook is set for this one open and cleared after it, so no other open adds to the
        // record.
        OPEN_PROGRESS_SHOWN_HOOK = RECORD_PROGRESS;
        PROGRESS_SEEN.clear();
        WORK_FILE = file;
        READ_SPECDATA_FILE(mode);
        PUMP();
        OPEN_PROGRESS_SHOWN_HOOK = nullptr;
    };
    open_noting_progress(big, 3);
    ASSERT_GE(PROGRESS_SEEN.size(), 4u);   // 0 %, at least two steps of the reading, the rest
    EXPECT_EQ(PROGRESS_SEEN.front().first, "Reading 0%");
    EXPECT_EQ(PROGRESS_SEEN.back().first, "Opening...");
    // Leaves out the first and last entries, which are checked above; whatever lies between must
    // be a reading step, so "Opening..." cannot come early.
    for (std::size_t k = 1; k + 1 < PROGRESS_SEEN.size(); ++k)
        EXPECT_EQ(PROGRESS_SEEN[k].first.rfind("Reading ", 0), 0u) << PROGRESS_SEEN[k].first;
    for (const auto& seen : PROGRESS_SEEN) EXPECT_EQ(seen.second, WINDOW_HANDLES.HCURSOR_WAIT) << seen.first;
    // The text comes back in the destructor of LARGE_OPEN_FEEDBACK, after the whole open and not
    // just the reading.
    EXPECT_EQ(STATUS(1), "Veldrimax");
    EXPECT_EQ(NUM_SPECTRA, 1);

    // This file has 14 bytes, so the feedback never becomes active and the hook is not called.
    open_noting_progress(small, 4);
    EXPECT_TRUE(PROGRESS_SEEN.empty());
    EXPECT_EQ(NUM_SPECTRA, 2);
}

// Mode 3 sets the title on each successful open; mode 4 does so only when it fills an empty
// collection. That is why the two adds in the middle leave title and primary alone.
TEST_F(Opening, ReplacingAndAddingByNameSetTheirOwnSideEffects) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: quartz_raman");
    EXPECT_TRUE(MAIN_VIEW_STATE.ZOOMED_OUT);
    // FRESH_VIEW passes the data limits to ADJUSTZRGN, and the view must take them over without a
    // margin, hence the exact comparison.
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, MAIN_VIEW_STATE.DATA_XMIN);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, MAIN_VIEW_STATE.DATA_XMAX);

    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);   // added: title and primary stay
    OPEN_NAMED(EXAMPLE("mixture_raman.txt"), 4);
    ASSERT_EQ(NUM_SPECTRA, 3);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: quartz_raman");
    EXPECT_EQ(SPECDATA.NAME[2], "mixture_raman");

    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 3);   // replaced
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: calcite_raman");
}

// Everything an open that fails must leave as it was.
struct OPEN_STATE {
    // The undo member joins name and bytes of each file in the store, so a record added, removed
    // or rewritten shows up as a difference.
    int spectra, primary;
    std::vector<std::string> names;
    std::string title, recent, undo;
    // The default comparison takes in each member, so one added later is compared without further
    // work.
    bool operator==(const OPEN_STATE&) const = default;
};
OPEN_STATE STATE_NOW(HWND main) {
    OPEN_STATE s{NUM_SPECTRA, PRIMARY_SPEC, {}, TITLE(main), FILE_BYTES(PROGRAM_FOLDER + "RecentFiles\\RCNTFILE.rfl"), {}};
    for (int k = 1; k <= NUM_SPECTRA; ++k) s.names.push_back(SPECDATA.NAME[SLOT(k)]);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(PROGRAM_FOLDER + "UndoRecords", ec))
        s.undo += e.path().filename().string() + ":" + FILE_BYTES(e.path().string()) + "|";
    return s;
}

// A file that is gone or holds no data points is told once, by name, on every road a
// file comes in by; the spectra, title, recent files and undo store stay as they were.
TEST_F(Opening, MissingOrEmptyFileIsToldOnceByNameOnEveryRoad) {
    // Two spectra are loaded so that a failed replacing open has a collection to lose and a failed
    // add has one to spoil.
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);
    ASSERT_EQ(NUM_SPECTRA, 2);
    // The file exists and can be read but has no line of numbers, which leads to NO_POINTS and not
    // to MISSING.
    std::ofstream(folder_ + "empty.txt") << "Wavenumber Intensity\r\nno numbers here\r\n";
    const std::string missing = folder_ + "gone.zirvo", empty = folder_ + "empty.txt";
    const OPEN_STATE before = STATE_NOW(main_);
    const std::string said_missing = "The file gone.zirvo does not exist.";
    const std::string said_empty = "The file empty.txt holds no data points.";

    const struct {
        const char* road;
        std::function<void()> open;
        std::string text, title;
    } roads[] = {
        {"named replace", [&] { OPEN_NAMED(missing, 3); }, said_missing, "FILE NOT FOUND"},
        {"named add", [&] { OPEN_NAMED(missing, 4); }, said_missing, "FILE NOT FOUND"},
        {"named replace, empty", [&] { OPEN_NAMED(empty, 3); }, said_empty, "NO DATA POINTS"},
        {"named add, empty", [&] { OPEN_NAMED(empty, 4); }, said_empty, "NO DATA POINTS"},
        {"drop", [&] {
             SendMessageA(main_, WM_DROPFILES, reinterpret_cast<WPARAM>(MAKE_DROP(missing)), 0);
             PUMP();
         }, said_missing, "FILE NOT FOUND"},
        {"command line", [&] {
             // Sets by hand what INI_DRAG leaves behind, the path and the flag; the paint that
             // follows then opens the file.
             WORK_FILE = empty;
             MODE_FLAGS.STARTUP_FILE = true;
             InvalidateRect(main_, nullptr, TRUE);
             UpdateWindow(main_);
             PUMP();
         }, said_empty, "NO DATA POINTS"},
        {"open dialog", [&] {
             // The helper must exist before the command, which does not return until the dialog is
             // closed. The dialog asks only for an existing folder, not an existing file, so the
             // missing name gets through and is told by LOAD_WORK_FILE.
             FileDialogUser user(OPEN_DIALOG_TITLE, missing);
             COMMAND(IDM_OPEN);
             EXPECT_TRUE(user.answered());
             PUMP();
         }, said_missing, "FILE NOT FOUND"},
        {"open another dialog", [&] {
             FileDialogUser user(OPEN_DIALOG_TITLE, empty);
             COMMAND(IDM_OPEN_ANOTHER);
             EXPECT_TRUE(user.answered());
             PUMP();
         }, said_empty, "NO DATA POINTS"},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        // Called anew for each road, since the check for exactly one message needs a list without
        // those of the road before.
        ANSWER_QUESTIONS();
        r.open();
        ASSERT_EQ(QUESTIONS.size(), 1u);
        EXPECT_EQ(QUESTIONS[0].text, r.text);
        EXPECT_EQ(QUESTIONS[0].title, r.title);
        EXPECT_EQ(QUESTIONS[0].style, static_cast<unsigned>(MB_OK));
        // Compared with the state before the first road, so a small change left by one road also
        // fails those after it.
        EXPECT_TRUE(STATE_NOW(main_) == before);
    }
}

// A named add that makes NUM_SPECTRA 1 takes the extra branch of OPEN_ADDING, which gives undo
// record, X-ray page and title as a replacing open does.
TEST_F(Opening, AddingToAnEmptyCollectionMakesItPrimaryAndTitled) {
    OPEN_NAMED(EXAMPLE("mixture_raman.txt"), 4);
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(SPECDATA.STACK_BUFF[0], 0.0f);
    EXPECT_EQ(TITLE(main_), "Veldrimax: mixture_raman");
}

// OPEN_ADDING enlarges the display arrays as soon as NUM_SPECTRA passes MAX_SPEC_RGNS, before
// RESET_XVALS runs. The expected 26 for 16 spectra shows that they grow ahead of need.
TEST_F(Opening, ManySpectraGrowTheDisplayArraysFirst) {
    for (int i = 0; i < 16; ++i) OPEN_NAMED(EXAMPLE("mixture_raman.txt"), 4);
    EXPECT_EQ(NUM_SPECTRA, 16);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_SPEC_RGNS, 26);
}

// The same message adds or replaces by the preference alone: the first drop makes two spectra, the
// second leaves one with its own title.
TEST_F(Opening, DroppedFileFollowsTheReplacePreference) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    PREFERENCES.PREF_REPLACE_ON_OPEN = false;
    SendMessageA(main_, WM_DROPFILES, reinterpret_cast<WPARAM>(MAKE_DROP(EXAMPLE("calcite_raman.zirvo"))), 0);
    PUMP();
    EXPECT_EQ(NUM_SPECTRA, 2);
    PREFERENCES.PREF_REPLACE_ON_OPEN = true;
    SendMessageA(main_, WM_DROPFILES, reinterpret_cast<WPARAM>(MAKE_DROP(EXAMPLE("mixture_raman.txt"))), 0);
    PUMP();
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: mixture_raman");
}

TEST_F(Opening, StartUpFileOpensOnceWhateverTheNumberOfPaints) {
    WORK_FILE = EXAMPLE("quartz_raman.zirvo");
    PREFERENCES.PREF_REPLACE_ON_OPEN = false;   // adding: a second open would give two
    MODE_FLAGS.STARTUP_FILE = true;
    // The open is started by a paint, and opening causes further paints; the flag must be down by
    // then or each would open the file again.
    for (int i = 0; i < 3; ++i) {
        InvalidateRect(main_, nullptr, TRUE);
        UpdateWindow(main_);
        PUMP();
    }
    EXPECT_FALSE(MODE_FLAGS.STARTUP_FILE);
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: quartz_raman");
}

TEST_F(Opening, OpenAnotherThroughTheDialogAddsAndLeavesTitleUndoAndPeaksAlone) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);
    COMMAND(IDM_MODE_FILE_MANAGER);
    PUMP();
    ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    // The peak store has to be made before a peak can be added. The one peak is there to be lost
    // if Open Another touched the store.
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, PEAK_RECORD{100.0f, 0.2f, 26.6f, 5.0f});
    ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 1);
    const int undo_files = UNDO_FILES();
    // Makes sure the store is not empty, otherwise the equal counts after the open would prove
    // nothing.
    ASSERT_GT(undo_files, 0);

    {
        FileDialogUser user(OPEN_DIALOG_TITLE, EXAMPLE("mixture_raman.txt"));
        COMMAND(IDM_OPEN_ANOTHER);   // returns once the dialog is closed and the file read
        EXPECT_TRUE(user.answered());
    }
    PUMP();
    ASSERT_EQ(NUM_SPECTRA, 3);
    EXPECT_EQ(SPECDATA.NAME[2], "mixture_raman");
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: quartz_raman");
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 1);
    EXPECT_EQ(UNDO_FILES(), undo_files);
    // CLOSING_REFRESH refills the list on each open, so it must have a row for each of the three
    // spectra.
    EXPECT_EQ(SendMessageA(GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_NE(FILE_BYTES(folder_ + "RecentFiles\\RCNTFILE.rfl").find("mixture_raman.txt"), std::string::npos);

    // A replacing open gives a new primary spectrum: its peaks start empty, it gets its
    // first undo record, and the records of the spectra it replaced are gone.
    OPEN_NAMED(EXAMPLE("quartz_xray.zirvo"), 3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_TRUE(X_RAY_PEAK_STORE.MADE);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 0);
    std::vector<std::string> records;
    for (const auto& e : fs::directory_iterator(PROGRAM_FOLDER + "UndoRecords"))
        records.push_back(e.path().filename().string());
    // A folder is listed in no promised order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(records.begin(), records.end());
    const std::string run = UNDO_INDEX_NAME().substr(0, UNDO_INDEX_NAME().size() - 3);   // "<handle>."
    // The record has number 2 because the first open took 1 and the two adds registered none;
    // numbering goes on although the older record is gone. Record, counter and index are the only
    // files left.
    EXPECT_EQ(records, (std::vector<std::string>{run + "2.und", run + "2.und.num", UNDO_INDEX_NAME()}));

    // The peaks live only as long as the panel.
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, PEAK_RECORD{100.0f, 0.2f, 26.6f, 5.0f});
    DestroyWindow(WINDOW_HANDLES.HPANEL);
    PUMP();
    EXPECT_EQ(MODE_FLAGS.PANEL_OPEN, 0);
    EXPECT_FALSE(X_RAY_PEAK_STORE.MADE);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 0);
}

TEST_F(Opening, OpenAnotherOfAFirstSpectrumSetsNoTitleAndNoUndoRecord) {
    const std::string title = TITLE(main_);
    // A value that the X-ray set-up for this file would change, as the named open below shows. If
    // it survives, Open Another did not run that set-up.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    {
        FileDialogUser user(OPEN_DIALOG_TITLE, EXAMPLE("garnet_edx.txt"));
        COMMAND(IDM_OPEN_ANOTHER);
        EXPECT_TRUE(user.answered());
    }
    PUMP();
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(SPECDATA.STACK_BUFF[0], 0.0f);
    EXPECT_EQ(TITLE(main_), title);
    EXPECT_LE(UNDO_FILES(), 1);   // at most the empty index
    EXPECT_EQ(PREFERENCES.DOUBLET_MODE, DOUBLET_KALPHA);

    // Named, the same energy-dispersive file as the only spectrum sets its X-ray options.
    ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
    // The collection is emptied by hand, arrays and both counters, so that the next add again
    // finds NUM_SPECTRA at 1 after loading.
    NUM_SPECTRA = 0;
    PRIMARY_SPEC = 0;
    OPEN_NAMED(EXAMPLE("garnet_edx.txt"), 4);
    ASSERT_EQ(SPECDATA.DTYPE[0], DTYPE_XRAY_ENERGY);
    EXPECT_EQ(PREFERENCES.DOUBLET_MODE, DOUBLET_SINGLET);
    EXPECT_EQ(TITLE(main_), "Veldrimax: garnet_edx");
}

TEST_F(Opening, XrayReadoutFollowsTheMouseOverAnXrayPrimarySpectrum) {
    OPEN_NAMED(EXAMPLE("quartz_xray.zirvo"), 3);
    ASSERT_EQ(SPECDATA.DTYPE[0], DTYPE_XRAY_ANGLE);
    // Turning a diffraction angle into a d-spacing needs a wavelength, so the test sets one and
    // does not rely on the defaults.
    PREFERENCES.WAVELENGTH1 = 1.5405929f;
    auto part4 = [] { return STATUS(4); };
    const PIXEL_BOX b = MAIN_RGN_BOX;
    DISPLAY_SBXRAY({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    EXPECT_EQ(part4().rfind("d-space: ", 0), 0u) << part4();
    DISPLAY_SBXRAY({b.right + 5, b.top});   // off the plot: blanked
    EXPECT_EQ(part4(), "");
}

// One file opened twice: each copy is edited, undone and redone on its own, and neither
// ever holds the other's points.
TEST_F(Opening, OneFileOpenedTwiceKeepsAnUndoHistoryPerCopy) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 4);
    ASSERT_EQ(NUM_SPECTRA, 2);
    // Both copies have the same path, so a history kept by path alone would mix them up.
    ASSERT_EQ(SPECDATA.PATH[0], SPECDATA.PATH[1]);
    const std::vector<float> whole = SLOT_POINTS(1);
    const int n = SPECDATA.NUMDATA[0];
    // Keeps the cuts at points 40 and 6 inside the data, and the iterators below within range.
    ASSERT_GT(n, 50);
    // A trim keeps the cursor point itself: right at 40 leaves points 1 to 40, left at 6 leaves
    // point 6 onward, which is index 5.
    CUT_AT(1, 40, IDM_TRIM_RIGHT);   // copy 1: its first 40 points
    CUT_AT(2, 6, IDM_TRIM_LEFT);     // copy 2: all but its first 5
    const std::vector<float> one(whole.begin(), whole.begin() + 40), two(whole.begin() + 5, whole.end());
    ASSERT_EQ(SLOT_POINTS(1), one);
    ASSERT_EQ(SLOT_POINTS(2), two);
    struct Step { int slot, command; std::vector<float> want1, want2; };
    // Each row gives the slot, the command and the points wanted in both copies. The undos and
    // redos alternate between the slots, so a shared history would bring back the wrong points:
    // row 3 undoes copy 1 while copy 2 must stay cut.
    const Step steps[] = {
        {2, IDM_UNDO, one, whole}, {2, IDM_REDO, one, two},   {1, IDM_UNDO, whole, two},
        {2, IDM_UNDO, whole, whole}, {1, IDM_REDO, one, whole}, {2, IDM_REDO, one, two},
    };
    for (const Step& st : steps) {
        ON_PRIMARY(st.slot, st.command);
        EXPECT_EQ(SLOT_POINTS(1), st.want1) << st.slot << " " << st.command;
        EXPECT_EQ(SLOT_POINTS(2), st.want2) << st.slot << " " << st.command;
    }
}

// The cross-hair's readout shows its point as the data now are, and goes with the data.
TEST_F(Opening, CrossHairReadoutFollowsEditsAndGoesWithTheData) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    const PIXEL_BOX b = MAIN_RGN_BOX;
    SendMessageA(main_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    PUMP();
    ASSERT_TRUE(MAIN_VIEW_STATE.CROSSHAIR_ON);
    const int k = MAIN_VIEW_STATE.CROSS_POINT;
    // The left trim must really remove points; with the cursor on point 1 it would change nothing
    // and the readout could not differ.
    ASSERT_GT(k, 2);
    // Builds the text from the data at the time of the call, so the same k gives another text
    // after a trim. With k = 40 the former point 40 becomes 1, and point 40 is the former 79.
    const auto readout = [](int point) {
        return "(Crosshairs) X: " + TRIM(FLOAT_TEXT(SPECDATA.X[0][SLOT(point)], 3)) +
               "   Y: " + TRIM(FLOAT_TEXT(SPECDATA.Y[0][SLOT(point)], 3));
    };
    const std::string before = readout(k);
    EXPECT_EQ(STATUS(3), before);
    COMMAND(IDM_TRIM_LEFT);   // the cursor point becomes point 1; k now names another one
    PUMP();
    // Without this the next check could pass on a readout that was never refreshed.
    ASSERT_NE(readout(k), before);
    EXPECT_EQ(STATUS(3), readout(k));
    COMMAND(IDM_UNDO);
    PUMP();
    EXPECT_EQ(STATUS(3), before);
    COMMAND(IDM_REDO);
    PUMP();
    EXPECT_EQ(STATUS(3), readout(k));
    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 3);   // replaced: the point is gone
    // FRESH_VIEW turns the cross-hair off on each replacing open, since its slot and point would
    // now refer to other data.
    EXPECT_FALSE(MAIN_VIEW_STATE.CROSSHAIR_ON);
    EXPECT_EQ(STATUS(3), "");
}

// Deleting the last spectrum, by the button or by the keys, leaves the window as it
// was before anything was loaded.
TEST_F(Opening, DeletingTheLastSpectrumLooksAsAtStart) {
    // The panel is opened before the reference title and picture are taken, so that both pictures
    // are made with it open.
    COMMAND(IDM_MODE_FILE_MANAGER);
    PUMP();
    HWND page = WINDOW_HANDLES.HFILEMANAGER_PAGE;
    HWND list = GetDlgItem(page, IDC_FM_LIST);
    ASSERT_TRUE(IsWindow(list));
    const std::string start_title = TITLE(main_);
    const std::vector<std::uint32_t> start = PLOT_PIXELS(main_);
    // Item -1 means all rows of the list view; stateMask limits the change to the selection.
    const auto select_all = [&] {
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    };
    // The second round starts from the window the first one emptied, so it also shows that spectra
    // can be loaded again after the last was deleted.
    for (const bool by_keys : {false, true}) {
        OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
        OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);
        ASSERT_EQ(NUM_SPECTRA, 2);
        const PIXEL_BOX b = MAIN_RGN_BOX;
        SendMessageA(main_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2));
        SendMessageA(main_, WM_MOUSEMOVE, 0, MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2));
        PUMP();
        // The cross-hair readout must be there first, or finding it empty after the deletion would
        // say nothing.
        ASSERT_NE(STATUS(3), "");
        if (by_keys) {
            select_all();
            SetFocus(list);
            SendMessageA(list, WM_KEYDOWN, VK_DELETE, 0);
        } else {
            // The rows change with a deletion, so the selection is made again before the second
            // click.
            for (int i = 0; i < 2; ++i) {
                select_all();
                SendDlgItemMessageA(page, IDC_FM_DELETE, BM_CLICK, 0, 0);
            }
        }
        PUMP();
        ASSERT_EQ(NUM_SPECTRA, 0) << by_keys;
        EXPECT_EQ(TITLE(main_), start_title) << by_keys;
        EXPECT_EQ(start_title, "Veldrimax");
        // Part 1 is left out because it shows the program's name at rest; parts 2 to 4 must be
        // blank.
        for (int part = 2; part <= 4; ++part) EXPECT_EQ(STATUS(part), "") << part << " " << by_keys;
        EXPECT_FALSE(MAIN_VIEW_STATE.CROSSHAIR_ON);
        EXPECT_TRUE(PLOT_PIXELS(main_) == start) << "plot and strip differ from the start, keys " << by_keys;
        EXPECT_EQ(PAINT_SEGMENTS_LAST, 0);
    }
}
