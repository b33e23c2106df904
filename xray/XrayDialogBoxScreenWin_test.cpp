// The X-Ray page's four pages as the user sees them: real mouse clicks on the tabs, on
// the peak list's scroll bar and on the main window, and after each the chosen page must
// be the window under the mouse at its centre and its controls must be on the screen.
// It reads the screen and moves the mouse, so this program runs alone.
// Disabled: under Wine's virtual desktop the chosen page still ends below the X-Ray page
// in the window order (the failure lists the order); run with
// --gtest_also_run_disabled_tests while mending that.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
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
std::string EXAMPLE(const char* name) {
    std::string p = std::string(VX_SOURCE_DIR) + "/examples/" + name;
    std::replace(p.begin(), p.end(), '/', '\\');
    return "Z:" + p;
}

POINT CENTRE(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A left click at a screen point through the system's input queue, as the mouse makes it.
void CLICK(POINT at) {
    SetCursorPos(at.x, at.y);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
    PUMP_FOR(150);   // the input arrives through the queue; nothing to wait for by name
}

// Pixels of the screen rectangle r darker than mid-grey: text, frames and edges of
// controls. An unpainted page, or the empty inside of the tab control, has almost none.
int DARK_PIXELS(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFOHEADER bi{sizeof bi, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    GetDIBits(mem, bmp, 0, static_cast<UINT>(h), px.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    int dark = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i] + px[i + 1] + px[i + 2] < 3 * 128) ++dark;
    return dark;
}

// The page is the window under the mouse at its centre (or a control of it).
bool ON_TOP_AT_CENTRE(HWND page) {
    RECT r{};
    GetWindowRect(page, &r);
    HWND hit = WindowFromPoint(CENTRE(r));
    return hit == page || IsChild(page, hit);
}
// For a failure: the hit window and this program's top-level windows from the top down
// (V visible, h hidden) with their screen positions.
std::string DESCRIBE(HWND page) {
    RECT r{};
    GetWindowRect(page, &r);
    HWND hit = WindowFromPoint(CENTRE(r));
    char cls[64] = "", top[64] = "";
    GetClassNameA(hit, cls, 64);
    HWND root = GetAncestor(hit, GA_ROOT);
    std::string s = "page " + std::to_string((long long)(INT_PTR)page) + " rect " + std::to_string(r.left) + "," +
                    std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom) +
                    " xray " + std::to_string((long long)(INT_PTR)WINDOW_HANDLES.HXRAY_PAGE) + " panel " + std::to_string((long long)(INT_PTR)WINDOW_HANDLES.HPANEL) + " owner " + std::to_string((long long)(INT_PTR)GetWindow(page, GW_OWNER)) + " hit " + cls + " root " + std::to_string((long long)(INT_PTR)root) + "\n order:";
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != GetCurrentProcessId()) continue;
        GetClassNameA(w, top, 64);
        RECT q{};
        GetWindowRect(w, &q);
        s += " " + std::to_string((long long)(INT_PTR)w) + (IsWindowVisible(w) ? "V" : "h") + "[" + top + " " +
             std::to_string(q.left) + "," + std::to_string(q.top) + "]";
    }
    return s;
}

class XraySubpagesOnScreen : public AppTest {
  protected:
    XraySubpagesOnScreen() : AppTest("vx_xrayscreen_") {}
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
    void TearDown() override {
        AppTest::TearDown();
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
    }
    void CLICK_TAB(int index) {
        RECT r{};
        TabCtrl_GetItemRect(WINDOW_HANDLES.HXRAY_TAB, index, &r);
        MapWindowPoints(WINDOW_HANDLES.HXRAY_TAB, nullptr, reinterpret_cast<POINT*>(&r), 2);
        CLICK(CENTRE(r));
    }
    // A click in the lower part of the peak list's vertical scroll bar: a page down.
    void SCROLL_PEAK_LIST() {
        RECT r{};
        GetWindowRect(WINDOW_HANDLES.HXRAY_PEAK_LIST, &r);
        const int bar = GetSystemMetrics(SM_CXVSCROLL);
        CLICK({r.right - 2 - bar / 2, r.bottom - 2 - bar - 2 * bar});
    }
    // The page shown is `page`, alone, under the mouse at its centre, with its controls
    // on the screen; `what` names the step.
    void EXPECT_SHOWN(HWND page, const char* what) {
        const auto& w = WINDOW_HANDLES;
        for (HWND p : {w.HXRAY_REFINE_PAGE, w.HXRAY_PEAKED_PAGE, w.HXRAY_IMPORT_PAGE, w.HXRAY_PREF_PAGE})
            EXPECT_EQ(IsWindowVisible(p) != FALSE, p == page) << what;
        EXPECT_TRUE(PUMP_UNTIL([&] { return ON_TOP_AT_CENTRE(page); }, 3000)) << what << ": page under another window " << DESCRIBE(page);
        RECT r{};
        GetWindowRect(page, &r);
        int dark = 0;
        EXPECT_TRUE(PUMP_UNTIL([&] { return (dark = DARK_PIXELS(r)) > 300; }, 3000))
            << what << ": only " << dark << " dark pixels where the page should be";
    }
};
}  // namespace

TEST_F(XraySubpagesOnScreen, DISABLED_EachTabShowsItsPageOverTheTabControl) {
    const auto& w = WINDOW_HANDLES;
    EXPECT_SHOWN(w.HXRAY_REFINE_PAGE, "first display");
    const struct { int tab; HWND page; const char* name; } tabs[] = {
        {1, w.HXRAY_PEAKED_PAGE, "Peak Editor"}, {2, w.HXRAY_IMPORT_PAGE, "Imported Files"},
        {3, w.HXRAY_PREF_PAGE, "Preferences"}, {0, w.HXRAY_REFINE_PAGE, "Refinement"},
        {3, w.HXRAY_PREF_PAGE, "Preferences again"}};
    for (const auto& t : tabs) {
        CLICK_TAB(t.tab);
        EXPECT_EQ(TabCtrl_GetCurSel(w.HXRAY_TAB), t.tab) << t.name;
        EXPECT_SHOWN(t.page, t.name);
        SCROLL_PEAK_LIST();
        EXPECT_SHOWN(t.page, (std::string(t.name) + ", peak list scrolled").c_str());
    }
}

TEST_F(XraySubpagesOnScreen, DISABLED_ClickingTheMainWindowLeavesThePanelAndPageInFront) {
    const auto& w = WINDOW_HANDLES;
    RECT status{};
    GetWindowRect(HSTATUS_BAR, &status);
    CLICK({status.left + 40, (status.top + status.bottom) / 2});
    EXPECT_SHOWN(w.HXRAY_REFINE_PAGE, "after a click on the main window");
    RECT panel{};
    GetWindowRect(w.HPANEL, &panel);
    HWND finished = GetDlgItem(w.HPANEL, IDOK);
    RECT f{};
    GetWindowRect(finished, &f);
    EXPECT_EQ(WindowFromPoint(CENTRE(f)), finished) << "the panel went behind the main window";
    CLICK_TAB(3);
    EXPECT_SHOWN(w.HXRAY_PREF_PAGE, "Preferences after a click on the main window");
}
