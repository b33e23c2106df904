// The panel's pages and the X-Ray page's four pages as the user sees them: real mouse
// clicks and keys (SendInput) on the tabs, the chosen tab again, the plot, the overview
// strip, the main window's caption and tool bar, the panel's caption, a message box of
// the program and another program's window; after each, the chosen page must be the
// window under the mouse at its centre and its controls must be on the screen. The
// program runs in Wine's virtual desktop and on a desktop of its own under a window
// manager. It reads the screen and moves the mouse, so it runs alone.
//
// With VX_SCREENSHOT_DIR set (a folder), the screen right after a click in the plot on
// each of the X-Ray page's tabs is saved there as xray-tab-<name>.bmp.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray-peaks/XrayPeakDataManagerWin.h"
#include "xray/XrayDialogBoxWin.h"
#include "tests/WinTestSupport.h"

namespace {
POINT CENTRE(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT SCREEN_RECT(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// A region's box in screen pixels.
RECT SCREEN_BOX(HRGN region) {
    RECT r{};
    GetRgnBox(region, &r);
    MapWindowPoints(WINDOW_HANDLES.HWND_MAIN, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Left clicks at a screen point, with time before for the windows to settle and after
// for the input to arrive (nothing to wait for by name).
void CLICK(POINT at, int clicks = 1) {
    PUMP_FOR(50);
    REAL_CLICK(at, clicks);
    PUMP_FOR(200);
}

// A key with Alt held, through the input queue.
void ALT_KEY(WORD key) {
    INPUT in[4]{};
    for (auto& i : in) i.type = INPUT_KEYBOARD;
    in[0].ki.wVk = VK_MENU;
    in[1].ki.wVk = key;
    in[2].ki.wVk = key;
    in[2].ki.dwFlags = KEYEVENTF_KEYUP;
    in[3].ki.wVk = VK_MENU;
    in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, in, sizeof(INPUT));
}

// Pixels of the screen rectangle r darker than mid-grey: text, frames and edges of
// controls. An unpainted page, or the empty inside of the tab control, has almost none.
int DARK_PIXELS(const RECT& r) {
    const auto px = GRAB_SCREEN(r);
    int dark = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i] + px[i + 1] + px[i + 2] < 3 * 128) ++dark;
    return dark;
}

// Saves the whole screen as <VX_SCREENSHOT_DIR>\<name>.bmp when that folder is given.
void SAVE_SCREEN(const std::string& name) {
    const char* dir = std::getenv("VX_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    const std::string path = std::string(dir) + "\\" + name + ".bmp";
    EXPECT_TRUE(SAVE_SCREEN_BMP({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, path))
        << "could not write " << path;
}

// Wine shows the program on a desktop of its own (no virtual desktop), where a window
// manager draws and handles the main window's caption.
bool OWN_DESKTOP() {
    char value[64] = "";
    DWORD size = sizeof value;
    return RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer", "Desktop", RRF_RT_REG_SZ, nullptr, value,
                        &size) != ERROR_SUCCESS;
}

bool OURS(HWND w) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return pid == GetCurrentProcessId();
}

// The window is the one under the mouse at its centre (or a window inside it).
bool ON_TOP_AT_CENTRE(HWND page) {
    HWND hit = WindowFromPoint(CENTRE(SCREEN_RECT(page)));
    return hit == page || IsChild(page, hit);
}

std::string NAME_OF(HWND w) {
    char cls[64] = "";
    GetClassNameA(w, cls, 64);
    const RECT r = SCREEN_RECT(w);
    return std::to_string((long long)(INT_PTR)w) + (IsWindowVisible(w) ? "V" : "h") + "[" + cls + " " +
           std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

// For a failure: the window hit at the page's centre, the page, and this program's
// top-level windows from the top down (V visible, h hidden).
std::string DESCRIBE(HWND page) {
    HWND hit = WindowFromPoint(CENTRE(SCREEN_RECT(page)));
    std::string s = "page " + NAME_OF(page) + " hit " + NAME_OF(hit) + " root " + NAME_OF(GetAncestor(hit, GA_ROOT)) +
                    " panel " + NAME_OF(WINDOW_HANDLES.HPANEL) + "\n order:";
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        if (OURS(w)) s += " " + NAME_OF(w);
    return s;
}

// Notepad, started by its full path, ended by its process when the test ends.
class Notepad {
  public:
    Notepad() {
        char dir[MAX_PATH] = "";
        GetSystemDirectoryA(dir, MAX_PATH);
        std::string command = std::string("\"") + dir + "\\notepad.exe\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
        PUMP_UNTIL([&] { return (window_ = FIND()) != nullptr; }, 60000);
    }
    Notepad(const Notepad&) = delete;
    Notepad& operator=(const Notepad&) = delete;
    ~Notepad() {
        if (!pi_.hProcess) return;
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 10000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    HWND window() const { return window_; }

  private:
    HWND FIND() const {
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == pi_.dwProcessId && IsWindowVisible(w) && !GetWindow(w, GW_OWNER)) return w;
        }
        return nullptr;
    }
    PROCESS_INFORMATION pi_{};
    HWND window_ = nullptr;
};

class PagesOnScreen : public AppTest {
  protected:
    PagesOnScreen() : AppTest("vx_pagescreen_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        MODE_FLAGS.STARTUP_FILE = false;
        SetWindowPos(main_, nullptr, 0, 0, 1200, 760, SWP_NOZORDER);
        PUMP();
        WORK_FILE = EXAMPLE("quartz_xray.zirvo");
        READ_SPECDATA_FILE(3);
        PUMP();
        ASSERT_GE(NUM_SPECTRA, 1);
        COMMAND(IDM_MODE_XRAY);
        PUMP();
        ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
        // enough peaks for the list to scroll
        for (int i = 0; i < 40; ++i)
            MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, 20.0f + 1.5f * float(i), 5.0f});
        UPDATE_REFINE_PEAK_LISTVIEW();
        PUMP();
    }
    static void CLICK_TAB(HWND tab, int index) {
        RECT r{};
        TabCtrl_GetItemRect(tab, index, &r);
        MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&r), 2);
        CLICK(CENTRE(r));
    }
    // A click in the lower part of the peak list's vertical scroll bar: a page down.
    static void SCROLL_PEAK_LIST() {
        const RECT r = SCREEN_RECT(WINDOW_HANDLES.HXRAY_PEAK_LIST);
        const int bar = GetSystemMetrics(SM_CXVSCROLL);
        CLICK({r.right - 2 - bar / 2, r.bottom - 2 - bar - 2 * bar});
    }
    // A point on the main window's caption, left of the panel. On a desktop of its own the
    // window manager owns the caption, which input sent through Wine cannot reach; there
    // the status bar stands in for it (a click on the main window outside the plot).
    POINT MAIN_CAPTION() const {
        if (OWN_DESKTOP()) {
            const RECT s = SCREEN_RECT(HSTATUS_BAR);
            return {s.left + 40, (s.top + s.bottom) / 2};
        }
        RECT r = SCREEN_RECT(main_);
        return {r.left + 300, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    }
    // A point on the panel's caption.
    static POINT PANEL_CAPTION() {
        RECT r = SCREEN_RECT(WINDOW_HANDLES.HPANEL);
        return {r.left + 40, r.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYSMCAPTION) / 2};
    }
    // The panel lies above the main window: its "Finished" button is the window under
    // the mouse at the button's centre.
    static void EXPECT_PANEL_IN_FRONT(const std::string& what) {
        HWND finished = GetDlgItem(WINDOW_HANDLES.HPANEL, IDOK);
        EXPECT_TRUE(PUMP_UNTIL([&] { return WindowFromPoint(CENTRE(SCREEN_RECT(finished))) == finished; }, 3000))
            << what << ": the panel is behind another window " << DESCRIBE(finished);
    }
    // `page` is shown, alone among `pages`, under the mouse at its centre, with its
    // controls on the screen; `what` names the step.
    static void EXPECT_SHOWN(const std::vector<HWND>& pages, HWND page, const std::string& what) {
        for (HWND p : pages) EXPECT_EQ(IsWindowVisible(p) != FALSE, p == page) << what;
        EXPECT_TRUE(PUMP_UNTIL([&] { return ON_TOP_AT_CENTRE(page); }, 3000))
            << what << ": page under another window " << DESCRIBE(page);
        int dark = 0;
        EXPECT_TRUE(PUMP_UNTIL([&] { return (dark = DARK_PIXELS(SCREEN_RECT(page))) > 300; }, 3000))
            << what << ": only " << dark << " dark pixels where the page should be";
    }
    static std::vector<HWND> SUBPAGES() {
        const auto& w = WINDOW_HANDLES;
        return {w.HXRAY_REFINE_PAGE, w.HXRAY_PEAKED_PAGE, w.HXRAY_IMPORT_PAGE, w.HXRAY_PREF_PAGE};
    }
    static std::vector<HWND> PANEL_PAGES() {
        const auto& w = WINDOW_HANDLES;
        return {w.HFILEMANAGER_PAGE, w.HSPECEDIT_PAGE, w.HSEARCH_PAGE, w.HXRAY_PAGE};
    }
    static HWND CHOSEN_SUBPAGE() { return SUBPAGES()[static_cast<std::size_t>(WINDOW_HANDLES.XRAY_PAGE_NO - 1)]; }
    // The X-Ray page and its chosen sub-page are in front, whole.
    static void EXPECT_XRAY_SHOWN(const std::string& what) {
        EXPECT_PANEL_IN_FRONT(what);
        EXPECT_SHOWN(PANEL_PAGES(), WINDOW_HANDLES.HXRAY_PAGE, what);
        EXPECT_SHOWN(SUBPAGES(), CHOSEN_SUBPAGE(), what);
    }
};

