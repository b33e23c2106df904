// The panel's pages and the X-Ray page's four pages as the user sees them: real mouse
// clicks and keys (SendInput) on the tabs, the chosen tab again, the plot, the overview
// strip, the main window's caption and tool bar, the panel's caption, a message box of
// the program and another program's window; after each, the chosen page must be the
// window under the mouse at its centre and its controls must be on the screen. The
// program runs in Wine's virtual desktop and on a desktop of its own under a window
// manager. It reads the screen and moves the mouse, so it runs alone.
//
// With VX_SCREENSHOT_DIR set (a folder), the screen right after a click in the plot on
// each of the X-Ray page's tabs is saved there as xray-tab-<name>.bmp, and the floating
// panel after clicks beside it as floating-panel-after-clicks-beside.bmp.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "resources/resource.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray-peaks/XrayPeakDataManagerWin.h"
#include "xray/XrayDialogBoxWin.h"
#include "tests/WinTestSupport.h"

namespace {
// The longest the program, Wine and a window manager may take to show what an input set
// going, on a loaded machine; each check waits only until what it checks holds.
constexpr int SETTLE_MS = 10000;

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

// Left clicks (or right clicks) at a screen point and waits until the system has taken
// them; what they set going is waited for by each check.
void CLICK(POINT at, int clicks = 1, bool right = false) {
    EXPECT_TRUE(SEND_INPUT_TAKEN(CLICK_EVENTS(at, clicks, right)))
        << "the click at " << at.x << "," << at.y << " was not taken from the input";
}

// A key, with the keys of `held` held around it, through the input queue; waits until the
// system has taken it.
void KEY(WORD key, std::vector<WORD> held = {}) {
    EXPECT_TRUE(SEND_INPUT_TAKEN(KEY_EVENTS(key, std::move(held)), 60000))
        << "the key " << key << " was not taken from the input";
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

// The share of the screen rectangle r in the dialog face colour.
double FACE_SHARE(const RECT& r) {
    const auto px = GRAB_SCREEN(r);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    std::size_t same = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        if (RGB(px[i + 2], px[i + 1], px[i]) == face) ++same;
    return px.empty() ? 0.0 : double(same) / double(px.size() / 4);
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

bool IN_MENU_MODE(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE));
}

// The visible pop-up menu of this process, if one is up.
HWND POPUP_MENU() {
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, "#32768", nullptr)) != nullptr)
        if (IsWindowVisible(w) && OURS(w)) return w;
    return nullptr;
}

// Plays the user at the next menu of the test's thread from a helper thread, as that thread
// runs the menu's own loop: waits for the pop-up, then clicks its item `id`, or with id 0
// presses Escape until the thread has left menu mode.
class MenuUser {
  public:
    MenuUser(DWORD thread, UINT id) : thread_id_(thread), id_(id) {}
    void WAIT() { thread_.WAIT(); }
    bool done() const { return done_; }

  private:
    void RUN() {
        HWND menu = nullptr;
        if (!WAIT_FOR([&] { return (menu = POPUP_MENU()) != nullptr; }, 60000)) return;
        if (id_ != 0) {
            // Down the menu with the arrow key to the item, then Enter (Wine places the
            // pop-up's items elsewhere than its item rectangles say).
            HMENU items = reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0));
            auto lit = [&] {
                for (int i = 0; items && i < GetMenuItemCount(items); ++i)
                    if (GetMenuState(items, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) return GetMenuItemID(items, i);
                return UINT(-1);
            };
            // Each key waits until the menu has lit its next item: a second key sent while a
            // loaded machine still works on the first would walk past the item. The menu
            // takes the old item's light off before it lights the new one, so a moment with
            // no item lit is not yet the move.
            for (int i = 0; items && i <= GetMenuItemCount(items) && lit() != id_; ++i) {
                const UINT before = lit();
                SEND_INPUT_TAKEN(KEY_EVENTS(VK_DOWN));
                if (!WAIT_FOR([&] { const UINT now = lit(); return now != before && now != UINT(-1); }, SETTLE_MS)) break;
            }
            if (lit() == id_) {
                const bool taken = SEND_INPUT_TAKEN(KEY_EVENTS(VK_RETURN));
                if (WAIT_FOR([&] { return !POPUP_MENU(); }, SETTLE_MS)) {
                    done_ = taken;
                    return;
                }
            }
        }
        // Escape until the menu is gone and the thread has left menu mode (also when the
        // item was not found: a menu left open would hold the test). One Escape undoes one
        // step: a menu opened from the menu bar closes first and leaves the bar lit, so each
        // key waits for the menu's state to change, not for the end.
        const bool escape_only = id_ == 0;
        auto state = [&] { return std::make_pair(POPUP_MENU() != nullptr, IN_MENU_MODE(thread_id_)); };
        for (int i = 0; i < 4 && (POPUP_MENU() || IN_MENU_MODE(thread_id_)); ++i) {
            const auto before = state();
            SEND_INPUT_TAKEN(KEY_EVENTS(VK_ESCAPE));
            WAIT_FOR([&] { return state() != before; }, SETTLE_MS);
        }
        done_ = escape_only && !POPUP_MENU() && !IN_MENU_MODE(thread_id_);
    }
    bool WAIT_FOR(const std::function<bool()>& done, int timeout_ms) { return thread_.WAIT_FOR(done, timeout_ms); }
    DWORD thread_id_;
    UINT id_;
    std::atomic<bool> done_{false};
    UserThread thread_{[this] { RUN(); }};
};

