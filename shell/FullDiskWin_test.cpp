// Writing on a full disk and into a read-only folder, on small RAM disks that the test
// script mounts (VX_FULL_DISK, VX_READONLY_DISK: their Unix paths, seen by Wine under Z:).
// Every write the program makes there fails: each failure is told once, naming the file,
// and every file that was there before is byte for byte as it was.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "edit/SpecUNDOWin.h"
#include "raman-search/CreateLibraryFile.h"
#include "refine-tab/XrayRefineDialogRoutinesWin.h"
#include "resources/resource.h"
#include "shell/ProgramSetupAndCleanUpWin.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataFileExport.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"
#include "xray-peaks/XrayPeakEdDialogRoutinesWin.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

namespace fs = std::filesystem;

namespace {

std::string SOURCE_FILE(const char* relative) { return "Z:" + std::string(VX_SOURCE_DIR) + "/" + relative; }

// The Windows path of a disk the script mounted, empty when it did not.
std::string MOUNTED_DISK(const char* variable) {
    const char* unix_path = std::getenv(variable);
    if (!unix_path || !*unix_path) return {};
    std::string path = std::string("Z:") + unix_path;
    for (char& c : path)
        if (c == '/') c = '\\';
    if (path.back() != '\\') path += '\\';
    return path;
}

constexpr const char* NO_MOUNT =
    " is not set: scripts/wine-ctest.sh mounts these RAM disks only when it runs as root (as CI does)";

// Every file under folder with its bytes, the undo records left out (they belong to the
// run and go at its end).
std::map<std::string, std::string> FILES_UNDER(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (relative.rfind("UndoRecords", 0) == 0 || !it->is_regular_file()) continue;
        files[relative] = READ_FILE_BYTES(it->path().string()).value_or("<unreadable>");
    }
    return files;
}

// Fills the disk that holds folder: a filler file grows until not one more byte fits.
void FILL_DISK(const std::string& filler) {
    const HANDLE f = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    const std::string zeros(65536, '\0');
    for (const DWORD piece : {65536u, 4096u, 256u, 1u}) {
        DWORD wrote = 0;
        while (WriteFile(f, zeros.data(), piece, &wrote, nullptr) && wrote == piece) {
        }
    }
    CloseHandle(f);
    const HANDLE probe = CreateFileA((filler + ".probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    const BOOL fits = WriteFile(probe, zeros.data(), 240, &wrote, nullptr) && FlushFileBuffers(probe) && wrote == 240;
    CloseHandle(probe);
    DeleteFileA((filler + ".probe").c_str());
    ASSERT_FALSE(fits) << "the disk is not full";
}

// The program with its folder on the full RAM disk; the disk is filled by the test, after
// it made the files that must survive.
class FullDisk : public AppTest {
  protected:
    FullDisk() : AppTest("vx_fulldisk_") {}
    void SetUp() override {
        disk_ = MOUNTED_DISK("VX_FULL_DISK");
        if (disk_.empty()) GTEST_SKIP() << "VX_FULL_DISK" << NO_MOUNT;
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        AppTest::SetUp();
    }
    void BEFORE_START() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);   // the program's folder is on the RAM disk instead
        folder_ = disk_ + "run\\";
        fs::remove_all(folder_, ec);
        DeleteFileA(FILLER().c_str());
        ASSERT_TRUE(fs::create_directories(folder_));
        PROGRAM_FOLDER = folder_;
    }
    void TearDown() override {
        if (!disk_.empty()) DeleteFileA(FILLER().c_str());
        AppTest::TearDown();
    }
    std::string FILLER() const { return disk_ + "filler"; }
    void OPEN_COPY_OF(const char* example, const std::string& name) {
        ASSERT_TRUE(CopyFileA(SOURCE_FILE(example).c_str(), (folder_ + name).c_str(), FALSE));
        WORK_FILE = folder_ + name;
        READ_SPECDATA_FILE(3);
        ASSERT_EQ(NUM_SPECTRA, 1);
    }
    // The messages shown since the hook was set, with the ones that ask (Yes/No) left out.
    static std::vector<ASKED> FAILURES() {
        std::vector<ASKED> told;
        for (const ASKED& q : QUESTIONS)
            if ((q.style & MB_YESNO) != MB_YESNO) told.push_back(q);
        return told;
    }
    // Cuts the primary spectrum right of this point, as the cross-hair's Trim does.
    void TRIM_RIGHT_AT(int point) {
        MAIN_VIEW_STATE.CROSSHAIR_ON = true;
        MAIN_VIEW_STATE.CROSS_SPEC = 1;
        MAIN_VIEW_STATE.CROSS_POINT = point;
        COMMAND(IDM_TRIM_RIGHT);
        PUMP();
    }
    // An edit that could not be recorded, leaving `points` points: it was made and told
    // once as one that cannot be undone, Undo and Redo are not offered, and Undo keeps it.
    void EXPECT_MADE_TOLD_ONCE_AND_KEPT(int points) {
        EXPECT_EQ(SPECDATA.NUMDATA[0], points);
        const auto told = FAILURES();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].title, TTL_UNDO_NOT_RECORDED);
        EXPECT_EQ(told[0].text, UNDO_NOT_RECORDED_TEXT(UNDO_FOLDER()));
        EXPECT_EQ(UNDO_REDO(), std::make_pair(false, false));
        COMMAND(IDM_UNDO);
        PUMP();
        EXPECT_EQ(SPECDATA.NUMDATA[0], points);
        EXPECT_EQ(FAILURES().size(), 1u);
    }
    // Whether Undo and Redo are offered for the primary spectrum.
    static std::pair<bool, bool> UNDO_REDO() {
        bool u = false, r = false;
        CREATE_APPEND_UNDO_FILE(UNDO_ASK, 0, u, r);
        return {u, r};
    }
    std::string disk_;
};

