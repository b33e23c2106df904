// Menu bar, popup menus, tool bar and shortcuts of the real main window in a table of
// program states, read back as the user would meet them.
#include "shell/MainWindowMenuWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "edit/SpecUNDOWin.h"
#include "resources/resource.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"


namespace {
// The buffer has room for the longest spectrum label, 256 characters and the terminator. It starts
// empty, so a position that cannot be read gives an empty string.
std::string MENU_TEXT(HMENU menu, UINT position) {
    char text[300] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// What the main window received while subclassed: its commands are recorded and kept
// from running; the popup menus it is asked to fill are read and closed at once.
struct SPY {
    // The procedure the spy replaced: unhandled messages are passed to it, and SPY_OFF puts it
    // back.
    WNDPROC original = nullptr;
    std::vector<int> commands;
    std::vector<std::string> popup_texts;        // the last popup's items, top to bottom
    std::map<int, UINT> popup_states;            // by command, submenus included
    int popups = 0;
};
// Global because a window procedure is handed nothing but the message's own arguments. It serves
// one spied window at a time.
SPY SPIED;

// Walks the submenus depth first and files each command under its ID, so tests can look a command
// up without knowing which submenu holds it. An item that opens a submenu is not recorded itself.
void READ_POPUP(HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            READ_POPUP(sub);
            continue;
        }
        const int id = static_cast<int>(GetMenuItemID(menu, i));
        if (id == 0) continue;   // separator
        SPIED.popup_states[id] = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
}

LRESULT CALLBACK SPY_PROC(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    // Returning here without calling the original procedure is what keeps the command from
    // running.
    case WM_COMMAND: SPIED.commands.push_back(LOWORD(wparam)); return 0;
    case WM_INITMENUPOPUP:
        // The high word is set for the window's system menu, which is skipped. The count limits
        // the reading to the first popup, so a submenu opening later cannot overwrite the texts.
        // By the time this message comes, TRACK's caller has already applied the item states.
        if (!HIWORD(lparam) && SPIED.popups == 0) {
            ++SPIED.popups;
            HMENU popup = reinterpret_cast<HMENU>(wparam);
            SPIED.popup_texts.clear();
            for (int i = 0; i < GetMenuItemCount(popup); ++i) SPIED.popup_texts.push_back(MENU_TEXT(popup, i));
            READ_POPUP(popup);
            PostMessageA(w, WM_CANCELMODE, 0, 0);   // closes the menu once it shows
        }
        break;
    // Second and third ways out of the menu's modal loop: the owner gets WM_ENTERIDLE when the
    // menu has no more messages waiting, and WM_TIMER comes from the timer set in RIGHT_CLICK.
    // Without them a menu left open would hang the test run.
    case WM_ENTERIDLE:
    case WM_TIMER: EndMenu(); return 0;
    default: break;
    }
    // A window procedure read with GetWindowLongPtr or SetWindowLongPtr may be a handle rather
    // than a plain address, so it has to be called through CallWindowProc.
    return CallWindowProcA(SPIED.original, w, message, wparam, lparam);
}

// Fixture for tests on the real main window: it starts each test from default globals and a fixed
// window size, and offers the spy and a simulated right click.
class Commands : public AppTest {
  protected:
    Commands() : AppTest("vx_menus_") {}
    void SetUp() override {
        // The globals outlive a single test, so they are put back to their defaults before the
        // base class sets up; otherwise a panel or zoom state left by one test would reach the
        // next.
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        AppTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is asked for
        // here before main_ is used.
        if (HasFatalFailure()) return;
        menu_ = GetMenu(main_);
        SetWindowPos(main_, nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
        PUMP();
    }
    // Clears the earlier records and hooks the main window. Each call needs its SPY_OFF before the
    // next: hooking twice would store SPY_PROC as its own original, and messages passed on would
    // recurse without end.
    void SPY_ON() {
        SPIED = SPY{};
        SPIED.original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SPY_PROC)));
    }
    // Only the procedure is restored; the records in SPIED stay readable until the next SPY_ON.
    void SPY_OFF() { SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SPIED.original)); }
    // A right click on the plot as MainWndProc gets it; the spy reads the popup menu.
    void RIGHT_CLICK(bool on_spectrum, int slot) {
        // The hover state is written directly, with no mouse move beforehand; SPECTRUM_MENU takes
        // its slot from SPEC_UNDER_MOUSE.
        MAIN_VIEW_STATE.MOUSE_ON_SPEC = on_spectrum;
        MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = slot;
        SPY_ON();
        SetTimer(main_, 1, 2000, nullptr);   // a menu that did not close by itself is closed
        // Sent rather than posted: TrackPopupMenu runs its own loop inside this call, so once it
        // returns the menu is closed and the spy's records are complete.
        SendMessageA(main_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 200));
        KillTimer(main_, 1);
        SPY_OFF();
        PUMP();
    }
    HMENU menu_ = nullptr;
};