// Watches from a helper thread whether the test's thread goes into menu mode; one that
// stays there is freed with Escape (its menu loop would hold the test).
class MenuModeWatch {
  public:
    explicit MenuModeWatch(DWORD thread) : thread_id_(thread) {}
    void WAIT() { thread_.WAIT(); }
    bool seen() const { return seen_; }

  private:
    void RUN() {
        auto since = std::chrono::steady_clock::now();
        bool in = false;
        while (!thread_.STOPPED()) {
            const bool now_in = IN_MENU_MODE(thread_id_);
            if (now_in && !in) since = std::chrono::steady_clock::now();
            in = now_in;
            if (in) seen_ = true;
            if (in && std::chrono::steady_clock::now() - since > std::chrono::seconds(2)) {
                const auto esc = KEY_EVENTS(VK_ESCAPE);
                SendInput(static_cast<UINT>(esc.size()), const_cast<INPUT*>(esc.data()), sizeof(INPUT));
                since = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    DWORD thread_id_;
    std::atomic<bool> seen_{false};
    UserThread thread_{[this] { RUN(); }};
};

// The x window of the main view, to tell that nothing zoomed.
std::pair<float, float> VIEW() { return {MAIN_RGN_WINDOW.XMIN, MAIN_RGN_WINDOW.XMAX}; }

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
        const RECT first = SCREEN_RECT(main_);
        default_size_ = {first.right - first.left, first.bottom - first.top};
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
    SIZE default_size_{};   // the main window's size as the program made it
    // A click on a tab, waited for until the tab is chosen.
    static void CLICK_TAB(HWND tab, int index) {
        RECT r{};
        TabCtrl_GetItemRect(tab, index, &r);
        MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&r), 2);
        CLICK(CENTRE(r));
        EXPECT_TRUE(PUMP_UNTIL([&] { return TabCtrl_GetCurSel(tab) == index; }, SETTLE_MS))
            << "the click on tab " << index << " did not choose it";
    }
    // The X-Ray page shows the page of its tab `index`.
    static bool XRAY_PAGE_IS(int index) {
        return PUMP_UNTIL([&] { return WINDOW_HANDLES.XRAY_PAGE_NO == index + 1; }, SETTLE_MS);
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
        EXPECT_TRUE(PUMP_UNTIL([&] { return WindowFromPoint(CENTRE(SCREEN_RECT(finished))) == finished; }, SETTLE_MS))
            << what << ": the panel is behind another window " << DESCRIBE(finished);
    }
    // The screen, read in the panel's client area, shows the panel's face colour in a good
    // part of it (the Peak Editor's page in 56 %), not the plot of a main window over it.
    static void EXPECT_PANEL_ON_SCREEN(const std::string& what) {
        RECT face{};
        GetClientRect(WINDOW_HANDLES.HPANEL, &face);
        MapWindowPoints(WINDOW_HANDLES.HPANEL, nullptr, reinterpret_cast<POINT*>(&face), 2);
        double share = 0;
        EXPECT_TRUE(PUMP_UNTIL([&] { return (share = FACE_SHARE(face)) > 0.4; }, SETTLE_MS))
            << what << ": the screen shows the panel's face in only " << share << " of its client area";
    }
    // `page` is shown, alone among `pages`, under the mouse at its centre, with its
    // controls on the screen; `what` names the step.
    static void EXPECT_SHOWN(const std::vector<HWND>& pages, HWND page, const std::string& what) {
        auto alone = [&] {
            for (HWND p : pages)
                if ((IsWindowVisible(p) != FALSE) != (p == page)) return false;
            return true;
        };
        EXPECT_TRUE(PUMP_UNTIL(alone, SETTLE_MS)) << what << ": the page is not the only one shown";
        EXPECT_TRUE(PUMP_UNTIL([&] { return ON_TOP_AT_CENTRE(page); }, SETTLE_MS))
            << what << ": page under another window " << DESCRIBE(page);
        int dark = 0;
        EXPECT_TRUE(PUMP_UNTIL([&] { return (dark = DARK_PIXELS(SCREEN_RECT(page))) > 300; }, SETTLE_MS))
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
        EXPECT_TRUE(XRAY_PAGE_IS(t.tab)) << t.name;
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
        ASSERT_TRUE(XRAY_PAGE_IS(t.tab)) << tab;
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
            KEY('B', {VK_MENU});
            EXPECT_TRUE(PUMP_UNTIL([&] { return user.answered() == 1; }, 60000)) << tab << ": no message after Alt+B";
            user.WAIT();
        }
        EXPECT_XRAY_SHOWN(tab + ": Alt+B and its message box");
    }
}