// The writer itself: a small file whose one buffer meets the full disk at the close, a
// large one, and an append; nothing replaced, cut or left behind.
TEST_F(FullDisk, TheWriterKeepsTheOldFileWhole) {
    const std::string path = folder_ + "kept.txt";
    ASSERT_TRUE(WRITE_TEXT_LINES(path, {"the old contents", "two lines"}));
    const std::string old = *READ_FILE_BYTES(path);
    FILL_DISK(FILLER());
    const auto before = FILES_UNDER(folder_);
    for (const std::size_t size : {std::size_t{240}, std::size_t{3000}, std::size_t{200000}}) {
        EXPECT_FALSE(WRITE_FILE_BYTES(path, std::string(size, 'n'))) << size;
        FILE_WRITER out(path);
        out.WRITE(std::string(size, 'w'));
        EXPECT_FALSE(out.COMMIT()) << size;
        EXPECT_FALSE(APPEND_FILE_BYTES(path, std::string(size + 8192, 'a'))) << size;
        EXPECT_EQ(*READ_FILE_BYTES(path), old) << size;
    }
    EXPECT_EQ(FILES_UNDER(folder_), before);   // no temporary file stays
}

// Save of the spectrum over its own file and Exit (the preferences): both fail, each
// says so once naming its file, and neither file changes.
TEST_F(FullDisk, SaveAndExitTellOnceAndKeepEveryFile) {
    OPEN_COPY_OF("examples/calcite_raman.zirvo", "calcite.zirvo");
    INI_PREF_SETUP(PREF_SAVE);   // the preferences file of an earlier run
    ASSERT_TRUE(fs::exists(folder_ + "VX.ini"));
    FILL_DISK(FILLER());
    const auto before = FILES_UNDER(folder_);
    ANSWER_QUESTIONS({IDYES});   // yes, overwrite
    COMMAND(IDM_SAVE);
    auto told = FAILURES();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, TTL_SAVE_ERROR);
    EXPECT_EQ(told[0].text.rfind(TXT_SAVE_WRITE_FAILED, 0), 0u) << told[0].text;
    EXPECT_TRUE(told[0].text.ends_with("calcite.zirvo")) << told[0].text;
    EXPECT_EQ(FILES_UNDER(folder_), before);

    QUESTIONS.clear();
    PREFERENCES.HKL_PEN_SIZE = 3;   // a change the file cannot take
    COMMAND(IDM_EXIT);
    told = FAILURES();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, TTL_PREFERENCES_NOT_WRITTEN);
    EXPECT_EQ(told[0].text, TEXT_NAMING_FILE(TXT_PREFERENCES_NOT_WRITTEN, folder_ + "VX.ini"));
    EXPECT_EQ(FILES_UNDER(folder_), before);
}