// GetMenuState answers all ones for a command the menu lacks, which would pass the bit test. That
// value is ruled out first, so a missing command does not count as greyed.
bool GREYED(UINT state) { return state != static_cast<UINT>(-1) && (state & MF_GRAYED); }

// The menu's mode commands. The tool bar offers IDM_MODE_RAMAN_LIBRARY where the menu has
// IDM_MODE_RAMAN_SEARCH, so the tests keep separate lists for the bar.
constexpr int MODE_ITEMS[] = {IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_RAMAN_SEARCH, IDM_MODE_XRAY};
}  // namespace

// Each row builds on the state the previous one left, so their order matters: the undo row needs
// the spectrum opened before it, and the redo row needs the recorded edit. After each step the
// menu and the tool bar are read back from the real controls.
TEST_F(Commands, MenuBarAndToolBarInATableOfProgramStates) {
    struct ROW {
        const char* state;
        std::function<void()> step;                      // from the row before
        // Commands expected enabled and greyed, for the menu and for the tool bar. A command in
        // none of the lists is not checked in that row, so an empty list makes no claim.
        std::vector<int> menu_on, menu_off, bar_on, bar_off;
        bool another;                                    // Open Another in the File menu
    };
    const std::vector<int> MODES(std::begin(MODE_ITEMS), std::end(MODE_ITEMS));
    // The first list is taken by value, so MODES itself stays unchanged for the other rows.
    auto with = [](std::vector<int> a, std::initializer_list<int> b) {
        a.insert(a.end(), b);
        return a;
    };
    const ROW rows[] = {
        {"no spectra", [] {},
         {IDM_OPEN, IDM_PRINT_SETUP, IDM_EXIT, IDM_PREFERENCES, IDM_ABOUT},
         with(MODES, {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_UNDO, IDM_REDO}),
         {IDM_OPEN, IDM_MODE_RAMAN_LIBRARY},
         {IDM_OPEN_ANOTHER, IDM_SAVE, IDM_PRINT, IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_XRAY,
          IDM_REVERSE_X, IDM_AUTO_BACKGROUND, IDM_AUTO_CRE, IDM_SCROLL_LEFT, IDM_SCROLL_RIGHT},
         false},
        {"one spectrum, full view", [&] { OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3); },
         with(MODES, {IDM_OPEN, IDM_OPEN_ANOTHER, IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_PRINT_SETUP}),
         {IDM_UNDO, IDM_REDO},
         {IDM_OPEN, IDM_OPEN_ANOTHER, IDM_SAVE, IDM_PRINT, IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM,
          IDM_MODE_RAMAN_LIBRARY, IDM_MODE_XRAY, IDM_REVERSE_X, IDM_AUTO_BACKGROUND, IDM_AUTO_CRE},
         {IDM_SCROLL_LEFT, IDM_SCROLL_RIGHT},
         true},
        {"an edit to undo", [] { CREATE_APPEND_UNDO_FILE(UNDO_RECORD); },
         {IDM_UNDO}, {IDM_REDO}, {}, {}, true},
        {"undone: redo possible", [] { CREATE_APPEND_UNDO_FILE(UNDO_BACK); },
         {IDM_REDO}, {IDM_UNDO}, {}, {}, true},
        {"zoomed in at the left end",
         [&] {   // as a zoom does: the view changes, the window is painted again
             // The middle of the data range: data from 100 to 1100 would put the right edge at
             // 600. The left edge still touches the data's end, yet both scroll buttons are
             // expected to be usable.
             MAIN_RGN_WINDOW.XMAX = 0.5f * (MAIN_VIEW_STATE.DATA_XMIN + MAIN_VIEW_STATE.DATA_XMAX);
             InvalidateRect(main_, nullptr, FALSE);
         },
         {}, {}, {IDM_SCROLL_LEFT, IDM_SCROLL_RIGHT}, {}, true},
        {"panel open", [&] { COMMAND(IDM_MODE_FILE_MANAGER); },
         {IDM_SAVE, IDM_OPEN_ANOTHER}, MODES,
         {IDM_SAVE, IDM_SCROLL_LEFT},
         {IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_RAMAN_LIBRARY, IDM_MODE_XRAY},
         true},
    };
    for (const ROW& row : rows) {
        row.step();
        PUMP();
        SendMessageA(main_, WM_INITMENU, reinterpret_cast<WPARAM>(menu_), 0);   // as the menu opens
        // A command missing from the menu gives all ones here, so this check fails for it too.
        for (int c : row.menu_on)
            EXPECT_EQ(GetMenuState(menu_, c, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u) << row.state << ": " << c;
        for (int c : row.menu_off) EXPECT_TRUE(GREYED(GetMenuState(menu_, c, MF_BYCOMMAND))) << row.state << ": " << c;
        EXPECT_EQ(GetMenuState(menu_, IDM_OPEN_ANOTHER, MF_BYCOMMAND) != static_cast<UINT>(-1), row.another)
            << row.state;
        for (int c : row.bar_on) EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, c, 0)) << row.state << ": " << c;
        // A button that is off has to be both disabled and in the indeterminate state.
        for (int c : row.bar_off) {
            EXPECT_FALSE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, c, 0)) << row.state << ": " << c;
            EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONINDETERMINATE, c, 0)) << row.state << ": " << c;
        }
    }
    // The File menu keeps Open directly followed by Open Another, however often it opens.
    HMENU file = GetSubMenu(menu_, 0);
    // Five of the six rows expect Open Another, and each of those passes took the pair out and
    // rebuilt it. A duplicate or a swapped pair would show in these three positions.
    EXPECT_EQ(MENU_TEXT(file, 0), "&Open...\tCtrl+O");
    EXPECT_EQ(MENU_TEXT(file, 1), "Open &Another...\tCtrl+Shift+O");
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);   // then the separator

    // The panel closes: the mode commands come back, on the menu and the tool bar.
    ASSERT_NE(WINDOW_HANDLES.HPANEL, nullptr);
    DestroyWindow(WINDOW_HANDLES.HPANEL);
    PUMP();
    SendMessageA(main_, WM_INITMENU, reinterpret_cast<WPARAM>(menu_), 0);
    for (int c : MODE_ITEMS) EXPECT_FALSE(GREYED(GetMenuState(menu_, c, MF_BYCOMMAND))) << c;
    EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_MODE_RAMAN_LIBRARY, 0));
}

