// Print and Print Setup in the real main window under Wine, with the platform's print
// dialog played by the test: no printer is told, and a Print Setup choice is the next
// print's. (Printing a page on a real printer is in PaintingWin_test.cpp.)
#include "plot/PrintingWin.h"

#include <gtest/gtest.h>

#include <cderr.h>
#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"

namespace {

// What each call of the print dialog was asked: its flags, and the printer and
// orientation of the device blocks handed in.
struct DIALOG_CALL {
    DWORD flags;
    std::string device;
    short orientation;
};
std::vector<DIALOG_CALL> CALLS;
bool HAS_PRINTER = true;
bool FAIL_ALL = false;   // every call fails with PRINT_DIALOG_ERROR_HOOK

HGLOBAL DEVICE_NAMES(const char* device) {
    const std::size_t off = sizeof(DEVNAMES), len = std::strlen(device) + 1;
    HGLOBAL h = GlobalAlloc(GHND, off + 9 + len + 6);
    auto* names = static_cast<DEVNAMES*>(GlobalLock(h));
    char* base = reinterpret_cast<char*>(names);
    std::memcpy(base + off, "winspool", 9);
    std::memcpy(base + off + 9, device, len);
    std::memcpy(base + off + 9 + len, "FILE:", 6);
    names->wDriverOffset = static_cast<WORD>(off);
    names->wDeviceOffset = static_cast<WORD>(off + 9);
    names->wOutputOffset = static_cast<WORD>(off + 9 + len);
    GlobalUnlock(h);
    return h;
}
HGLOBAL DEVICE_MODE(const char* device, short orientation) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEA));
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(h));
    dm->dmSize = sizeof(DEVMODEA);
    std::strncpy(reinterpret_cast<char*>(dm->dmDeviceName), device, CCHDEVICENAME - 1);
    dm->dmFields = DM_ORIENTATION;
    dm->dmOrientation = orientation;
    GlobalUnlock(h);
    return h;
}

// The default printer is "Office" in portrait; Print Setup picks "Plotter Room" in
// portrait; the Print dialog notes what it is offered and is cancelled.
BOOL PLAY_PRINT_DIALOG(PRINTDLGA* d) {
    DIALOG_CALL call{d->Flags, "", 0};
    if (d->hDevNames) {
        auto* names = static_cast<DEVNAMES*>(GlobalLock(d->hDevNames));
        call.device = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
        GlobalUnlock(d->hDevNames);
    }
    if (d->hDevMode) {
        auto* dm = static_cast<DEVMODEA*>(GlobalLock(d->hDevMode));
        call.orientation = dm->dmOrientation;
        GlobalUnlock(d->hDevMode);
    }
    CALLS.push_back(call);
    if (!HAS_PRINTER || FAIL_ALL) return FALSE;
    if (d->Flags & PD_RETURNDEFAULT) {
        d->hDevNames = DEVICE_NAMES("Office");
        d->hDevMode = DEVICE_MODE("Office", DMORIENT_PORTRAIT);
        return TRUE;
    }
    if (d->Flags & PD_PRINTSETUP) {
        if (d->hDevNames) GlobalFree(d->hDevNames);
        if (d->hDevMode) GlobalFree(d->hDevMode);
        d->hDevNames = DEVICE_NAMES("Plotter Room");
        d->hDevMode = DEVICE_MODE("Plotter Room", DMORIENT_PORTRAIT);
        return TRUE;
    }
    return FALSE;   // the Print dialog: Cancel
}

class Printing : public AppTest {
  protected:
    Printing() : AppTest("vx_print_") {}
    void SetUp() override {
        FORGET_PRINT_SETUP();
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        WORK_FILE = std::string(VX_SOURCE_DIR) + "/examples/calcite_raman.zirvo";
        READ_SPECDATA_FILE(3);
        PUMP();
        ASSERT_EQ(NUM_SPECTRA, 1);
        CALLS.clear();
        HAS_PRINTER = true;
        FAIL_ALL = false;
        PRINT_DIALOG_ERROR_HOOK = 0;
        PRINT_DIALOG_HOOK = PLAY_PRINT_DIALOG;
    }
    void TearDown() override {
        PRINT_DIALOG_HOOK = nullptr;
        PRINT_DIALOG_ERROR_HOOK = 0;
        PRINT_OUTPUT_HOOK.clear();
        AppTest::TearDown();
        FORGET_PRINT_SETUP();
    }
    // Presses the tool bar's button for a command as the mouse does.
    void CLICK_TOOL(int id) {
        RECT r{};
        ASSERT_TRUE(SendMessageA(HTOOLBAR, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r)));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(HTOOLBAR, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(HTOOLBAR, WM_LBUTTONUP, 0, at);
        PUMP();
    }
};

}  // namespace

TEST_F(Printing, NoPrinterIsToldByPrintAndByTheToolBarButton) {
    HAS_PRINTER = false;
    ANSWER_QUESTIONS();
    COMMAND(IDM_PRINT);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "No printer is installed, so the plot cannot be printed.");
    EXPECT_EQ(QUESTIONS[0].title, "PRINT");
    CLICK_TOOL(IDM_PRINT);
    ASSERT_EQ(QUESTIONS.size(), 2u);
    EXPECT_EQ(QUESTIONS[1].text, QUESTIONS[0].text);
    for (const auto& c : CALLS) EXPECT_TRUE(c.flags & PD_RETURNDEFAULT);   // no Print dialog after it
}