// Compiling the Raman library again on a full disk: one message naming the folder and the
// full disk, and the library compiled before stays whole, so it still searches.
TEST_F(FullDisk, CompileTellsOnceAndKeepsTheFormerLibrary) {
    COMMAND(IDM_MODE_RAMAN_LIBRARY);
    PUMP();
    ASSERT_NE(WINDOW_HANDLES.HSEARCH_PAGE, nullptr);
    for (const auto& e : fs::directory_iterator(std::string(VX_SOURCE_DIR) + "/examples/RamanLib"))
        ASSERT_TRUE(CopyFileA(("Z:" + e.path().string()).c_str(), (RAMAN_LIB_FOLDER + e.path().filename().string()).c_str(), FALSE));
    ANSWER_QUESTIONS();
    CREATE_SEARCH_LIB(LIB_COMPILE);
    PUMP();
    ASSERT_TRUE(QUESTIONS.empty()) << QUESTIONS[0].text;
    ASSERT_TRUE(fs::exists(NAME_INFO_PATH));
    FILL_DISK(FILLER());
    const auto before = FILES_UNDER(folder_);
    CREATE_SEARCH_LIB(LIB_COMPILE);
    PUMP();
    const auto told = FAILURES();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, TTL_RAMAN_LIBRARY);
    EXPECT_EQ(told[0].text, LIBRARY_NOT_COMPILED_TEXT(RAMAN_LIB_FOLDER, COMPILE_FAULT::DISK_FULL, "", LIBRARY_STATE::IN_STEP));
    EXPECT_EQ(FILES_UNDER(folder_), before);
}

// Two trims, the undo folder's disk full between them: the second trim is made and told
// once as one that cannot be undone; Undo does not skip it to an earlier state (which
// would lose it for good) until an edit is recorded again.
TEST_F(FullDisk, AnEditThatCannotBeRecordedIsMadeAndToldOnce) {
    OPEN_COPY_OF("examples/calcite_raman.zirvo", "calcite.zirvo");
    const int n = SPECDATA.NUMDATA[0];
    ASSERT_GT(n, 200);
    ANSWER_QUESTIONS();
    TRIM_RIGHT_AT(n - 10);   // with room: recorded
    ASSERT_TRUE(QUESTIONS.empty()) << QUESTIONS[0].text;
    ASSERT_EQ(SPECDATA.NUMDATA[0], n - 10);
    FILL_DISK(FILLER());
    TRIM_RIGHT_AT(n - 50);
    EXPECT_MADE_TOLD_ONCE_AND_KEPT(n - 50);   // not two edits back

    DeleteFileA(FILLER().c_str());   // room again: the next edit is recorded with the one before
    TRIM_RIGHT_AT(n - 60);
    EXPECT_EQ(FAILURES().size(), 1u);
    EXPECT_EQ(UNDO_REDO(), std::make_pair(true, false));
    COMMAND(IDM_UNDO);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], n - 10);
    COMMAND(IDM_REDO);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], n - 60);
}

