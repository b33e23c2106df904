// The spectrum dialogs and saving, on the real main window, driven with messages.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/DataTypeFuncsWin.h"
#include "spectra/SpecDataFileExportWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "spectra/SpecDataScaleDialogWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Names the save dialog "returns" in turn; none left is a cancel.
std::vector<std::string> NAMES;
int DIALOGS_SHOWN = 0;
// Matches SAVEAS_DIALOG_HOOK: true leaves the chosen path in `name`, false leaves `name`
// untouched. Each name is used up when returned, so a Save As that asks again gets the next one.
bool CHOOSE(std::string& name) {
    ++DIALOGS_SHOWN;
    if (NAMES.empty()) return false;
    name = NAMES.front();
    NAMES.erase(NAMES.begin());
    return true;
}

// Runs each test on the main window with an empty collection. The collection, the names and the
// dialog count are globals, so SetUp and TearDown reset them between tests.
class SpectrumDialogs : public AppTest {
  protected:
    SpectrumDialogs() : AppTest("vx_dlg_") {}
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        ANSWER_QUESTIONS();
        NAMES.clear();
        DIALOGS_SHOWN = 0;
        // GET_SAVEAS_FILENAME returns this hook's answer before it builds a real file dialog,
        // which would wait for a user.
        SAVEAS_DIALOG_HOOK = CHOOSE;
    }
    void TearDown() override {
        AppTest::TearDown();
        SAVEAS_DIALOG_HOOK = nullptr;
        // Releasing the arrays does not stand alone here: the count and the primary slot are
        // zeroed with it, since the save code checks all three before it touches a spectrum.
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
    }
    // Writes a spectrum file into the scratch folder and adds it to the collection.
    std::string ADD(const std::string& file, const std::string& text, bool replace = false) {
        const std::string path = folder_ + file;
        EXPECT_TRUE(WRITE_FILE_BYTES(path, text));
        EXPECT_EQ(LOAD_SPECTRUM_FILE(path, replace), SPEC_READ_STATUS::LOADED);
        return path;
    }
    // The spectrum commands act on the slot under the mouse, so it is set before the command goes
    // out. The result is null when no window of that title opened, which callers assert before
    // using the handle.
    HWND OPEN(int command, int slot, const char* title) {
        MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = slot;
        COMMAND(command);
        PUMP();
        return FIND_OWN_WINDOW(nullptr, title);
    }
    // Sends the notification straight to the dialog, not to the button, so it arrives even when
    // the button is disabled. It does not change the button's own check state.
    static void CLICK(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static int POS(HWND dialog) {
        return static_cast<int>(SendDlgItemMessageA(dialog, IDC_SCALE_SLIDER, TBM_GETPOS, 0, 0));
    }
    // TBM_SETPOS moves the thumb without notifying the dialog, so the release that a user's mouse
    // would cause is made by hand.
    static void RELEASE_SLIDER(HWND dialog) {
        NMHDR h{GetDlgItem(dialog, IDC_SCALE_SLIDER), IDC_SCALE_SLIDER, static_cast<UINT>(NM_RELEASEDCAPTURE)};
        SendMessageA(dialog, WM_NOTIFY, IDC_SCALE_SLIDER, reinterpret_cast<LPARAM>(&h));
    }
    // Takes a slot counted from 1, while the arrays count from 0: slot 2 is the element [1] that
    // the tests set directly.
    static float FACTOR(int slot) { return SPECDATA.SCALE_FACT[SLOT(slot)]; }
};