TEST_F(PagesOnScreen, AMessageBoxOfTheProgramLeavesThePageWhole) {
    CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 2);
    BoxAnswerer user("Finish", IDNO);
    CLICK(CENTRE(SCREEN_RECT(GetDlgItem(WINDOW_HANDLES.HPANEL, IDOK))));
    EXPECT_TRUE(PUMP_UNTIL([&] { return user.answered() == 1; }, 60000));
    user.WAIT();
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
    HWND text = FindWindowExA(notepad.window(), nullptr, "Edit", nullptr);
    ASSERT_TRUE(text) << "no text field in Notepad";
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
    SendMessageA(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lines.c_str()));
    SendMessageA(text, EM_SETSEL, 0, 0);
    // The click into Notepad's text lands where the main window never lies, beyond its right
    // edge: a window manager can map the new window under the main window on the screen,
    // and the system then sends a click over the main window to the main window.
    const RECT m = SCREEN_RECT(main_), t = SCREEN_RECT(text);
    const POINT into{std::max(m.right, t.left) + 8, centre.y};
    ASSERT_LT(into.x, t.right - GetSystemMetrics(SM_CXVSCROLL) - 2) << "Notepad's text does not reach beyond the main window";
    // The pointer is there before the click: on a desktop of its own, a click sent while Wine
    // still holds the screen's pointer at its former place (its start at the screen's centre)
    // was seen to land there, on the main window.
    SetCursorPos(into.x, into.y);
    EXPECT_TRUE(PUMP_UNTIL([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == into.x && at.y == into.y;
    }, SETTLE_MS)) << "the pointer did not come to Notepad's text";
    // The press and the release come apart, as a hand makes them: the release only once
    // Notepad has taken the press (its caret moved, its text field holds the mouse). Sent
    // together on a loaded machine, the release was seen to go missing, and the text field
    // then held the mouse for good.
    // The main window is chosen only once Notepad has taken the release as well: until
    // then the click meant for the main window would go to Notepad's text field.
    const DWORD notepad_thread = GetWindowThreadProcessId(notepad.window(), nullptr);
    const auto NOTEPAD_CAPTURE = [notepad_thread] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(notepad_thread, &info) ? info.hwndCapture : nullptr;
    };
    INPUT press = MOUSE_AT(into, MOUSEEVENTF_LEFTDOWN), release = MOUSE_AT(into, MOUSEEVENTF_LEFTUP);
    SendInput(1, &press, sizeof press);
    DWORD start = 0;
    EXPECT_TRUE(PUMP_UNTIL([&] {
        SendMessageA(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        return start > 0 && NOTEPAD_CAPTURE() == text;
    }, SETTLE_MS)) << "Notepad did not take the press";
    SendInput(1, &release, sizeof release);
    EXPECT_TRUE(PUMP_UNTIL([&] { return !NOTEPAD_CAPTURE(); }, SETTLE_MS)) << "Notepad did not take the release";
    EXPECT_TRUE(PUMP_UNTIL([&] { return !OURS(WindowFromPoint(centre)); }, SETTLE_MS))
        << "a page of the panel lies above another program's window " << DESCRIBE(page);
    CLICK(MAIN_CAPTION());
    EXPECT_XRAY_SHOWN("the main window chosen again after Notepad");
}