// A spectrum opened while the undo folder's disk is full has no record: its first edit is
// made and told once as one that cannot be undone, and Undo does nothing; once there is
// room, the next edit registers it and can be undone, back to the first edit's result.
TEST_F(FullDisk, AnEditOfASpectrumOpenedOnAFullDiskIsToldOnce) {
    ASSERT_TRUE(CopyFileA(SOURCE_FILE("examples/calcite_raman.zirvo").c_str(), (folder_ + "calcite.zirvo").c_str(), FALSE));
    FILL_DISK(FILLER());
    ANSWER_QUESTIONS();
    WORK_FILE = folder_ + "calcite.zirvo";
    READ_SPECDATA_FILE(3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    ASSERT_TRUE(FAILURES().empty()) << FAILURES()[0].text;
    const int n = SPECDATA.NUMDATA[0];
    TRIM_RIGHT_AT(n - 10);
    EXPECT_MADE_TOLD_ONCE_AND_KEPT(n - 10);

    DeleteFileA(FILLER().c_str());
    TRIM_RIGHT_AT(n - 50);
    EXPECT_EQ(FAILURES().size(), 1u);
    EXPECT_EQ(UNDO_REDO(), std::make_pair(true, false));
    COMMAND(IDM_UNDO);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], n - 10);
}

// Refine on a full disk: the input file cannot be written, which the one message says
// naming it; the cell, the input file and the listing of the refinement before stay.
TEST_F(FullDisk, RefineTellsWhichFileAndKeepsCellInputAndListing) {
    PREFERENCES.WAVELENGTH1 = 1.540562f;
    PREFERENCES.WAVELENGTH2 = 1.544390f;
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    HKL_TOL = 0.3f;
    NUM_DIFF_FILES = CURRENT_DIFF = 0;
    REFINE_IN_PATH.clear();
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    ON_XRAY_RETUNE(RETUNE_SET_UP);
    const HWND page = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDD_XRAY_REFINE_PAGE), main_,
                                         xrayrefineproc, 0);
    ASSERT_NE(page, nullptr);
    WINDOW_HANDLES.HXRAY_REFINE_PAGE = page;
    auto press = [&](int id) {
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        PUMP();
    };
    auto cell_a = [&] {
        char text[64] = "";
        GetDlgItemTextA(page, IDC_XRR_CELL_A, text, sizeof text);
        return std::string(text);
    };
    WORK_FILE = SOURCE_FILE("examples/quartz_xray.zirvo");
    READ_SPECDATA_FILE(3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(SOURCE_FILE("examples/patterns.out"), lines));
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    ASSERT_TRUE(IMPORT_DIFF_BYTES(bytes));   // its pattern copies go to the disk too
    int halite = 0;
    for (int f = 1; f <= NUM_DIFF_FILES; ++f)
        if (TRIM(DIFF_FILE_ARRAYS.NAME[SLOT(f)]) == "Halite") halite = f;
    ASSERT_GT(halite, 0);
    DIFF_FILE_ARRAYS.ACTIVE[SLOT(halite)] = {1, 1};
    CURRENT_DIFF = halite;
    UPDATE_XRAY_REFINE_TAB(page);
    const double a = 5.63;   // measured peaks of a cubic cell
    const int hkl[][3] = {{2, 0, 0}, {1, 1, 1}, {2, 2, 0}, {3, 1, 1}};
    const float noise[] = {0.0f, 0.003f, -0.004f, 0.002f};
    for (int k = 0; k < 4; ++k) {
        const double d = a / std::sqrt(static_cast<double>(hkl[k][0] * hkl[k][0] + hkl[k][1] * hkl[k][1] + hkl[k][2] * hkl[k][2]));
        const float tt = static_cast<float>(2.0 * std::asin(1.540562 / (2.0 * d)) * 180.0 / 3.14159265358979323846);
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, tt + noise[k], 5.0f});
        if (k == 0) {
            UPDATE_XRAY_REFINE_TAB(page);
            press(IDC_XRR_REFINE);   // one peak: the cell solved directly
        }
    }
    press(IDC_XRR_RETUNE);
    ASSERT_EQ(CHECK_FOR_REFINE(halite), 2);
    ANSWER_QUESTIONS();
    press(IDC_XRR_REFINE);   // with room: input file and listing written
    ASSERT_TRUE(QUESTIONS.empty()) << QUESTIONS[0].text;
    const std::string input = folder_ + std::to_string(halite) + "_refine.DAT";
    ASSERT_TRUE(fs::exists(input));
    ASSERT_TRUE(fs::exists(folder_ + std::to_string(halite) + "_refineRefine.out"));
    const std::string refined = cell_a();

    FILL_DISK(FILLER());
    const auto before = FILES_UNDER(folder_);
    press(IDC_XRR_REFINE);
    const auto told = FAILURES();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text.find("empty"), std::string::npos) << told[0].text;
    EXPECT_NE(told[0].text.find("could not be written"), std::string::npos) << told[0].text;
    EXPECT_NE(told[0].text.find(std::to_string(halite) + "_refine.DAT"), std::string::npos) << told[0].text;
    EXPECT_EQ(cell_a(), refined);
    EXPECT_EQ(refined.rfind("5.63", 0), 0u) << refined;
    EXPECT_EQ(FILES_UNDER(folder_), before);

    DestroyWindow(page);
    WINDOW_HANDLES.HXRAY_REFINE_PAGE = nullptr;
    ON_XRAY_RETUNE(RETUNE_FREE);
    int zero = 0;
    bool ok = false;
    NUM_DIFF_FILES = CURRENT_DIFF = 0;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    MANAGE_PEAK_INFO(PEAKS_FREE);
}