TEST_F(Printing, PrintSetupChoiceIsUsedByTheFollowingPrints) {
    ANSWER_QUESTIONS();
    COMMAND(IDM_PRINT);   // no setup yet: the default printer, turned to landscape
    ASSERT_EQ(CALLS.size(), 2u);
    EXPECT_TRUE(CALLS[1].flags & PD_RETURNDC);
    EXPECT_EQ(CALLS[1].device, "Office");
    EXPECT_EQ(CALLS[1].orientation, DMORIENT_LANDSCAPE);

    COMMAND(IDM_PRINT_SETUP);
    ASSERT_EQ(CALLS.size(), 3u);
    EXPECT_TRUE(CALLS[2].flags & PD_PRINTSETUP);
    EXPECT_EQ(CALLS[2].device, "Office");   // it opens with the last job's printer
    for (int k = 0; k < 2; ++k) {           // this print and the next keep the choice
        COMMAND(IDM_PRINT);
        ASSERT_EQ(CALLS.size(), 4u + static_cast<std::size_t>(k));
        EXPECT_TRUE(CALLS.back().flags & PD_RETURNDC);
        EXPECT_EQ(CALLS.back().device, "Plotter Room");
        EXPECT_EQ(CALLS.back().orientation, DMORIENT_PORTRAIT);
    }
    EXPECT_TRUE(QUESTIONS.empty());
}

TEST_F(Printing, AFailingPrintOrPrintSetupDialogIsToldNotTakenAsCancel) {
    ANSWER_QUESTIONS();
    COMMAND(IDM_PRINT);   // Cancel (error 0): nothing said
    EXPECT_TRUE(QUESTIONS.empty());

    // the Print dialog fails: the default printer was found, the dialog itself failed
    PRINT_DIALOG_HOOK = [](PRINTDLGA* d) -> BOOL {
        if (!(d->Flags & PD_RETURNDEFAULT)) return FALSE;
        d->hDevNames = DEVICE_NAMES("Office");
        d->hDevMode = DEVICE_MODE("Office", DMORIENT_PORTRAIT);
        return TRUE;
    };
    PRINT_DIALOG_ERROR_HOOK = PDERR_PRINTERNOTFOUND;
    COMMAND(IDM_PRINT);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "The Print dialog failed (error 100B): nothing was printed.");
    EXPECT_EQ(QUESTIONS[0].title, "PRINT");

    PRINT_DIALOG_HOOK = PLAY_PRINT_DIALOG;
    FAIL_ALL = true;
    PRINT_DIALOG_ERROR_HOOK = CDERR_MEMALLOCFAILURE;
    COMMAND(IDM_PRINT_SETUP);
    ASSERT_EQ(QUESTIONS.size(), 2u);
    EXPECT_EQ(QUESTIONS[1].text, "The Print Setup dialog failed (error 9): nothing was changed.");
    COMMAND(IDM_PRINT);   // looking for the default printer fails for another reason than none
    ASSERT_EQ(QUESTIONS.size(), 3u);
    EXPECT_EQ(QUESTIONS[2].text, "The Print dialog failed (error 9): nothing was printed.");
    PRINT_DIALOG_ERROR_HOOK = PDERR_NODEFAULTPRN;   // no printer at all: said so as before
    COMMAND(IDM_PRINT);
    ASSERT_EQ(QUESTIONS.size(), 4u);
    EXPECT_EQ(QUESTIONS[3].text, "No printer is installed, so the plot cannot be printed.");
    PRINT_DIALOG_ERROR_HOOK = 0;   // Print Setup cancelled: nothing said
    COMMAND(IDM_PRINT_SETUP);
    EXPECT_EQ(QUESTIONS.size(), 4u);
}

TEST_F(Printing, APrinterThatCannotBeOpenedOrWrittenIsToldByName) {
    ANSWER_QUESTIONS();
    // the default printer "Office" does not exist on this machine
    PRINT_OUTPUT_HOOK = folder_ + "page.ps";
    COMMAND(IDM_PRINT);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "Printing on \"Office\" failed: the printer could not be opened.");
    EXPECT_EQ(QUESTIONS[0].title, "PRINT");

    // a real printer whose output cannot be written: told once, naming the printer (Wine
    // writes the output when the document ends, Windows when it starts)
    PRINT_DIALOG_HOOK = nullptr;
    FORGET_PRINT_SETUP();
    PRINTDLGA probe{};
    probe.lStructSize = sizeof probe;
    probe.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(&probe)) GTEST_SKIP() << "no printer in this Wine prefix";
    std::string printer;
    if (auto* names = static_cast<DEVNAMES*>(GlobalLock(probe.hDevNames))) {
        printer = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
        GlobalUnlock(probe.hDevNames);
    }
    if (probe.hDevMode) GlobalFree(probe.hDevMode);
    if (probe.hDevNames) GlobalFree(probe.hDevNames);
    PRINT_OUTPUT_HOOK = folder_ + "no such folder\\page.ps";
    QUESTIONS.clear();
    COMMAND(IDM_PRINT);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    const std::string told = QUESTIONS[0].text, head = "Printing on \"" + printer + "\" failed: the document could not be ";
    EXPECT_TRUE(told == head + "started." || told == head + "finished.") << told;
    EXPECT_FALSE(std::filesystem::exists(folder_ + "no such folder"));

    PRINT_OUTPUT_HOOK = folder_ + "page.ps";   // the same printer with a writable output prints
    QUESTIONS.clear();
    COMMAND(IDM_PRINT);
    EXPECT_TRUE(QUESTIONS.empty());
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(folder_ + "page.ps", ec), 1000u) << ec.message();
}