// Each caption double click follows a double click in the plot (the cross-hair): its
// release, over the plot once the panel moved, zooms nothing.
TEST_F(PagesOnScreen, CaptionDoubleClicksUndockAndDockThePanel) {
    ASSERT_TRUE(PREFERENCES.PANEL_DOCKED);
    CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 1);
    CLICK(CENTRE(SCREEN_BOX(MAIN_RGN)), 2);
    ASSERT_TRUE(PUMP_UNTIL([] { return MAIN_VIEW_STATE.CROSSHAIR_ON; }, SETTLE_MS));
    EXPECT_PANEL_IN_FRONT("after a double click in the plot");
    const auto view = VIEW();
    CLICK(PANEL_CAPTION(), 2);
    EXPECT_TRUE(PUMP_UNTIL([] { return !PREFERENCES.PANEL_DOCKED; }, SETTLE_MS)) << "a caption double click did not undock";
    EXPECT_EQ(VIEW(), view) << "the caption double click that undocked zoomed the plot";
    const RECT m = SCREEN_RECT(main_);
    EXPECT_TRUE(PUMP_UNTIL([&] {   // floats centred over the main window
        const RECT p = SCREEN_RECT(WINDOW_HANDLES.HPANEL);
        return std::abs((p.left + p.right) / 2 - (m.left + m.right) / 2) <= 2;
    }, SETTLE_MS)) << "the floating panel is not centred " << DESCRIBE(WINDOW_HANDLES.HPANEL);
    EXPECT_XRAY_SHOWN("undocked");
    CLICK(CENTRE(SCREEN_BOX(SEC_RGN)));
    EXPECT_XRAY_SHOWN("undocked, after a click on the overview strip");
    const RECT plot = SCREEN_BOX(MAIN_RGN);
    CLICK({plot.left + (plot.right - plot.left) / 8, (plot.top + plot.bottom) / 2}, 2);   // beside the floating panel
    EXPECT_PANEL_IN_FRONT("floating, after a double click in the plot");
    CLICK(PANEL_CAPTION(), 2);
    EXPECT_TRUE(PUMP_UNTIL([] { return PREFERENCES.PANEL_DOCKED; }, SETTLE_MS)) << "a caption double click did not dock";
    EXPECT_EQ(VIEW(), view) << "the caption double click that docked zoomed the plot";
    EXPECT_TRUE(PUMP_UNTIL([&] {   // at the main window's right edge, level with the plot's frame
        const RECT p = SCREEN_RECT(WINDOW_HANDLES.HPANEL);
        return p.right == m.right - 4 && p.top == SCREEN_BOX(MAIN_FRAME_RGN).top;
    }, SETTLE_MS)) << "the docked panel is not in its place " << DESCRIBE(WINDOW_HANDLES.HPANEL);
    EXPECT_XRAY_SHOWN("docked again");
    CLICK(CENTRE(SCREEN_BOX(MAIN_RGN)));
    EXPECT_XRAY_SHOWN("docked again, after a click in the plot");
}