// A read-only folder (the script made it and put a spectrum and a preferences file in
// it): Save and Exit say once which file they could not write, and both stay.
class ReadOnlyFolder : public AppTest {
  protected:
    ReadOnlyFolder() : AppTest("vx_readonly_") {}
    void SetUp() override {
        disk_ = MOUNTED_DISK("VX_READONLY_DISK");
        if (disk_.empty()) GTEST_SKIP() << "VX_READONLY_DISK" << NO_MOUNT;
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        AppTest::SetUp();
    }
    void BEFORE_START() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_ = disk_;
        PROGRAM_FOLDER = folder_;
        before_ = FILES_UNDER(folder_);
        ASSERT_TRUE(before_.count("calcite_raman.zirvo"));
        ASSERT_TRUE(before_.count("VX.ini"));
    }
    void TearDown() override {
        const std::string keep = folder_;
        folder_.clear();   // never removed: the script's read-only disk
        AppTest::TearDown();
        if (!disk_.empty()) EXPECT_EQ(FILES_UNDER(keep), before_);
    }
    std::string disk_;
    std::map<std::string, std::string> before_;
};

TEST_F(ReadOnlyFolder, SaveAndExitTellOnceAndKeepTheFiles) {
    WORK_FILE = folder_ + "calcite_raman.zirvo";
    READ_SPECDATA_FILE(3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    ANSWER_QUESTIONS({IDYES});
    COMMAND(IDM_SAVE);
    ASSERT_EQ(QUESTIONS.size(), 2u);   // overwrite?, then the failure
    EXPECT_EQ(QUESTIONS[1].title, TTL_SAVE_ERROR);
    EXPECT_TRUE(QUESTIONS[1].text.ends_with("calcite_raman.zirvo")) << QUESTIONS[1].text;
    QUESTIONS.clear();
    COMMAND(IDM_EXIT);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, TTL_PREFERENCES_NOT_WRITTEN);
    EXPECT_TRUE(QUESTIONS[0].text.ends_with("VX.ini")) << QUESTIONS[0].text;
    EXPECT_EQ(FILES_UNDER(folder_), before_);
}

}  // namespace
