// Opening spectra on the real main window: by name, by the command line, by a dropped
// file, by Open Another; every road's effect on the collection, title and lists.
#include "spectra/SpecDataManagerWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "shell/MainDialogWin.h"
#include "shell/MainWindowStatusBarWin.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "tests/WinTestSupport.h"
#include "xray-peaks/XrayPeakDataManager.h"

namespace fs = std::filesystem;

namespace {
std::string EXAMPLE(const char* name) {
    std::string p = std::string(VX_SOURCE_DIR) + "/examples/" + name;
    std::replace(p.begin(), p.end(), '/', '\\');
    return "Z:" + p;   // the source tree as Wine sees it
}

std::string TITLE(HWND w) {
    char t[300] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

// An HDROP holding one file, as the shell hands it to a window.
HDROP MAKE_DROP(const std::string& path) {
    const std::size_t bytes = sizeof(DROPFILES) + path.size() + 2;
    HGLOBAL mem = GlobalAlloc(GHND, bytes);
    auto* d = static_cast<DROPFILES*>(GlobalLock(mem));
    d->pFiles = sizeof(DROPFILES);
    d->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), path.c_str(), path.size() + 1);
    GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

// Plays the user at the "Spectrum Data File" dialog from a helper thread: types the path
// into the file name field and presses Open.
class OpenDialogUser {
  public:
    explicit OpenDialogUser(std::string path) : path_(std::move(path)), thread_([this] { RUN(); }) {}
    ~OpenDialogUser() {
        stop_ = true;
        thread_.join();
    }
    bool answered() const { return answered_; }

  private:
    void RUN() {
        for (int i = 0; i < 1000 && !stop_; ++i) {
            HWND dialog = FIND_OWN_WINDOW("#32770", OPEN_DIALOG_TITLE);
            if (dialog && IsWindowVisible(dialog)) {
                // The file name field: a combo box with an edit in newer dialogs, an edit in older ones.
                if (!SetDlgItemTextA(dialog, 0x47C, path_.c_str())) SetDlgItemTextA(dialog, 0x480, path_.c_str());
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                answered_ = true;
                return;
            }
            Sleep(10);
        }
    }
    std::string path_;
    std::atomic<bool> stop_{false}, answered_{false};
    std::thread thread_;
};

// Files of this run's undo store: its index and every record with its counter.
int UNDO_FILES() {
    std::error_code ec;
    int n = 0;
    for (const auto& e : fs::directory_iterator(PROGRAM_FOLDER + "UndoRecords", ec)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

std::string FILE_BYTES(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Opening : public AppTest {
  protected:
    Opening() : AppTest("vx_open_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 0, 0, 1200, 760, SWP_NOZORDER);
        PUMP();
    }
    void TearDown() override {
        AppTest::TearDown();
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
    }
    void OPEN_NAMED(const std::string& path, int mode) {
        WORK_FILE = path;
        READ_SPECDATA_FILE(mode);
        PUMP();
    }
};
}  // namespace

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
        bool any = !c.any;
        EXPECT_EQ(JOIN_COMMAND_LINE_ARGUMENTS(c.line, any), c.text) << c.line;
        EXPECT_EQ(any, c.any) << c.line;
    }
    bool any = false;
    EXPECT_EQ(JOIN_COMMAND_LINE_ARGUMENTS("p " + std::string(300, 'a'), any).size(), 255u);
}

TEST(OpenDialog, FilterFollowsTheLastExtension) {
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".txt")).rfind("Text Files (*.txt)|", 0), 0u);
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".zirvo")).rfind("ZIRVO Files (*.zirvo)|", 0), 0u);
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".TXT")).rfind("All Files (*.*)|", 0), 0u);
    EXPECT_EQ(std::string(OPEN_DIALOG_FILTER(".dat")).rfind("All Files (*.*)|", 0), 0u);
}

TEST_F(Opening, ReplacingAndAddingByNameSetTheirOwnSideEffects) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: quartz_raman");
    EXPECT_TRUE(MAIN_VIEW_STATE.ZOOMED_OUT);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, MAIN_VIEW_STATE.DATA_XMIN);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, MAIN_VIEW_STATE.DATA_XMAX);

    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);   // added: title and primary stay
    OPEN_NAMED(EXAMPLE("mixture_raman.txt"), 4);
    ASSERT_EQ(NUM_SPECTRA, 3);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: quartz_raman");
    EXPECT_EQ(SPECDATA.NAME[2], "mixture_raman");

    // A replacing open of a file that is missing or holds no points keeps all three.
    OPEN_NAMED(folder_ + "missing.txt", 3);
    EXPECT_EQ(NUM_SPECTRA, 3);
    std::ofstream(folder_ + "empty.txt") << "no numbers here\r\n";
    OPEN_NAMED(folder_ + "empty.txt", 3);
    EXPECT_EQ(NUM_SPECTRA, 3);
    EXPECT_EQ(SPECDATA.NAME[0], "quartz_raman");

    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 3);   // replaced
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(TITLE(main_), "Veldrimax: calcite_raman");
}

TEST_F(Opening, AddingToAnEmptyCollectionMakesItPrimaryAndTitled) {
    OPEN_NAMED(EXAMPLE("mixture_raman.txt"), 4);
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(SPECDATA.STACK_BUFF[0], 0.0f);
    EXPECT_EQ(TITLE(main_), "Veldrimax: mixture_raman");
}

TEST_F(Opening, ManySpectraGrowTheDisplayArraysFirst) {
    for (int i = 0; i < 16; ++i) OPEN_NAMED(EXAMPLE("mixture_raman.txt"), 4);
    EXPECT_EQ(NUM_SPECTRA, 16);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.MAX_SPEC_RGNS, 26);
}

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
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, PEAK_RECORD{100.0f, 0.2f, 26.6f, 5.0f});
    ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 1);
    const int undo_files = UNDO_FILES();
    ASSERT_GT(undo_files, 0);

    {
        OpenDialogUser user(EXAMPLE("mixture_raman.txt"));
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
    EXPECT_EQ(SendMessageA(GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_NE(FILE_BYTES(folder_ + "RecentFiles\\RCNTFILE.rfl").find("mixture_raman.txt"), std::string::npos);

    // A replacing open gives a new primary spectrum: its peaks start empty, it gets its
    // first undo record.
    OPEN_NAMED(EXAMPLE("quartz_xray.zirvo"), 3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_TRUE(X_RAY_PEAK_STORE.MADE);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 0);
    EXPECT_GT(UNDO_FILES(), undo_files);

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
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    {
        OpenDialogUser user(EXAMPLE("garnet_edx.txt"));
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
    PREFERENCES.WAVELENGTH1 = 1.5405929f;
    auto part4 = [] {
        char text[128] = "";
        SendMessageA(HSTATUS_BAR, SB_GETTEXTA, 3, reinterpret_cast<LPARAM>(text));
        return std::string(text);
    };
    const PIXEL_BOX b = MAIN_RGN_BOX;
    DISPLAY_SBXRAY({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    EXPECT_EQ(part4().rfind("d-space: ", 0), 0u) << part4();
    DISPLAY_SBXRAY({b.right + 5, b.top});   // off the plot: blanked
    EXPECT_EQ(part4(), "");
}