// A focus into the main window beside the floating panel, and its menus, leave the panel
// over it on the screen too, not only in the system's order.
TEST_F(PagesOnScreen, ClicksBesideTheFloatingPanelLeaveItOnTheScreen) {
    CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, 1);
    CLICK(PANEL_CAPTION(), 2);
    ASSERT_TRUE(PUMP_UNTIL([] { return !PREFERENCES.PANEL_DOCKED; }, SETTLE_MS)) << "a caption double click did not undock";
    EXPECT_XRAY_SHOWN("undocked");
    const RECT plot = SCREEN_BOX(MAIN_RGN);
    for (int i = 0; i < 4; ++i) {
        const std::string what = "click " + std::to_string(i) + " beside the floating panel";
        POINT caption = PANEL_CAPTION();
        caption.x += 40 * i;   // never a double click with the last one
        CLICK(caption);
        EXPECT_TRUE(PUMP_UNTIL([] { return GetActiveWindow() == WINDOW_HANDLES.HPANEL; }, SETTLE_MS)) << what;
        const POINT beside{plot.left + (plot.right - plot.left) / 8, plot.top + (plot.bottom - plot.top) * (i + 2) / 8};
        CLICK(beside);
        // (where the focus went instead, for a failure seen in a full CI run only)
        EXPECT_TRUE(PUMP_UNTIL([] { return GetFocus() == WINDOW_HANDLES.HWND_MAIN; }, SETTLE_MS))
            << what << ": focus " << NAME_OF(GetFocus()) << " active " << NAME_OF(GetActiveWindow()) << " foreground "
            << NAME_OF(GetForegroundWindow()) << " capture " << NAME_OF(GetCapture()) << " under the click "
            << NAME_OF(WindowFromPoint(beside)) << "\n" << DESCRIBE(WINDOW_HANDLES.HPANEL);
        EXPECT_PANEL_IN_FRONT(what);
        EXPECT_PANEL_ON_SCREEN(what);
    }
    SAVE_SCREEN("floating-panel-after-clicks-beside");
    const DWORD self = GetCurrentThreadId();
    CLICK(PANEL_CAPTION());
    {
        RECT file{};
        ASSERT_TRUE(GetMenuItemRect(main_, GetMenu(main_), 0, &file));
        MenuUser user(self, 0);
        CLICK(CENTRE(file));
        EXPECT_TRUE(PUMP_UNTIL([&] { return user.done(); }, 60000)) << "the File menu did not close";
    }
    EXPECT_XRAY_SHOWN("floating: the menu bar's File menu opened and closed");
    EXPECT_PANEL_ON_SCREEN("floating: the menu bar's File menu opened and closed");
    {
        MenuUser user(self, IDM_ZOOM_FULL);
        CLICK({plot.left + (plot.right - plot.left) / 8, plot.top + 8}, 1, true);
        EXPECT_TRUE(PUMP_UNTIL([&] { return user.done(); }, 60000)) << "Zoom Full was not chosen";
    }
    EXPECT_XRAY_SHOWN("floating: right click > Zoom Full");
    EXPECT_PANEL_ON_SCREEN("floating: right click > Zoom Full");
}

TEST_F(PagesOnScreen, EachPanelTabShowsItsPageInFront) {
    const auto pages = PANEL_PAGES();
    const char* names[] = {"File Manager", "SpecEdit", "Raman Library", "X-Ray"};
    for (int tab : {0, 1, 2, 3, 0}) {
        const std::string what = names[tab];
        CLICK_TAB(WINDOW_HANDLES.HPANEL_TAB, tab);
        EXPECT_PANEL_IN_FRONT(what);
        EXPECT_SHOWN(pages, pages[static_cast<std::size_t>(tab)], what);
        CLICK(CENTRE(SCREEN_BOX(SEC_RGN)));
        EXPECT_PANEL_IN_FRONT(what + ", after a click on the overview strip");
        EXPECT_SHOWN(pages, pages[static_cast<std::size_t>(tab)], what + ", after a click on the overview strip");
    }
}

namespace {
// All list views among the window's descendants, first found first.
void FIND_LISTS(HWND parent, std::vector<HWND>& lists) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(c, cls, 64);
        if (std::string(cls) == "SysListView32") lists.push_back(c);
        FIND_LISTS(c, lists);
    }
}

// Plays the user at the open dialog from a helper thread: waits for it, moves it so that
// the row of `file` in its list lies at `over`, and double clicks that row. As a slow hand
// does, it lets go of the button only when told (LET_GO), once the second press closed the
// dialog and the file is open, a few pixels further: that release comes to the window now
// under the pointer.
class OpenDialogUser {
  public:
    OpenDialogUser(std::string file, POINT over) : file_(std::move(file)), over_(over) {}
    void WAIT() { watcher_.WAIT(); }
    void LET_GO() { let_go_ = true; }
    bool clicked() const { return clicked_; }
    // Read after WAIT.
    std::string trouble() const { return watcher_.seen() ? trouble_ : "no open dialog"; }