const struct {
    int tab;
    const char* name;
} XRAY_TABS[] = {{1, "peak-editor"}, {2, "imported-files"}, {3, "preferences"}, {0, "refinement"}};
}  // namespace

TEST_F(PagesOnScreen, EachXrayTabShowsItsPageOverTheTabControl) {
    EXPECT_XRAY_SHOWN("first display");
    EXPECT_EQ(CHOSEN_SUBPAGE(), WINDOW_HANDLES.HXRAY_REFINE_PAGE);
    for (const auto& t : XRAY_TABS) {
        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, t.tab);
        EXPECT_EQ(TabCtrl_GetCurSel(WINDOW_HANDLES.HXRAY_TAB), t.tab) << t.name;
        EXPECT_EQ(WINDOW_HANDLES.XRAY_PAGE_NO, t.tab + 1) << t.name;
        EXPECT_XRAY_SHOWN(t.name);
        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, t.tab);
        EXPECT_XRAY_SHOWN(std::string(t.name) + ", its tab clicked again");
        SCROLL_PEAK_LIST();
        EXPECT_XRAY_SHOWN(std::string(t.name) + ", peak list scrolled");
    }
    // five switches in a row to one page, and back
    for (int i = 0; i < 5; ++i) {
        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 2);
        EXPECT_XRAY_SHOWN("Imported Files, switch " + std::to_string(i));
        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 0);
    }
}