TEST_F(SpectrumDialogs, ScaleStepsSlideTrueSizeAndNormalize) {
    ADD("one.txt", "1 0\n2 1000\n");
    ADD("two.txt", "1 0\n2 1000\n");
    HWND dlg = OPEN(IDM_ADJUST_SCALE, 2, "Scale: two");
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(MODE_FLAGS.SCALE_DLG_OPEN);
    // The range is kept beyond one dialog, so these limits hold only while nothing earlier in the
    // run has widened it.
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_SCALE_SLIDER, TBM_GETRANGEMIN, 0, 0), -50);
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_SCALE_SLIDER, TBM_GETRANGEMAX, 0, 0), 50);
    EXPECT_EQ(POS(dlg), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_SCALE_DOWN)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_SCALE_UP)));

    // Each click moves one position and the factor is e^(position/25), so 50 clicks give e^2 =
    // 7.389 and reach the upper end, where Up is disabled.
    for (int i = 0; i < 50; ++i) CLICK(dlg, IDC_SCALE_UP);
    EXPECT_FLOAT_EQ(FACTOR(2), 7.3890561f);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_SCALE_UP)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_SCALE_DOWN)));
    // This click gets past the disabled button, so the dialog itself must hold the position at 50.
    CLICK(dlg, IDC_SCALE_UP);
    EXPECT_EQ(POS(dlg), 50);
    EXPECT_EQ(FACTOR(1), 1.0f);   // only the dialog's spectrum changes

    // A thumb moved by keys changes nothing until released; steps start from the thumb.
    SendDlgItemMessageA(dlg, IDC_SCALE_SLIDER, TBM_SETPOS, TRUE, 10);
    // Focus changes arrive as WM_COMMAND with the same button id, so the dialog has to look at the
    // notification code. The factor still belongs to position 50 although the thumb stands at 10.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_SCALE_DOWN, BN_SETFOCUS), 0);   // not a click
    EXPECT_FLOAT_EQ(FACTOR(2), 7.3890561f);
    RELEASE_SLIDER(dlg);
    EXPECT_FLOAT_EQ(FACTOR(2), 1.4918247f);   // e^(10/25)
    CLICK(dlg, IDC_SCALE_DOWN);
    EXPECT_FLOAT_EQ(FACTOR(2), 1.4333294f);   // e^(9/25)

    CLICK(dlg, IDC_SCALE_TRUE);
    EXPECT_EQ(FACTOR(2), 1.0f);
    EXPECT_EQ(POS(dlg), 0);

    // Slot 2 a thousandth of slot 1's range: factor 1000, position 173, range -230..230.
    SPECDATA.Y_EXTREMES[1] = {0.0f, 1.0f};
    // Slot 1 spans 1000 and slot 2 now spans 1, hence the factor 1000. 25 * ln(1000) = 172.7
    // rounds to position 173, but the factor stays exact: recomputed from 173 it would be about
    // 1012.
    CLICK(dlg, IDC_SCALE_NORMALIZE);
    EXPECT_FLOAT_EQ(FACTOR(2), 1000.0f);
    EXPECT_EQ(POS(dlg), 173);
    EXPECT_EQ(SCALE_SLIDER_MIN, -230);
    EXPECT_EQ(SCALE_SLIDER_MAX, 230);
    CLICK(dlg, IDCANCEL);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_FALSE(MODE_FLAGS.SCALE_DLG_OPEN);
    dlg = OPEN(IDM_ADJUST_SCALE, 1, "Scale: one");   // the widened range stays for the run
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_SCALE_SLIDER, TBM_GETRANGEMAX, 0, 0), 230);
}

TEST_F(SpectrumDialogs, ScaleFollowsItsSpectrumAndClosesWhenItGoes) {
    ADD("one.txt", "1 0\n2 10\n");
    ADD("two.txt", "1 0\n2 10\n");
    HWND dlg = OPEN(IDM_ADJUST_SCALE, 2, "Scale: two");
    ASSERT_NE(dlg, nullptr);
    DELETE_SPECDATA_FILE(1);   // "two" moves to slot 1
    MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = 5;   // the mouse wanders
    CLICK(dlg, IDC_SCALE_UP);
    // One step up from position 0 is e^(1/25), and it lands on slot 1 because the dialog follows
    // its spectrum, not the mouse.
    EXPECT_FLOAT_EQ(FACTOR(1), 1.0408108f);
    EXPECT_EQ(SCALE_DLG_SPEC(), 1);
    ADD("three.txt", "1 0\n2 10\n", true);   // the collection replaced
    // Messages are pumped until the window is gone, so the test does not require it to close
    // within the load itself.
    EXPECT_TRUE(PUMP_UNTIL([&] { return !IsWindow(dlg); }));
    EXPECT_FALSE(MODE_FLAGS.SCALE_DLG_OPEN);
    // The new spectrum in slot 1 must not inherit the 1.04 set for the one it replaced.
    EXPECT_EQ(FACTOR(1), 1.0f);
}