// The tool bar's buttons as the tool bar receives them: each state change counted.
WNDPROC TOOLBAR_ORIGINAL = nullptr;
int TOOLBAR_STATE_SETS = 0;
// Counts TB_SETSTATE and passes it on, so the buttons still change as usual. A change made by
// another message, such as TB_ENABLEBUTTON, would not be counted.
LRESULT CALLBACK TOOLBAR_SPY(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == TB_SETSTATE) ++TOOLBAR_STATE_SETS;
    return CallWindowProcA(TOOLBAR_ORIGINAL, w, message, wparam, lparam);
}

// Mouse moves, hit tests and cursor questions leave the tool bar alone; the buttons follow
// each change of what they show: an open, a zoom, the panel, a delete.
TEST_F(Commands, ToolBarFollowsChangesAndNotTheMouse) {
    // The hook stays on for the whole test and is removed on its last line. The checks written in
    // between are EXPECTs, since a failed ASSERT would return early and leave the hook in place.
    TOOLBAR_ORIGINAL = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(HTOOLBAR, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TOOLBAR_SPY)));
    auto enabled = [](int command) { return SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, command, 0) != 0; };
    // Sends 50 rounds of four messages, 200 in all, and returns how many button states were set
    // meanwhile. The queue is pumped before the count is read, so work the messages left waiting
    // is included.
    auto mouse_busy = [&] {
        TOOLBAR_STATE_SETS = 0;
        for (int k = 0; k < 50; ++k) {
            const LPARAM at = MAKELPARAM(200 + k, 250);
            SendMessageA(main_, WM_NCHITTEST, 0, at);
            SendMessageA(main_, WM_SETCURSOR, reinterpret_cast<WPARAM>(main_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            SendMessageA(main_, WM_MOUSEMOVE, 0, at);
            SendMessageA(main_, WM_NCMOUSEMOVE, HTCAPTION, at);
        }
        PUMP();
        return TOOLBAR_STATE_SETS;
    };
    // The steps run in order on one window, each starting from the state the last one left. As in
    // the table above, only the listed buttons are checked.
    const struct {
        const char* step;
        std::function<void()> take;
        std::vector<int> on, off;
    } steps[] = {
        {"an open", [&] { OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3); },
         {IDM_SAVE, IDM_PRINT, IDM_MODE_FILE_MANAGER, IDM_MODE_XRAY}, {IDM_SCROLL_LEFT, IDM_SCROLL_RIGHT}},
        {"a zoom to the left half", [&] {   // as a zoom does: the view changes, the window is painted
             MAIN_RGN_WINDOW.XMAX = 0.5f * (MAIN_VIEW_STATE.DATA_XMIN + MAIN_VIEW_STATE.DATA_XMAX);
             InvalidateRect(main_, nullptr, FALSE);
         },
         {IDM_SCROLL_LEFT, IDM_SCROLL_RIGHT}, {}},
        {"Zoom Full", [&] { COMMAND(IDM_ZOOM_FULL); }, {}, {IDM_SCROLL_LEFT, IDM_SCROLL_RIGHT}},
        {"the File Manager opened", [&] { COMMAND(IDM_MODE_FILE_MANAGER); }, {IDM_SAVE},
         {IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_RAMAN_LIBRARY, IDM_MODE_XRAY}},
        {"the panel closed", [&] { DestroyWindow(WINDOW_HANDLES.HPANEL); },
         {IDM_MODE_FILE_MANAGER, IDM_MODE_RAMAN_LIBRARY, IDM_MODE_XRAY}, {}},
        {"the last spectrum deleted", [&] {
             // One spectrum is loaded, in slot 1. It is marked as the one under the mouse, as it
             // would be when the spectrum menu offers the delete.
             MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = 1;
             COMMAND(IDM_DELETE_SPECTRUM);
         },
         {IDM_OPEN, IDM_MODE_RAMAN_LIBRARY}, {IDM_SAVE, IDM_PRINT, IDM_MODE_FILE_MANAGER, IDM_MODE_XRAY}},
    };
    EXPECT_EQ(mouse_busy(), 0) << "no spectra";
    for (const auto& st : steps) {
        SCOPED_TRACE(st.step);
        st.take();
        // The step's own button changes finish here, and mouse_busy sets the count to zero before
        // its messages, so the zero expected below concerns the mouse traffic alone.
        PUMP();
        for (int c : st.on) EXPECT_TRUE(enabled(c)) << c;
        for (int c : st.off) EXPECT_FALSE(enabled(c)) << c;
        EXPECT_EQ(mouse_busy(), 0);
    }
    SetWindowLongPtrA(HTOOLBAR, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TOOLBAR_ORIGINAL));
}

