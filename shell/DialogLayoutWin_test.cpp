// Every dialog and page of the program, opened as a user opens them, measured in the fonts
// the platform really gives them: each text must fit its control, no control may lie over
// another, and a control is either wholly inside a group frame or wholly outside it.
// The templates are laid out in dialog units; what those units come to depends on the
// font the platform substitutes, so only a measurement on the real windows shows a cut
// label or a button sitting on a frame line.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "plot/Region_FunctsWin.h"
#include "resources/resource.h"
#include "shell/PreferencesDialogWin.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManager.h"
#include "tests/WinTestSupport.h"

namespace {

// A child control of a dialog as it was made: rectangle in the dialog's client pixels.
struct CONTROL {
    HWND h = nullptr;
    int id = 0;
    std::string cls, text;
    LONG style = 0;
    RECT r{};
};

std::string CLASS_OF(HWND w) {
    char c[64] = "";
    GetClassNameA(w, c, sizeof c);
    return c;
}

std::string TEXT_OF(HWND w) {
    char t[512] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

// The dialog's own controls in template order (their children, such as a list's header,
// belong to them and are left out, and so are tab pages: child dialogs laid over the tab
// control on purpose and measured on their own).
std::vector<CONTROL> CONTROLS_OF(HWND dialog) {
    std::vector<CONTROL> v;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (CLASS_OF(w) == "#32770") continue;
        CONTROL c;
        c.h = w;
        c.id = GetDlgCtrlID(w);
        c.cls = CLASS_OF(w);
        c.text = TEXT_OF(w);
        c.style = GetWindowLongA(w, GWL_STYLE);
        GetWindowRect(w, &c.r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c.r), 2);
        v.push_back(std::move(c));
    }
    return v;
}

bool IS_CLASS(const CONTROL& c, const char* cls) { return lstrcmpiA(c.cls.c_str(), cls) == 0; }
LONG BUTTON_TYPE(const CONTROL& c) { return c.style & BS_TYPEMASK; }
bool IS_GROUP(const CONTROL& c) { return IS_CLASS(c, "Button") && BUTTON_TYPE(c) == BS_GROUPBOX; }

// Size in pixels that `text` takes in the control's own font, laid out with `format`
// within `width` pixels (a word longer than the width makes the result wider).
SIZE TEXT_SIZE(HWND control, const std::string& text, UINT format, int width) {
    WindowDc dc(control);
    auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    SelectGuard use_font(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, width, 0};
    DrawTextA(dc, text.c_str(), -1, &r, format | DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
}

int LINE_HEIGHT(HWND control) { return TEXT_SIZE(control, "Xg", DT_SINGLELINE, 1000).cy; }

std::string NAME(const CONTROL& c) {
    return c.cls + " " + std::to_string(c.id) + " \"" + c.text + "\"";
}

std::string BOX(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Room that a push button's frame and focus rectangle take from its text, on each side,
// and the check mark and gap before the text of a check box or radio button.
constexpr int BUTTON_MARGIN = 3;
int CHECK_ROOM() { return GetSystemMetrics(SM_CXMENUCHECK) + 4; }
// Where a group box's caption begins, from the frame's left edge; the frame's thickness
// and the clear gap a control inside keeps from the frame's lines.
constexpr int CAPTION_INDENT = 8, FRAME = 2, CLEAR = 2;

// The text of a static, a button or a group caption that does not fit its control.
void CHECK_TEXT(const CONTROL& c, std::vector<std::string>& faults) {
    if (c.text.empty()) return;
    const int w = c.r.right - c.r.left, h = c.r.bottom - c.r.top;
    SIZE need{};
    int room_w = w, room_h = h;
    if (IS_CLASS(c, "Static")) {
        const LONG type = c.style & SS_TYPEMASK;
        UINT format = (c.style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        switch (type) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT: format |= DT_WORDBREAK | DT_EXPANDTABS; break;
        case SS_LEFTNOWORDWRAP: format |= DT_EXPANDTABS; break;
        case SS_SIMPLE: format |= DT_SINGLELINE; break;
        default: return;   // pictures, frames and rules carry no text to fit
        }
        need = TEXT_SIZE(c.h, c.text, format, w);
        room_w = w - 1;   // a word that fills the width exactly loses its last character
    } else if (IS_CLASS(c, "Button")) {
        need = TEXT_SIZE(c.h, c.text, DT_SINGLELINE, w);
        switch (BUTTON_TYPE(c)) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: room_w = w - 2 * BUTTON_MARGIN; break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE: room_w = w - CHECK_ROOM(); break;
        case BS_GROUPBOX: room_w = w - 2 * CAPTION_INDENT; break;
        default: return;
        }
    } else {
        return;   // edits, lists, sliders: their text scrolls or is not a label
    }
    if (need.cx <= room_w && need.cy <= room_h) return;
    const SIZE line = TEXT_SIZE(c.h, c.text, DT_SINGLELINE, w);
    faults.push_back(NAME(c) + ": its text needs " + std::to_string(need.cx) + "x" + std::to_string(need.cy) +
                     " px (" + std::to_string(line.cx) + " px on one line), the control leaves " +
                     std::to_string(room_w) + "x" + std::to_string(room_h));
}

bool INSIDE(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool MEET(const RECT& a, const RECT& b) {
    RECT i{};
    return IntersectRect(&i, &a, &b) != FALSE;
}

// The group box's frame line is drawn through the middle of its caption; a control
// inside stays clear of the lines and, under the caption, of the caption's text.
bool IN_GROUP(const RECT& r, const CONTROL& g) {
    const int line = LINE_HEIGHT(g.h);
    const int margin = FRAME + CLEAR;
    int top = static_cast<int>(g.r.top) + line / 2 + margin;
    if (!g.text.empty()) {
        const int caption_left = g.r.left + CAPTION_INDENT - CLEAR;
        const int caption_right = g.r.left + CAPTION_INDENT + TEXT_SIZE(g.h, g.text, DT_SINGLELINE, 1000).cx + CLEAR;
        if (r.left < caption_right && r.right > caption_left) top = std::max(top, static_cast<int>(g.r.top) + line);
    }
    return r.left >= g.r.left + margin && r.right <= g.r.right - margin && r.top >= top &&
           r.bottom <= g.r.bottom - margin;
}

// A group box within another: each edge either lies on the outer frame's line (the two
// draw as one line) or clear of it inside.
bool NESTED_GROUP(const CONTROL& inner, const CONTROL& outer) {
    const RECT& a = inner.r;
    const RECT& b = outer.r;
    const int margin = FRAME + CLEAR;
    return (a.left == b.left || a.left >= b.left + margin) && (a.top == b.top || a.top >= b.top + margin) &&
           (a.right == b.right || a.right <= b.right - margin) && (a.bottom == b.bottom || a.bottom <= b.bottom - margin);
}

// Pairs of controls of one dialog that the program never shows together.
using EXCLUSIVE = std::vector<std::pair<int, int>>;

bool EXCLUDED(const EXCLUSIVE& pairs, int a, int b) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const std::pair<int, int>& p) {
        return (p.first == a && p.second == b) || (p.first == b && p.second == a);
    });
}