TEST_F(SpectrumDialogs, AdjustDataTypeShowsAndSetsTheTypeOfItsSpectrum) {
    ADD("plain.txt", "1 0\n2 10\n");
    ADD("other.txt", "1 0\n2 10\n");
    HWND dlg = OPEN(IDM_ADJUST_DATA_TYPE, 1, "Adjust Data Type");
    ASSERT_NE(dlg, nullptr);
    for (int id : {IDC_DTYPE_RAMAN, IDC_DTYPE_XRAY_ANGLE, IDC_DTYPE_XRAY_ENERGY})
        EXPECT_EQ(IsDlgButtonChecked(dlg, id), BST_UNCHECKED);
    // OK with no button checked leaves the spectrum untyped instead of choosing a type for it.
    CLICK(dlg, IDOK);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(SPECDATA.DTYPE[0], DTYPE_UNTYPED);

    SPECDATA.DTYPE[1] = DTYPE_XRAY_ENERGY;
    dlg = OPEN(IDM_ADJUST_DATA_TYPE, 2, "Adjust Data Type");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_DTYPE_XRAY_ENERGY), BST_CHECKED);
    SendDlgItemMessageA(dlg, IDC_DTYPE_RAMAN, BM_CLICK, 0, 0);   // the group unchecks the others
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_DTYPE_XRAY_ENERGY), BST_UNCHECKED);
    CLICK(dlg, IDOK);
    EXPECT_EQ(SPECDATA.DTYPE[1], DTYPE_RAMAN);

    // The primary spectrum made energy-dispersive: no K-alpha doublet.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    dlg = OPEN(IDM_ADJUST_DATA_TYPE, 1, "Adjust Data Type");
    ASSERT_NE(dlg, nullptr);
    // BM_CLICK goes to the radio button, which checks itself; CLICK would only notify the dialog
    // and leave the choice unchanged.
    SendDlgItemMessageA(dlg, IDC_DTYPE_XRAY_ENERGY, BM_CLICK, 0, 0);
    CLICK(dlg, IDCANCEL);   // Cancel changes nothing
    EXPECT_EQ(SPECDATA.DTYPE[0], DTYPE_UNTYPED);
    dlg = OPEN(IDM_ADJUST_DATA_TYPE, 1, "Adjust Data Type");
    SendDlgItemMessageA(dlg, IDC_DTYPE_XRAY_ENERGY, BM_CLICK, 0, 0);
    CLICK(dlg, IDOK);
    EXPECT_EQ(SPECDATA.DTYPE[0], DTYPE_XRAY_ENERGY);
    EXPECT_EQ(PREFERENCES.DOUBLET_MODE, DOUBLET_SINGLET);

    // A dialog whose spectrum is deleted closes instead of typing the next one.
    dlg = OPEN(IDM_ADJUST_DATA_TYPE, 2, "Adjust Data Type");
    ASSERT_NE(dlg, nullptr);
    DELETE_SPECDATA_FILE(2);
    EXPECT_TRUE(PUMP_UNTIL([&] { return !IsWindow(dlg); }));
}

TEST_F(SpectrumDialogs, SaveWritesThePrimarySpectrumToItsOwnFile) {
    const std::string a = ADD("a.txt", "1 1\n2 2\n");
    // The header lines and the type are there to be lost: the saved file holds the two points
    // only.
    const std::string b = ADD("b b.txt", "##NAMES=B\n<COM>\n<COM>\ndtype: RAMAN\n</COM>\n100.0, 2.5\n101.5, 0\n");
    const std::string c = ADD("c.txt", "5 5\n");
    PRIMARY_SPEC = 2;
    WORK_FILE = c;   // opened last: Save must not write here
    ANSWERS = {IDYES};
    COMMAND(IDM_SAVE);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, "Save");
    // Holds as long as the scratch path is short enough to be shown whole, since the question
    // shortens long paths.
    EXPECT_EQ(QUESTIONS[0].text, "Are You Sure You Want To Overwrite The Data?\n" + b);
    EXPECT_EQ(QUESTIONS[0].style, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(READ_FILE_BYTES(b), "   100.0000    ,   2.500000    \r\n   101.5000    ,  0.0000000E+00\r\n");
    EXPECT_EQ(READ_FILE_BYTES(c), "5 5\n");
    EXPECT_EQ(DIALOGS_SHOWN, 0);

    // No: Save As instead; the default extension the dialog adds is taken off.
    QUESTIONS.clear();
    ANSWERS = {IDNO};
    // The last four characters, ".*.*", are cut off, leaving "new". No such file exists yet, so
    // the single No above is the only answer needed.
    NAMES = {folder_ + "new.*.*"};
    COMMAND(IDM_SAVE);
    EXPECT_EQ(DIALOGS_SHOWN, 1);
    EXPECT_EQ(READ_FILE_BYTES(folder_ + "new"), READ_FILE_BYTES(b));
    EXPECT_EQ(OUTPUTFILENAME, folder_ + "new");
    EXPECT_EQ(READ_FILE_BYTES(a), "1 1\n2 2\n");
}