// The library is the one mode that can be entered without a spectrum. Once its panel is open, its
// own button goes off like the other mode commands, while Open stays usable.
TEST_F(Commands, RamanLibraryButtonOpensThePanelWithNothingLoaded) {
    COMMAND(IDM_MODE_RAMAN_LIBRARY);
    PUMP();
    ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    EXPECT_FALSE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_MODE_RAMAN_LIBRARY, 0));
    EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_OPEN, 0));
    SendMessageA(main_, WM_INITMENU, reinterpret_cast<WPARAM>(menu_), 0);
    for (int c : MODE_ITEMS) EXPECT_TRUE(GREYED(GetMenuState(menu_, c, MF_BYCOMMAND))) << c;
}

// A key as the message loop hands it to the accelerator table, with the modifier keys
// held; the commands that reach the main window.
static std::vector<int> PRESS(HWND main, UINT message, WPARAM key, std::initializer_list<int> held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit marks a key as down. TranslateAccelerator reads the modifiers from this
    // thread's key state, not from the message, so they have to be set there.
    for (int k : held) keys[k] = 0x80;
    SetKeyboardState(keys);
    SPIED.commands.clear();
    // Bit 0 is a repeat count of one; bit 29, set for WM_SYSKEYDOWN, says that Alt is held.
    MSG m{main, message, key, message == WM_SYSKEYDOWN ? 0x20000001 : 0x00000001, 0, {}};
    // On a match the command is sent, not posted, so the spy has recorded it by the time this
    // returns. Before that the system sends WM_INITMENU for a command that is also a menu item;
    // the spy passes it on, which brings the greying up to date.
    TranslateAcceleratorA(m.hwnd, MAIN_ACCELERATORS(), &m);
    // The keys are let go again, so that the next press does not inherit a modifier.
    for (int k : held) keys[k] = 0;
    SetKeyboardState(keys);
    return SPIED.commands;
}