// On each tab: a click in the plot (and its screenshot), a double click in the plot, a
// click on the overview strip, on the main window's caption and on its tool bar, and
// Alt+B after a click on the caption, whose failure message box is answered.
TEST_F(PagesOnScreen, ClicksOnTheMainWindowLeaveThePanelAndPageInFront) {
    for (const auto& t : XRAY_TABS) {
        const std::string tab = t.name;
        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, t.tab);
        ASSERT_EQ(WINDOW_HANDLES.XRAY_PAGE_NO, t.tab + 1) << tab;
        CLICK(CENTRE(SCREEN_BOX(MAIN_RGN)));
        EXPECT_XRAY_SHOWN(tab + ": a click in the plot");
        SAVE_SCREEN(std::string("xray-tab-") + t.name);
        CLICK(CENTRE(SCREEN_BOX(MAIN_RGN)), 2);
        EXPECT_XRAY_SHOWN(tab + ": a double click in the plot");
        CLICK(CENTRE(SCREEN_BOX(SEC_RGN)));
        EXPECT_XRAY_SHOWN(tab + ": a click on the overview strip");
        CLICK(MAIN_CAPTION());
        EXPECT_XRAY_SHOWN(tab + ": a click on the main window's caption");
        const RECT bar = SCREEN_RECT(HTOOLBAR);
        CLICK({bar.right - 30, (bar.top + bar.bottom) / 2});
        EXPECT_XRAY_SHOWN(tab + ": a click on the tool bar");
        {
            CLICK(MAIN_CAPTION());
            BoxAnswerer user("BACKGROUND REMOVAL", IDOK);
            ALT_KEY('B');
            EXPECT_TRUE(PUMP_UNTIL([&] { return user.answered() == 1; }, 60000)) << tab << ": no message after Alt+B";
            user.WAIT();
        }
        PUMP_FOR(200);
        EXPECT_XRAY_SHOWN(tab + ": Alt+B and its message box");
    }
}