TEST_F(SpectrumDialogs, SaveAsAsksAboutExistingFilesAndReportsFailures) {
    ANSWERS = {IDOK};
    // The missing spectrum is reported before the path is looked at, so the empty path that Save
    // passes does not give the filename message.
    COMMAND(IDM_SAVE);   // nothing loaded
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "ERROR WITH INCOMING DATA, FILE NOT WRITTEN");
    EXPECT_EQ(QUESTIONS[0].title, "ERROR");

    ADD("a.txt", "1 0\n2 10\n");
    const std::string taken = folder_ + "taken.txt";
    WRITE_FILE_BYTES(taken, "keep");
    QUESTIONS.clear();
    ANSWERS = {IDNO, IDYES};   // No: the dialog again; Yes on the second ask
    NAMES = {taken, taken};
    COMMAND(IDM_SAVE_AS);
    EXPECT_EQ(DIALOGS_SHOWN, 2);
    ASSERT_EQ(QUESTIONS.size(), 2u);
    EXPECT_EQ(QUESTIONS[0].text, "The File Selected Already Exists, Would You Still Like To Save?");
    EXPECT_EQ(QUESTIONS[0].title, "File Exists");
    EXPECT_EQ(READ_FILE_BYTES(taken), "   1.000000    ,  0.0000000E+00\r\n   2.000000    ,   10.00000    \r\n");

    QUESTIONS.clear();
    // The target does not exist, so no overwrite question comes first and the filename error is
    // the only message.
    NAMES = {folder_ + "no such folder\\x.txt"};
    COMMAND(IDM_SAVE_AS);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "ERROR WITH FILENAME, FILE NOT WRITTEN");

    // the write itself fails (the disk fills up): one message that names the file, and nothing in its place
    FAIL_TEXT_WRITES_HOOK = 1;
    QUESTIONS.clear();
    ANSWERS = {IDYES};
    NAMES = {taken};
    const auto kept = READ_FILE_BYTES(taken);
    COMMAND(IDM_SAVE_AS);
    // The hook is back at 0, which shows that the failure was used up by this save.
    EXPECT_EQ(FAIL_TEXT_WRITES_HOOK, 0);
    // The first question asks about the existing file, the second reports the failure.
    ASSERT_EQ(QUESTIONS.size(), 2u);
    EXPECT_EQ(QUESTIONS[1].text.rfind("ERROR WRITING DATA, FILE NOT WRITTEN\n", 0), 0u) << QUESTIONS[1].text;
    EXPECT_TRUE(QUESTIONS[1].text.ends_with("\\taken.txt")) << QUESTIONS[1].text;   // a long path keeps its end
    EXPECT_EQ(QUESTIONS[1].title, "ERROR");
    EXPECT_EQ(READ_FILE_BYTES(taken), kept);

    QUESTIONS.clear();
    // NAMES was emptied by the save before, so CHOOSE cancels.
    COMMAND(IDM_SAVE_AS);   // cancelled: nothing asked or written
    EXPECT_TRUE(QUESTIONS.empty());
}

TEST_F(SpectrumDialogs, NotepadStartsOnlyForAFileThatExists) {
    const std::string path = ADD("with blank.txt", "1 0\n2 10\n");
    EXPECT_EQ(DISPLAY_FILE_IN_NOTEPAD(folder_ + "missing.txt"), 0u);
    // The outer blanks must be trimmed and the inner one kept within the quotes.
    const DWORD id = DISPLAY_FILE_IN_NOTEPAD("  " + path + "  ");
    ASSERT_NE(id, 0u);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    ASSERT_NE(process, nullptr);
    // A wait of zero only polls: a timeout means that the process has not ended.
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));   // running
    TerminateProcess(process, 0);
    // TerminateProcess returns before the process is gone, so its end is awaited, for at most five
    // seconds.
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

}  // namespace