// The system drops an accelerator whose menu item is greyed. Ctrl+Shift+O still arrives with
// nothing loaded, because Open Another is then removed from the menu bar rather than greyed, and
// no item holds it back.
TEST_F(Commands, GreyedItemsDropTheirShortcutsOthersAlwaysArrive) {
    struct KEY { const char* name; UINT message; WPARAM key; std::initializer_list<int> held; int command; };
    const KEY keys[] = {
        {"Ctrl+O", WM_KEYDOWN, 'O', {VK_CONTROL}, IDM_OPEN},
        {"Ctrl+Shift+O", WM_KEYDOWN, 'O', {VK_CONTROL, VK_SHIFT}, IDM_OPEN_ANOTHER},
        {"Ctrl+S", WM_KEYDOWN, 'S', {VK_CONTROL}, IDM_SAVE},
        {"Ctrl+Z", WM_KEYDOWN, 'Z', {VK_CONTROL}, IDM_UNDO},
        {"Ctrl+Shift+P", WM_KEYDOWN, 'P', {VK_CONTROL, VK_SHIFT}, IDM_PRINT_SETUP},
        {"Alt+B", WM_SYSKEYDOWN, 'B', {VK_MENU}, IDM_AUTO_BACKGROUND},
        {"<", WM_CHAR, '<', {}, IDM_SCROLL_LEFT},
        {">", WM_CHAR, '>', {}, IDM_SCROLL_RIGHT},
        {"F8", WM_KEYDOWN, VK_F8, {}, IDM_CONSISTENCY_EXAM},
    };
    // Which commands arrive: with nothing loaded, then with one spectrum and no undo.
    const std::map<std::string, bool> empty{{"Ctrl+O", true}, {"Ctrl+Shift+O", true}, {"Ctrl+S", false},
                                            {"Ctrl+Z", false}, {"Ctrl+Shift+P", true}, {"Alt+B", true},
                                            {"<", true}, {">", true}, {"F8", true}};
    // Starts from a copy of the first table, so the single difference, Ctrl+S, stands out.
    const std::map<std::string, bool> loaded = [&] {
        auto m = empty;
        m["Ctrl+S"] = true;   // Save is usable now; undo still is not
        return m;
    }();
    for (const auto* expected : {&empty, &loaded}) {
        // Opened before the spy goes on, since no command reaches the program while it is hooked.
        if (expected == &loaded) OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 3);
        SPY_ON();
        for (const KEY& k : keys) {
            const std::vector<int> got = PRESS(main_, k.message, k.key, k.held);
            // Compares the whole list, so a command that arrived twice would fail as well.
            if (expected->at(k.name)) EXPECT_EQ(got, std::vector<int>{k.command}) << k.name << " loaded " << NUM_SPECTRA;
            else EXPECT_TRUE(got.empty()) << k.name << " loaded " << NUM_SPECTRA;
        }
        SPY_OFF();
    }
}