  private:
    bool ROW(HWND dialog, HWND& list, int& row, RECT& r) const {
        std::vector<HWND> lists;
        FIND_LISTS(dialog, lists);
        for (HWND l : lists) {
            const int n = static_cast<int>(SendMessageA(l, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char text[MAX_PATH] = "";
                LVITEMA item{};
                item.pszText = text;
                item.cchTextMax = MAX_PATH;
                SendMessageA(l, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                if (file_.rfind(text, 0) != 0 || !text[0]) continue;   // shown with or without its extension
                r = RECT{LVIR_LABEL, 0, 0, 0};
                if (!SendMessageA(l, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
                MapWindowPoints(l, nullptr, reinterpret_cast<POINT*>(&r), 2);
                list = l;
                row = i;
                return true;
            }
        }
        return false;
    }
    void USE(HWND dialog) {
        HWND list = nullptr;
        int row = 0;
        RECT r{};
        if (!watcher_.WAIT_FOR([&] { return ROW(dialog, list, row, r); }, 60000)) {
            trouble_ = "the open dialog did not list " + file_;
            return;
        }
        RECT d{};
        GetWindowRect(dialog, &d);
        const POINT at = CENTRE(r);
        SetWindowPos(dialog, nullptr, d.left + over_.x - at.x, d.top + over_.y - at.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!ROW(dialog, list, row, r)) {
            trouble_ = "the row went after the dialog moved";
            return;
        }
        const POINT row_at = CENTRE(r), moved{row_at.x + 4, row_at.y + 2};
        std::vector<INPUT> presses = CLICK_EVENTS(row_at, 2);
        presses.pop_back();   // the second release comes once the dialog is gone
        if (!SEND_INPUT_TAKEN(presses)) {
            trouble_ = "the first click on the row was not taken";
            return;
        }
        watcher_.WAIT_FOR([&] { return let_go_.load(); }, 60000);
        if (IsWindow(dialog)) trouble_ = "the dialog stayed after the second press";
        clicked_ = SEND_INPUT_TAKEN({MOUSE_AT(moved, 0), MOUSE_AT(moved, MOUSEEVENTF_LEFTUP)}) && trouble_.empty();
    }
    std::string file_;
    POINT over_;
    std::atomic<bool> let_go_{false}, clicked_{false};
    std::string trouble_;
    // Last: its thread starts once the rest is set.
    WindowWatcher watcher_{"#32770", OPEN_DIALOG_TITLE, [this](HWND dialog) { USE(dialog); }, 60000};
};
}  // namespace

namespace {
// Counts the left button releases that the thread takes from its queue for a window.
class ReleasesTo {
  public:
    explicit ReleasesTo(HWND window) {
        WINDOW = window;
        COUNT = 0;
        hook_ = SetWindowsHookExA(WH_GETMESSAGE, SEEN, nullptr, GetCurrentThreadId());
    }
    ReleasesTo(const ReleasesTo&) = delete;
    ReleasesTo& operator=(const ReleasesTo&) = delete;
    ~ReleasesTo() {
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    bool hooked() const { return hook_ != nullptr; }
    int count() const { return COUNT; }

  private:
    static LRESULT CALLBACK SEEN(int code, WPARAM removed, LPARAM message) {
        const auto* m = reinterpret_cast<const MSG*>(message);
        if (code == HC_ACTION && removed == PM_REMOVE && m->message == WM_LBUTTONUP && m->hwnd == WINDOW) ++COUNT;
        return CallNextHookEx(nullptr, code, removed, message);
    }
    static inline HWND WINDOW = nullptr;
    static inline int COUNT = 0;
    HHOOK hook_ = nullptr;
};
}  // namespace

// After a double click in the plot (the cross-hair), File > Open Another and a double
// click on a file in the dialog's list over the plot: the dialog closes on the second
// press, whose release then comes to the plot, far from the cross-hair's press; it zooms
// nothing.
TEST_F(PagesOnScreen, ADoubleClickThatClosesTheOpenDialogZoomsNothing) {
    const RECT plot = SCREEN_BOX(MAIN_RGN);
    CLICK(CENTRE(plot), 2);
    ASSERT_TRUE(PUMP_UNTIL([] { return MAIN_VIEW_STATE.CROSSHAIR_ON; }, SETTLE_MS));
    const auto view = VIEW();
    const int before = NUM_SPECTRA;
    ReleasesTo releases(main_);
    ASSERT_TRUE(releases.hooked());
    {
        // at the plot's foot: the box from the cross-hair's press to there holds the pattern's baseline
        const POINT row{plot.left + (plot.right - plot.left) / 4, plot.bottom - 4};
        OpenDialogUser user("quartz_xray.zirvo", row);
        PostMessageA(main_, WM_COMMAND, IDM_OPEN_ANOTHER, 0);
        EXPECT_TRUE(PUMP_UNTIL([&] { return NUM_SPECTRA == before + 1; }, 60000)) << "the file was not opened";
        user.LET_GO();
        EXPECT_TRUE(PUMP_UNTIL([&] { return releases.count() == 1; }, 60000))
            << "the last release did not come to the main window: " << releases.count();
        user.WAIT();
        EXPECT_TRUE(user.clicked()) << user.trouble();
    }
    EXPECT_EQ(VIEW(), view) << "the release of the dialog's double click zoomed the plot";
    EXPECT_XRAY_SHOWN("after Open Another");
}

// A click in the panel, then a menu of the main window (the menu bar's first menu, closed
// with Escape; right click > Zoom Full): the panel stays in front on every X-Ray tab.
TEST_F(PagesOnScreen, MainWindowMenusLeaveThePanelInFront) {
    const DWORD self = GetCurrentThreadId();
    for (const auto& t : XRAY_TABS) {
        const std::string tab = t.name;
        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, t.tab);
        ASSERT_TRUE(XRAY_PAGE_IS(t.tab)) << tab;
        {
            RECT file{};
            ASSERT_TRUE(GetMenuItemRect(main_, GetMenu(main_), 0, &file));
            MenuUser user(self, 0);
            CLICK(CENTRE(file));
            EXPECT_TRUE(PUMP_UNTIL([&] { return user.done(); }, 60000)) << tab << ": the File menu did not close";
        }
        EXPECT_FALSE(IN_MENU_MODE(self)) << tab;
        EXPECT_XRAY_SHOWN(tab + ": the menu bar's File menu opened and closed");
        SAVE_SCREEN("menu-file-" + tab);

        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, t.tab);
        const RECT plot = SCREEN_BOX(MAIN_RGN);
        {
            MenuUser user(self, IDM_ZOOM_FULL);
            CLICK({plot.left + (plot.right - plot.left) / 4, plot.top + 8}, 1, true);
            EXPECT_TRUE(PUMP_UNTIL([&] { return user.done(); }, 60000)) << tab << ": Zoom Full was not chosen";
        }
        EXPECT_XRAY_SHOWN(tab + ": right click > Zoom Full");
    }
}

// Alt+B (a real background removal) leaves no menu mode behind, whether the hand lets go
// of B or of Alt first: an arrow key then moves the cross-hair and Ctrl+Z undoes the removal.
TEST_F(PagesOnScreen, AltBLeavesTheKeysToTheWindow) {
    namespace fs = std::filesystem;
    fs::create_directories(folder_ + "KovinSoft");
    for (const char* f : {"kvshell.exe", "KVNDLL32.dll", "PeakProfile.txt"})
        fs::copy_file(EXE_FOLDER() + f, folder_ + "KovinSoft\\" + f, fs::copy_options::overwrite_existing);
    CLICK(CENTRE(SCREEN_BOX(MAIN_RGN)), 2);
    ASSERT_TRUE(PUMP_UNTIL([] { return MAIN_VIEW_STATE.CROSSHAIR_ON; }, SETTLE_MS));
    const DWORD self = GetCurrentThreadId();
    for (bool alt_first : {false, true}) {
        const std::string order = alt_first ? "Alt let go before B" : "B let go before Alt";
        EXPECT_PANEL_IN_FRONT(order);
        CLICK(MAIN_CAPTION());
        const std::vector<float> before = SPECDATA.Y[SLOT(PRIMARY_SPEC)];
        MenuModeWatch watch(self);
        std::vector<INPUT> keys = KEY_EVENTS('B', {VK_MENU});   // Alt down, B down, B up, Alt up
        if (alt_first) std::swap(keys[2], keys[3]);
        EXPECT_TRUE(SEND_INPUT_TAKEN(keys, 60000)) << order;
        EXPECT_TRUE(PUMP_UNTIL([&] { return SPECDATA.Y[SLOT(PRIMARY_SPEC)] != before; }, 60000))
            << order << ": Alt+B removed no background";
        EXPECT_FALSE(IN_MENU_MODE(self)) << order << ": the window is left in menu mode";
        const int point = MAIN_VIEW_STATE.CROSS_POINT;
        KEY(VK_RIGHT);
        EXPECT_TRUE(PUMP_UNTIL([&] { return MAIN_VIEW_STATE.CROSS_POINT != point; }, SETTLE_MS))
            << order << ": the arrow key did not move the cross-hair";
        KEY('Z', {VK_CONTROL});
        EXPECT_TRUE(PUMP_UNTIL([&] { return SPECDATA.Y[SLOT(PRIMARY_SPEC)] == before; }, 10000))
            << order << ": Ctrl+Z did not undo the removal";
        watch.WAIT();
        EXPECT_FALSE(watch.seen()) << order << ": the main window's thread went into menu mode";
    }
}

// At the program's first size the docked panel ends above the status bar, and every page
// of it shows all its controls inside it.
TEST_F(PagesOnScreen, TheDockedPanelFitsTheWindowAtItsFirstSize) {
    SetWindowPos(main_, nullptr, 0, 0, default_size_.cx, default_size_.cy, SWP_NOZORDER | SWP_NOMOVE);
    PUMP();
    const RECT bar = SCREEN_RECT(HSTATUS_BAR);
    EXPECT_TRUE(PUMP_UNTIL([&] { return SCREEN_RECT(WINDOW_HANDLES.HPANEL).bottom <= bar.top; }, SETTLE_MS))
        << "the panel reaches below the status bar " << DESCRIBE(WINDOW_HANDLES.HPANEL) << " bar top " << bar.top;
    // The shown page lies inside the tab control's display area, and each of its visible
    // controls inside the page (an X-Ray page's own page inside the X-Ray page).
    RECT area = SCREEN_RECT(WINDOW_HANDLES.HPANEL_TAB);
    TabCtrl_AdjustRect(WINDOW_HANDLES.HPANEL_TAB, FALSE, &area);
    auto within = [](const RECT& r, const RECT& box) {
        return r.top >= box.top && r.bottom <= box.bottom && r.left >= box.left && r.right <= box.right;
    };
    auto box_text = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    auto controls_inside = [&](HWND page, const RECT& box, const std::string& what) {
        EXPECT_TRUE(within(SCREEN_RECT(page), box)) << what << ": the page " << NAME_OF(page) << " outside " << box_text(box);
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c))
                EXPECT_TRUE(within(SCREEN_RECT(c), SCREEN_RECT(page)))
                    << what << ": a control outside its page " << NAME_OF(c) << " page " << NAME_OF(page);
    };
    const auto pages = PANEL_PAGES();
    const char* names[] = {"File Manager", "SpecEdit", "Raman Library", "X-Ray"};
    for (int tab : {0, 1, 2, 3}) {
        CLICK_TAB(WINDOW_HANDLES.HPANEL_TAB, tab);
        EXPECT_SHOWN(pages, pages[static_cast<std::size_t>(tab)], names[tab]);
        controls_inside(pages[static_cast<std::size_t>(tab)], area, names[tab]);
        SAVE_SCREEN(std::string("first-size-") + names[tab]);
    }
    for (const auto& t : XRAY_TABS) {
        CLICK_TAB(WINDOW_HANDLES.HXRAY_TAB, t.tab);
        EXPECT_XRAY_SHOWN(std::string("first size, ") + t.name);
        controls_inside(CHOSEN_SUBPAGE(), SCREEN_RECT(WINDOW_HANDLES.HXRAY_PAGE), t.name);
        SAVE_SCREEN(std::string("first-size-xray-") + t.name);
    }
    const RECT finished = SCREEN_RECT(GetDlgItem(WINDOW_HANDLES.HPANEL, IDOK));
    EXPECT_LE(finished.bottom, bar.top);
    EXPECT_GE(finished.top, area.bottom);
    EXPECT_PANEL_IN_FRONT("first size");
}