// Everything wrong with the layout of one dialog or page, one line per fault.
std::vector<std::string> LAYOUT_FAULTS(HWND dialog, const EXCLUSIVE& never_together = {}) {
    std::vector<std::string> faults;
    RECT client{};
    GetClientRect(dialog, &client);
    const auto controls = CONTROLS_OF(dialog);
    for (const CONTROL& c : controls) {
        CHECK_TEXT(c, faults);
        if (!INSIDE(c.r, client))
            faults.push_back(NAME(c) + " at " + BOX(c.r) + " reaches out of the window " + BOX(client));
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const CONTROL& a = controls[i];
            const CONTROL& b = controls[j];
            if (!MEET(a.r, b.r) || EXCLUDED(never_together, a.id, b.id)) continue;
            const bool ga = IS_GROUP(a), gb = IS_GROUP(b);
            bool sound = false;
            if (ga && gb) sound = NESTED_GROUP(a, b) || NESTED_GROUP(b, a);
            else if (ga) sound = IN_GROUP(b.r, a);
            else if (gb) sound = IN_GROUP(a.r, b);
            if (sound) continue;
            const char* how = ga || gb ? " crosses the frame of " : " overlaps ";
            faults.push_back(NAME(ga && !gb ? b : a) + " at " + BOX(ga && !gb ? b.r : a.r) + how +
                             NAME(ga && !gb ? a : b) + " at " + BOX(ga && !gb ? a.r : b.r));
        }
    }
    return faults;
}

std::string JOINED(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "\n  " + l;
    return s;
}

// Success when the window exists and its layout has no fault; else the faults.
::testing::AssertionResult LAYOUT_SOUND(HWND window, const EXCLUSIVE& never_together = {}) {
    if (!IsWindow(window)) return ::testing::AssertionFailure() << "the window is not there";
    const auto faults = LAYOUT_FAULTS(window, never_together);
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.size() << " fault(s):" << JOINED(faults);
}

// The dialog of this program that holds the control `id` (its titles follow the spectrum).
HWND DIALOG_WITH(int id) {
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && GetDlgItem(w, id)) return w;
    }
    return nullptr;
}

