// The About box and the Preferences dialog on the real main window, driven with messages.
#include "shell/PreferencesDialogWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "resources/resource.h"
#include "shell/VeldrimaxWin.h"
#include "shell/WindowsFunctionsWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
class ShellDialogs : public AppTest {
  protected:
    ShellDialogs() : AppTest("vx_pref_") {}
};

// Gives at most 255 characters; the buffer starts empty, so a missing control reads as "".
std::string TEXT_OF(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// What the About box showed, read while it runs its own modal loop.
struct ABOUT_SEEN {
    // Stays false if the callback never met the box, which tells that case from a box with empty
    // texts.
    bool found = false;
    std::string texts[4];
    LONG description_height = 0;
    bool description_font_own = false;
    RECT box{};
} SEEN;

// A timer callback does the reading because COMMAND(IDM_ABOUT) blocks the test; the box's own
// message loop dispatches the ticks. A tick that finds no box yet returns, and the next one tries
// again. Results go to SEEN, since a timer callback has no parameter for the test's own data.
void CALLBACK READ_AND_CLOSE_ABOUT(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND about = FIND_OWN_WINDOW(nullptr, "About Veldrimax");
    if (!about) return;
    // Stopped at the first find, so no later tick reads the box again.
    KillTimer(nullptr, timer);
    SEEN.found = true;
    // Relies on the four text controls having consecutive ids from IDC_ABOUT_TITLE on.
    for (int i = 0; i < 4; ++i) SEEN.texts[i] = TEXT_OF(about, IDC_ABOUT_TITLE + i);
    const auto font = reinterpret_cast<HFONT>(SendDlgItemMessageA(about, IDC_ABOUT_DESCRIPTION, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    // WM_GETFONT gives null for a control that uses the system font; the height then stays 0 and
    // the test's check for 14 fails.
    if (font && GetObjectA(font, sizeof lf, &lf)) SEEN.description_height = lf.lfHeight;
    SEEN.description_font_own = font != reinterpret_cast<HFONT>(SendDlgItemMessageA(about, IDC_ABOUT_TITLE, WM_GETFONT, 0, 0));
    GetWindowRect(about, &SEEN.box);
    SendMessageA(about, WM_COMMAND, IDCANCEL, 0);   // Escape or the close box
}

TEST_F(ShellDialogs, AboutBoxTakesItsDescriptionFromTheVersionBlock) {
    SEEN = {};
    // Must be set before the command, which does not return while the box is open. With no window
    // given, the system picks the timer id and hands it to the callback, which needs it for
    // KillTimer.
    SetTimer(nullptr, 0, 50, READ_AND_CLOSE_ABOUT);
    COMMAND(IDM_ABOUT);   // returns when the box has ended
    ASSERT_TRUE(SEEN.found);
    EXPECT_EQ(SEEN.texts[0], "ZIRVO Project");
    EXPECT_EQ(SEEN.texts[1], "Veldrimax Application");
    EXPECT_EQ(SEEN.texts[2], "Version: May 19, 2008");
    EXPECT_FALSE(SEEN.texts[3].empty());
    EXPECT_EQ(SEEN.description_height, 14);
    EXPECT_TRUE(SEEN.description_font_own);
    RECT m{};
    GetWindowRect(main_, &m);
    // Compares the horizontal centres only; the 2 pixels leave room for halving odd sums.
    EXPECT_NEAR((SEEN.box.left + SEEN.box.right) / 2, (m.left + m.right) / 2, 2);
    EXPECT_FALSE(IsWindow(FIND_OWN_WINDOW(nullptr, "About Veldrimax")));
}

TEST_F(ShellDialogs, PreferencesApplyAtOnceAndCancelRestores) {
    PREFERENCES.HKL_PEN_SIZE = 1;
    PREFERENCES.PEAK_PEN_SIZE = 2;
    COMMAND(IDM_PREFERENCES);
    HWND dlg = PREFERENCES_DIALOG();
    ASSERT_NE(dlg, nullptr);
    COMMAND(IDM_PREFERENCES);   // a second command brings the same dialog forward
    EXPECT_EQ(PREFERENCES_DIALOG(), dlg);
    char tab[32] = "";
    TCITEMA item{TCIF_TEXT, 0, 0, tab, sizeof tab, 0, 0};
    SendDlgItemMessageA(dlg, IDC_PREF_TAB, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(tab, "X-ray");
    HWND page = PREFERENCES_XRAY_PAGE();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(TEXT_OF(page, IDC_PREF_HKL_SIZE), "1");
    EXPECT_EQ(TEXT_OF(page, IDC_PREF_PEAK_SIZE), "2");

    // Moves the control, then sends the page the WM_VSCROLL a user's click would cause. page is
    // captured by reference, so after the dialog is opened again the same lambda drives the new
    // page.
    auto spin = [&](int id, int pos) {
        HWND control = GetDlgItem(page, id);
        SendMessageA(control, UDM_SETPOS32, 0, pos);
        SendMessageA(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(control));
    };
    spin(IDC_PREF_PEAK_SPIN, 3);
    EXPECT_EQ(PREFERENCES.PEAK_PEN_SIZE, 3);   // at once
    EXPECT_EQ(TEXT_OF(page, IDC_PREF_PEAK_SIZE), "3");
    spin(IDC_PREF_HKL_SPIN, 5);
    EXPECT_EQ(PREFERENCES.HKL_PEN_SIZE, 5);
    // By now the widths are 3 and 5; Cancel must bring back 2 and 1, the values held when the
    // dialog opened.
    SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(PREFERENCES.HKL_PEN_SIZE, 1);
    EXPECT_EQ(PREFERENCES.PEAK_PEN_SIZE, 2);
    EXPECT_EQ(PREFERENCES_DIALOG(), nullptr);
    // Checked through the local copy of the handle, because PREFERENCES_XRAY_PAGE() is already
    // null here.
    EXPECT_FALSE(IsWindow(page));

    PREFERENCES.PEAK_PEN_SIZE = 9;   // from a hand-edited file: shown limited
    COMMAND(IDM_PREFERENCES);
    dlg = PREFERENCES_DIALOG();
    // Fetched anew, since the first page was destroyed with its dialog.
    page = PREFERENCES_XRAY_PAGE();
    EXPECT_EQ(TEXT_OF(page, IDC_PREF_PEAK_SIZE), "5");
    // Moves only the HKL spin, from 1 to 2; PEAK_PEN_SIZE keeps its 9, as showing a width limited
    // does not change it.
    spin(IDC_PREF_HKL_SPIN, 2);
    SendMessageA(dlg, WM_COMMAND, IDOK, 0);   // Finished keeps the new widths
    EXPECT_EQ(PREFERENCES.HKL_PEN_SIZE, 2);
    EXPECT_EQ(PREFERENCES_DIALOG(), nullptr);
}

}  // namespace