TEST_F(Commands, PlotMenuFollowsSpectraCrossHairAndZoom) {
    RIGHT_CLICK(false, -1);   // nothing loaded
    ASSERT_EQ(SPIED.popups, 1);
    // With nothing loaded ADJUST_ADD_FILE only removes Open Another, so Open keeps its resource
    // text. After a spectrum is opened the item is rebuilt, which is why the text checked below
    // has the shortcut in it.
    EXPECT_EQ(SPIED.popup_texts.front(), "Open...");
    EXPECT_EQ(SPIED.popup_states.count(IDM_OPEN_ANOTHER), 0u);
    for (int c : {IDM_AUTO_BACKGROUND, IDM_AUTO_CRE, IDM_TRIM_LEFT, IDM_TRIM_RIGHT, IDM_UNDO, IDM_REDO})
        EXPECT_TRUE(GREYED(SPIED.popup_states.at(c))) << c;
    // Zoom Full is usable here because PLOT_MENU_STATES does not name it while nothing is loaded.
    for (int c : {IDM_OPEN, IDM_ZOOM_FULL, IDM_REVERSE_X}) EXPECT_FALSE(GREYED(SPIED.popup_states.at(c))) << c;

    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    RIGHT_CLICK(false, -1);   // full view, no cross-hair
    ASSERT_EQ(SPIED.popups, 1);
    ASSERT_GE(SPIED.popup_texts.size(), 2u);
    EXPECT_EQ(SPIED.popup_texts[0], "&Open...\tCtrl+O");
    EXPECT_EQ(SPIED.popup_texts[1], "Open &Another...\tCtrl+Shift+O");
    EXPECT_TRUE(GREYED(SPIED.popup_states.at(IDM_ZOOM_FULL)));
    EXPECT_TRUE(GREYED(SPIED.popup_states.at(IDM_TRIM_LEFT)));
    EXPECT_FALSE(GREYED(SPIED.popup_states.at(IDM_AUTO_CRE)));

    // The menu copies these flags when it is built, so writing them just before the click is
    // enough.
    MAIN_VIEW_STATE.CROSSHAIR_ON = true;
    MAIN_VIEW_STATE.ZOOMED_OUT = false;
    RIGHT_CLICK(false, -1);
    ASSERT_EQ(SPIED.popups, 1);
    for (int c : {IDM_TRIM_LEFT, IDM_TRIM_RIGHT, IDM_ZOOM_FULL}) EXPECT_FALSE(GREYED(SPIED.popup_states.at(c))) << c;
    EXPECT_TRUE(SPIED.commands.empty());   // closed without a choice
}

// Slot 1, opened first, is the primary spectrum and cannot be hidden or made primary again; slot 2
// can. The open scale dialog should grey Adjust Scale and leave those two commands alone.
TEST_F(Commands, SpectrumMenuNamesTheSpectrumAndGuardsThePrimary) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);
    RIGHT_CLICK(true, 1);   // the primary spectrum
    ASSERT_EQ(SPIED.popups, 1);
    EXPECT_EQ(SPIED.popup_texts.front(), "Name: quartz_raman");
    for (int c : {IDM_SPECTRUM_NAME, IDM_MAKE_INVISIBLE, IDM_MAKE_PRIMARY})
        EXPECT_TRUE(GREYED(SPIED.popup_states.at(c))) << c;
    for (int c : {IDM_ADJUST_SCALE, IDM_DELETE_SPECTRUM, IDM_EDIT_DATA_FILE, IDM_ADJUST_DATA_TYPE})
        EXPECT_FALSE(GREYED(SPIED.popup_states.at(c))) << c;

    MODE_FLAGS.SCALE_DLG_OPEN = true;
    RIGHT_CLICK(true, 2);
    ASSERT_EQ(SPIED.popups, 1);
    EXPECT_EQ(SPIED.popup_texts.front(), "Name: calcite_raman");
    EXPECT_TRUE(GREYED(SPIED.popup_states.at(IDM_ADJUST_SCALE)));
    EXPECT_FALSE(GREYED(SPIED.popup_states.at(IDM_MAKE_PRIMARY)));
    EXPECT_FALSE(GREYED(SPIED.popup_states.at(IDM_MAKE_INVISIBLE)));
    MODE_FLAGS.SCALE_DLG_OPEN = false;

    // With two spectra loaded, slot 3 is out of range and SPECTRUM_MENU returns before loading a
    // menu. SPY_ON had cleared the count, so zero means that no popup opened.
    RIGHT_CLICK(true, 3);   // no spectrum there: no menu
    EXPECT_EQ(SPIED.popups, 0);
}