class DialogLayout : public AppTest {
  protected:
    DialogLayout() : AppTest("vx_layout_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        RELEASE_SPECTRA();
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        ANSWER_QUESTIONS();
        ASSERT_EQ(LOAD_SPECTRUM_BYTES("10 1\n20 50\n30 2\n", "C:\\data\\quartz.txt", false), SPEC_READ_STATUS::LOADED);
        MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = 1;
        PUMP();
    }
    void TearDown() override {
        AppTest::TearDown();
        RELEASE_SPECTRA();
    }
    static void RELEASE_SPECTRA() {
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
    }
    void COMMAND(int id) {
        AppTest::COMMAND(id);
        PUMP();
    }
};

TEST_F(DialogLayout, PanelAndItsPagesFitTheirTexts) {
    COMMAND(IDM_MODE_FILE_MANAGER);
    const auto& w = WINDOW_HANDLES;
    ASSERT_TRUE(IsWindow(w.HPANEL));
    EXPECT_TRUE(LAYOUT_SOUND(w.HPANEL)) << "main panel";
    EXPECT_TRUE(LAYOUT_SOUND(w.HFILEMANAGER_PAGE)) << "File Manager page";
    EXPECT_TRUE(LAYOUT_SOUND(w.HSPECEDIT_PAGE)) << "SpecEdit page";
    EXPECT_TRUE(LAYOUT_SOUND(w.HSEARCH_PAGE)) << "Raman Library page";
    EXPECT_TRUE(LAYOUT_SOUND(w.HXRAY_PAGE)) << "X-Ray page";
    EXPECT_TRUE(LAYOUT_SOUND(w.HXRAY_REFINE_PAGE)) << "refinement page";
    EXPECT_TRUE(LAYOUT_SOUND(w.HXRAY_IMPORT_PAGE)) << "import page";
    EXPECT_TRUE(LAYOUT_SOUND(w.HXRAY_PREF_PAGE)) << "X-ray preferences page";
    // The peak editor shows OK while a stored peak is edited, Accept and Don't Accept
    // while a fresh fit waits: they share their place.
    const EXCLUSIVE ok_or_accept{{IDC_PE_OK, IDC_PE_ACCEPT}, {IDC_PE_OK, IDC_PE_REJECT}};
    EXPECT_TRUE(LAYOUT_SOUND(w.HXRAY_PEAKED_PAGE, ok_or_accept)) << "peak editor page";
}

TEST_F(DialogLayout, DialogsFitTheirTexts) {
    COMMAND(IDM_PREFERENCES);
    EXPECT_TRUE(LAYOUT_SOUND(PREFERENCES_DIALOG())) << "Preferences";
    EXPECT_TRUE(LAYOUT_SOUND(PREFERENCES_XRAY_PAGE())) << "Preferences X-ray page";

    // the spectrum under the mouse is what the band's popup commands act on; a mouse
    // move over the window while the queue is pumped may have changed it
    MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = 1;
    COMMAND(IDM_ADJUST_SCALE);
    EXPECT_TRUE(LAYOUT_SOUND(DIALOG_WITH(IDC_SCALE_SLIDER))) << "Scale Dialog";
    MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = 1;
    COMMAND(IDM_ADJUST_DATA_TYPE);
    EXPECT_TRUE(LAYOUT_SOUND(DIALOG_WITH(IDC_DTYPE_RAMAN))) << "Adjust Data Type";

    COMMAND(IDM_MODE_XRAY);
    ASSERT_TRUE(IsWindow(WINDOW_HANDLES.HXRAY_IMPORT_PAGE));
    SendMessageA(WINDOW_HANDLES.HXRAY_IMPORT_PAGE, WM_COMMAND, IDM_IMP_CREATE_SPECTRUM, 0);
    PUMP();
    EXPECT_TRUE(LAYOUT_SOUND(WINDOW_HANDLES.HTHEO_SPECTRUM_DLG)) << "Theoretical Spectrum";
}

// The About box runs its own modal loop: it is measured from a timer inside that loop.
std::vector<std::string> ABOUT_FAULTS;
bool ABOUT_SEEN = false;
void CALLBACK MEASURE_AND_CLOSE_ABOUT(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND about = FIND_OWN_WINDOW("#32770", "About Veldrimax");
    if (!about) return;
    KillTimer(nullptr, timer);
    ABOUT_SEEN = true;
    ABOUT_FAULTS = LAYOUT_FAULTS(about);
    SendMessageA(about, WM_COMMAND, IDOK, 0);
}

TEST_F(DialogLayout, AboutBoxFitsItsTexts) {
    ABOUT_SEEN = false;
    ABOUT_FAULTS.clear();
    SetTimer(nullptr, 0, 20, MEASURE_AND_CLOSE_ABOUT);
    COMMAND(IDM_ABOUT);   // returns when the box has ended
    ASSERT_TRUE(ABOUT_SEEN);
    EXPECT_TRUE(ABOUT_FAULTS.empty()) << JOINED(ABOUT_FAULTS);
}

}  // namespace