TEST_F(PagesOnScreen, AMessageBoxOfTheProgramLeavesThePageWhole) {
    CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 2);
    BoxAnswerer user("Finish", IDNO);
    CLICK(CENTRE(SCREEN_RECT(GetDlgItem(WINDOW_HANDLES.HPANEL, IDOK))));
    EXPECT_TRUE(PUMP_UNTIL([&] { return user.answered() == 1; }, 60000));
    user.WAIT();
    PUMP_FOR(200);
    ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    EXPECT_XRAY_SHOWN("after the Finish question was answered No");
}

TEST_F(PagesOnScreen, AnotherProgramsWindowLiesOverThePanelUntilTheMainWindowIsChosen) {
    CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 3);
    Notepad notepad;
    ASSERT_TRUE(notepad.window()) << "Notepad did not start";
    HWND page = WINDOW_HANDLES.HXRAY_PREF_PAGE;
    const POINT centre = CENTRE(SCREEN_RECT(page));
    SetWindowPos(notepad.window(), nullptr, centre.x - 250, centre.y - 150, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    CLICK({centre.x, centre.y});   // into Notepad's text
    EXPECT_TRUE(PUMP_UNTIL([&] { return !OURS(WindowFromPoint(centre)); }, 3000))
        << "a page of the panel lies above another program's window " << DESCRIBE(page);
    CLICK(MAIN_CAPTION());
    EXPECT_XRAY_SHOWN("the main window chosen again after Notepad");
}

TEST_F(PagesOnScreen, CaptionDoubleClicksUndockAndDockThePanel) {
    ASSERT_TRUE(PREFERENCES.PANEL_DOCKED);
    CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 1);
    CLICK(PANEL_CAPTION(), 2);
    EXPECT_TRUE(PUMP_UNTIL([] { return !PREFERENCES.PANEL_DOCKED; }, 3000)) << "a caption double click did not undock";
    RECT p = SCREEN_RECT(WINDOW_HANDLES.HPANEL), m = SCREEN_RECT(main_);
    EXPECT_NEAR((p.left + p.right) / 2, (m.left + m.right) / 2, 2);   // floats centred over the main window
    EXPECT_XRAY_SHOWN("undocked");
    CLICK(CENTRE(SCREEN_BOX(SEC_RGN)));
    EXPECT_XRAY_SHOWN("undocked, after a click on the overview strip");
    CLICK(PANEL_CAPTION(), 2);
    EXPECT_TRUE(PUMP_UNTIL([] { return PREFERENCES.PANEL_DOCKED; }, 3000)) << "a caption double click did not dock";
    p = SCREEN_RECT(WINDOW_HANDLES.HPANEL);
    EXPECT_EQ(p.right, m.right - 4);   // at the main window's right edge
    EXPECT_EQ(p.top, SCREEN_BOX(MAIN_FRAME_RGN).top);   // level with the plot's frame
    EXPECT_XRAY_SHOWN("docked again");
    CLICK(CENTRE(SCREEN_BOX(MAIN_RGN)));
    EXPECT_XRAY_SHOWN("docked again, after a click in the plot");
}

TEST_F(PagesOnScreen, EachPanelTabShowsItsPageInFront) {
    const auto pages = PANEL_PAGES();
    const char* names[] = {"File Manager", "SpecEdit", "Raman Library", "X-Ray"};
    for (int tab : {0, 1, 2, 3, 0}) {
        const std::string what = names[tab];
        CLICK_TAB(WINDOW_HANDLES.HPANEL_TAB, tab);
        EXPECT_EQ(TabCtrl_GetCurSel(WINDOW_HANDLES.HPANEL_TAB), tab) << what;
        EXPECT_PANEL_IN_FRONT(what);
        EXPECT_SHOWN(pages, pages[static_cast<std::size_t>(tab)], what);
        CLICK(CENTRE(SCREEN_BOX(SEC_RGN)));
        EXPECT_PANEL_IN_FRONT(what + ", after a click on the overview strip");
        EXPECT_SHOWN(pages, pages[static_cast<std::size_t>(tab)], what + ", after a click on the overview strip");
    }
}
