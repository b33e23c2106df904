// Print and Print Setup in the real main window under Wine, with the platform's print
// dialog played by the test: no printer is told, and a Print Setup choice is the next
// print's. (Printing a page on a real printer is in PaintingWin_test.cpp.)
#include "plot/PrintingWin.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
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
    if (!HAS_PRINTER) return FALSE;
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
        PRINT_DIALOG_HOOK = PLAY_PRINT_DIALOG;
    }
    void TearDown() override {
        PRINT_DIALOG_HOOK = nullptr;
        AppTest::TearDown();
        FORGET_PRINT_SETUP();
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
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