TEST_F(Commands, ToolBarHoldsTwentyEntriesWithTheirImagesAndTips) {
    // The image is an index into the button pictures and does not follow the order of the buttons.
    struct ENTRY { int command, image; const char* tip; };   // command 0: separator
    const ENTRY entries[] = {
        {0, 0, ""},
        {IDM_OPEN, 0, "Open Spectrum File"},
        {IDM_OPEN_ANOTHER, 1, "Open Additional Spectrum File"},
        {0, 0, ""},
        {IDM_SAVE, 5, "Save"},
        {IDM_PRINT, 6, "Print"},
        {0, 0, ""},
        {IDM_MODE_FILE_MANAGER, 7, "File Manager"},
        {IDM_MODE_EDIT_SPECTRUM, 12, "Spectrum Edit Functions"},
        {IDM_MODE_RAMAN_LIBRARY, 8, "Raman Library"},
        {IDM_MODE_XRAY, 2, "X-Ray Diffraction"},
        {0, 0, ""},
        {IDM_REVERSE_X, 4, "Reverse X-Axis"},
        {IDM_AUTO_BACKGROUND, 3, "Remove Background"},
        {IDM_AUTO_CRE, 9, "Auto Remove CRE"},
        {0, 0, ""},
        {IDM_SCROLL_LEFT, 11, "Scroll Left"},
        {IDM_SCROLL_RIGHT, 10, "Scroll Right"},
        {0, 0, ""},
        {0, 0, ""},
    };
    // Fatal, since the loop below pairs button positions 0 to 19 with the table's rows one to one.
    ASSERT_EQ(SendMessageA(HTOOLBAR, TB_BUTTONCOUNT, 0, 0), 20);
    EXPECT_EQ(GetDlgCtrlID(HTOOLBAR), IDC_TOOLBAR);
    EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_GETSTYLE, 0, 0) & TBSTYLE_TOOLTIPS);
    for (int i = 0; i < 20; ++i) {
        const ENTRY& e = entries[i];
        TBBUTTON b{};
        ASSERT_TRUE(SendMessageA(HTOOLBAR, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b))) << i;
        // For a separator only the style is compared; its image and tip in the table are
        // placeholders.
        if (e.command == 0) {
            EXPECT_TRUE(b.fsStyle & BTNS_SEP) << "entry " << i + 1;
            continue;
        }
        EXPECT_EQ(b.idCommand, e.command) << "entry " << i + 1;
        EXPECT_EQ(b.iBitmap, e.image) << "entry " << i + 1;
        // None of the check, group or separator bits may be set: these are plain push buttons that
        // do not stay pressed.
        EXPECT_EQ(b.fsStyle & (BTNS_SEP | BTNS_CHECK | BTNS_GROUP), 0) << "entry " << i + 1;
        // Asks the main window for the tip as the tooltip control would, without hovering. The
        // record starts zeroed, so a text pointer that is no longer null was filled in by the
        // handler.
        NMTTDISPINFOA info{};
        info.hdr.hwndFrom = HTOOLBAR;
        info.hdr.idFrom = static_cast<UINT_PTR>(e.command);
        info.hdr.code = TTN_GETDISPINFOA;
        SendMessageA(main_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        ASSERT_NE(info.lpszText, nullptr) << e.tip;
        EXPECT_STREQ(info.lpszText, e.tip);
    }
}
