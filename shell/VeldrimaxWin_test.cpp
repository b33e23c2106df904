// The real main window, made by the program's own start-up and driven with messages.
#include "shell/VeldrimaxWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/ProgramSetupAndCleanUpWin.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Looks the item up by position, so it also works for popup titles, which have no command id. The
// text comes back raw, with its ampersand and the tab before the shortcut. A position that does
// not exist leaves the buffer as it began, so the result is an empty string.
std::string MENU_TEXT(HMENU menu, UINT position) {
    char text[128] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

constexpr const char* FOLDER_STEM = "vx_shell_";

// Fixture for tests that can use an ordinary start. Tests that must prepare the folder or the
// globals before START_APPLICATION are plain TESTs and do their own start, pump and clean-up.
class MainWindow : public AppTest {
  protected:
    MainWindow() : AppTest(FOLDER_STEM) {}
};

TEST_F(MainWindow, HasTitleClassMenuToolBarAndStatusBar) {
    char text[128] = "";
    GetWindowTextA(main_, text, sizeof text);
    EXPECT_STREQ(text, "Veldrimax");
    GetClassNameA(main_, text, sizeof text);
    EXPECT_STREQ(text, "Veldrimax");
    EXPECT_TRUE(IsWindowVisible(main_));
    // Without CS_DBLCLKS in the class style Windows sends no double click messages, and the plot
    // area would never see one.
    EXPECT_TRUE(GetClassLongPtrA(main_, GCL_STYLE) & CS_DBLCLKS);

    HMENU menu = GetMenu(main_);
    ASSERT_NE(menu, nullptr);
    // Fatal on a mismatch, because the checks below fetch submenus by fixed position.
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(MENU_TEXT(menu, 0), "&File");
    EXPECT_EQ(MENU_TEXT(menu, 1), "&Edit");
    EXPECT_EQ(MENU_TEXT(menu, 2), "Mode");
    EXPECT_EQ(MENU_TEXT(menu, 3), "&Help");
    HMENU file = GetSubMenu(menu, 0);
    EXPECT_EQ(MENU_TEXT(file, 0), "&Open...\tCtrl+O");
    EXPECT_EQ(GetMenuItemID(file, GetMenuItemCount(file) - 1), static_cast<UINT>(IDM_EXIT));
    EXPECT_TRUE(GetMenuState(menu, IDM_PRINT, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(MENU_TEXT(GetSubMenu(menu, 2), 3), "X-ray Diffraction");
    EXPECT_EQ(MENU_TEXT(GetSubMenu(menu, 3), 4), "&About Veldrimax...");

    ASSERT_NE(HTOOLBAR, nullptr);
    // Separators are buttons to the tool bar control, so they are part of this count.
    EXPECT_EQ(SendMessageA(HTOOLBAR, TB_BUTTONCOUNT, 0, 0), 20);
    EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_OPEN, 0));
    EXPECT_TRUE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_MODE_RAMAN_LIBRARY, 0));
    EXPECT_FALSE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_SAVE, 0));

    ASSERT_NE(HSTATUS_BAR, nullptr);
    // With zero for both parameters SB_GETPARTS copies no edges and just returns the number of
    // parts.
    EXPECT_EQ(SendMessageA(HSTATUS_BAR, SB_GETPARTS, 0, 0), 4);
    EXPECT_EQ(STATUS(1), "Veldrimax");
}

TEST_F(MainWindow, StatusBarPartsCountFromOneAndDropTrailingBlanks) {
    DISPLAY_SBMSG(3, "(Crosshairs) X: 1.000   ");
    EXPECT_EQ(STATUS(3), "(Crosshairs) X: 1.000");
    DISPLAY_SBMSG(5, "nowhere");   // no fifth part: nothing happens
    DISPLAY_SBMSG(0, "nowhere");
    // Part 1 still holds its start text, so number 0 was dropped and not moved to the nearest
    // part.
    EXPECT_EQ(STATUS(1), "Veldrimax");
}

TEST_F(MainWindow, ExitEndsTheLoopWithZeroAndLeavesFoldersAndCitation) {
    COMMAND(IDM_EXIT);
    EXPECT_FALSE(IsWindow(main_));   // destroyed before the command returns
    // Starts at a value the program does not return here, so the 0 below must have come from the
    // quit message.
    int code = -1;
    EXPECT_TRUE(PUMP(&code));
    EXPECT_EQ(code, 0);
    for (const char* sub : WORKING_FOLDERS) EXPECT_TRUE(fs::is_directory(folder_ + sub)) << sub;
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(folder_ + "ForReference.txt", lines));
    EXPECT_EQ(lines.size(), 5u);
    ASSERT_TRUE(READ_TEXT_LINES(folder_ + "VX.ini", lines));
    // The vector still held the five citation lines; a count of 16 and not 21 also shows that
    // READ_TEXT_LINES replaces the old content.
    EXPECT_EQ(lines.size(), 16u);
}

// Preferences that cannot be written at exit (the name is taken by a folder): one message
// naming the file; the program still ends.
TEST_F(MainWindow, ExitTellsOnceWhenThePreferencesCannotBeWritten) {
    // A folder of that name makes opening the file for writing fail.
    fs::create_directories(folder_ + "VX.ini");
    // Must come before the command: the message is raised while the exit is still being handled.
    ANSWER_QUESTIONS();
    COMMAND(IDM_EXIT);
    EXPECT_FALSE(IsWindow(main_));
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, "Preferences Not Saved");
    // rfind with start position 0 can match just at the beginning, which makes this a prefix test.
    // The folder in the middle of the text differs between runs, so only the two ends are
    // compared.
    EXPECT_EQ(QUESTIONS[0].text.rfind("The preferences could not be written to\n", 0), 0u) << QUESTIONS[0].text;
    EXPECT_TRUE(QUESTIONS[0].text.ends_with("\\VX.ini")) << QUESTIONS[0].text;
    EXPECT_TRUE(fs::is_directory(folder_ + "VX.ini"));
    int code = -1;
    EXPECT_TRUE(PUMP(&code));
    EXPECT_EQ(code, 0);
}

// The help program's side of the help commands: each call noted, then failed or not.
struct HELP_CALL_SEEN {
    HWND window;
    std::string file, key;
    UINT command;
};
std::vector<HELP_CALL_SEEN> HELP_CALLS;
bool HELP_WORKS = false;
// Stands in for the help call. The data argument is a string pointer for just the two key
// commands; for others it is not dereferenced. File name and key are copied at once, so the record
// does not depend on the caller's buffers.
bool PLAY_HELP(HWND window, const char* file, UINT command, ULONG_PTR data) {
    const bool keyed = command == HELP_KEY || command == HELP_PARTIALKEY;
    HELP_CALLS.push_back({window, file ? file : "<none>", keyed ? reinterpret_cast<const char*>(data) : "", command});
    return HELP_WORKS;
}

TEST_F(MainWindow, HelpCommandsCallHelpAndSayWhenItFails) {
    WINHELP_HOOK = PLAY_HELP;
    ANSWER_QUESTIONS();
    // The successful call comes first, to show that a message appears on failure alone.
    HELP_WORKS = true;
    COMMAND(IDM_HELP_CONTENTS);
    EXPECT_TRUE(QUESTIONS.empty());
    HELP_WORKS = false;
    // Drops the record of the successful call, so the indexes below start with the failing ones.
    HELP_CALLS.clear();
    // Help on help is expected to pass the focus window, so the focus is set to a known one first.
    SetFocus(main_);
    for (int c : {IDM_HELP_CONTENTS, IDM_HELP_SEARCH, IDM_HELP_ON_HELP}) COMMAND(c);
    ASSERT_EQ(HELP_CALLS.size(), 3u);
    EXPECT_EQ(HELP_CALLS[0].file, "\\Veldrimax.hlp");
    EXPECT_EQ(HELP_CALLS[0].command, static_cast<UINT>(HELP_KEY));
    EXPECT_EQ(HELP_CALLS[0].key, "CONTENTS");
    EXPECT_EQ(HELP_CALLS[1].file, "Veldrimax.hlp");
    EXPECT_EQ(HELP_CALLS[1].command, static_cast<UINT>(HELP_PARTIALKEY));
    EXPECT_EQ(HELP_CALLS[1].key, "");
    EXPECT_EQ(HELP_CALLS[2].file, "<none>");
    EXPECT_EQ(HELP_CALLS[2].command, static_cast<UINT>(HELP_HELPONHELP));
    EXPECT_EQ(HELP_CALLS[2].window, GetFocus());
    ASSERT_EQ(QUESTIONS.size(), 3u);
    for (const auto& q : QUESTIONS) {
        EXPECT_EQ(q.text, "Unable to activate help");
        EXPECT_EQ(q.title, "Veldrimax");
        EXPECT_EQ(q.style, static_cast<unsigned>(MB_ICONSTOP | MB_OK | MB_SYSTEMMODAL));
    }
}

TEST(StartUp, PreferencesReadAtCreationAndWrittenAtDestroy) {
    const std::string folder = FRESH_FOLDER(FOLDER_STEM);
    PROGRAM_FOLDER = folder;
    ASSERT_TRUE(WRITE_TEXT_LINES(folder + "VX.ini", {" F", "           2", "letters"}));   // breaks off at line 3
    // These globals outlive a test. Reset here, the values checked after the start must come from
    // the file, the start values or the start-up itself, not from an earlier test.
    PREFERENCES = PREFERENCES_RECORD{};
    RAND_BRUSH = {};
    ASSERT_TRUE(START_APPLICATION(GetModuleHandleA(nullptr), SW_HIDE));
    EXPECT_FALSE(PREFERENCES.PREF_REPLACE_ON_OPEN);
    // The first two lines were read before the bad third one and stay in force; reading stops
    // without undoing them.
    EXPECT_EQ(PREFERENCES.X_DIRECTION, 2);
    EXPECT_TRUE(PREFERENCES.SCALE_ON_ZOOM);   // start value kept from the line that fails on
    EXPECT_NEAR(RAND_BRUSH[6].R, 0.0850324f, 1e-6f);   // the colour table is filled as the window is made
    PREFERENCES.PANEL_DOCKED = false;          // a change during the run reaches the file
    SendMessageA(WINDOW_HANDLES.HWND_MAIN, WM_COMMAND, IDM_EXIT, 0);
    // Takes the quit message out of the queue; left there, it would end the loop of the next test
    // at once.
    PUMP();
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(folder + "VX.ini", lines));
    // The three-line input has become a full file: it is written anew from the values in memory,
    // so the unreadable "letters" is now " T", the start value that was kept.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], " F");
    EXPECT_EQ(lines[1], "           2");
    EXPECT_EQ(lines[2], " T");
    // The last line carries the PANEL_DOCKED change made above.
    EXPECT_EQ(lines[15], " F");
    std::error_code ec;
    // The error_code form does not throw, so a file still in use cannot fail the test during
    // clean-up.
    fs::remove_all(folder, ec);
}

TEST_F(MainWindow, CtrlQReachesTheMainWindowOnlyWhenAddressedToIt) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // TranslateAccelerator reads Ctrl from the thread's key state, not from the message. The high
    // bit, 0x80, means the key is down.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    // Addressed to a child (as while a control has the focus): the command goes there.
    MSG child{HSTATUS_BAR, WM_KEYDOWN, 'Q', 0x00100001, 0, {}};
    // The command is sent to the window passed as first argument, here the status bar, so the main
    // window must survive.
    TranslateAcceleratorA(child.hwnd, MAIN_ACCELERATORS(), &child);
    EXPECT_TRUE(IsWindow(main_));
    // The low word of lparam is the repeat count, 1; the next byte is the scan code, 0x10.
    MSG m{main_, WM_KEYDOWN, 'Q', 0x00100001, 0, {}};
    const bool eaten = TranslateAcceleratorA(m.hwnd, MAIN_ACCELERATORS(), &m);
    // Ctrl is released before the checks, so that later tests do not run with it held down.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_TRUE(eaten);
    EXPECT_FALSE(IsWindow(main_));
}

TEST_F(MainWindow, ReverseXAxisTogglesBackAndForth) {
    // Set explicitly, since the direction is a global that an earlier test or a preferences file
    // may have left at 2.
    PREFERENCES.X_DIRECTION = 1;
    COMMAND(IDM_REVERSE_X);
    EXPECT_EQ(PREFERENCES.X_DIRECTION, 2);
    COMMAND(IDM_REVERSE_X);
    EXPECT_EQ(PREFERENCES.X_DIRECTION, 1);
}

TEST_F(MainWindow, ToolTipRequestGetsTheToolBarText) {
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = HTOOLBAR;
    info.hdr.idFrom = IDM_SCROLL_LEFT;
    info.hdr.code = TTN_GETDISPINFOA;
    // The reply travels in the structure, not in the return value. SendMessage returns after the
    // handler is done, so a structure on the stack is enough.
    EXPECT_EQ(SendMessageA(main_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), 0);
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Scroll Left");
    // The same structure is used again, so the handler has to replace the text pointer left by the
    // first request.
    info.hdr.idFrom = IDM_MODE_XRAY;
    SendMessageA(main_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(info.lpszText, "X-Ray Diffraction");   // the tool tip's own spelling
}

TEST_F(MainWindow, ModeCommandWithoutPanelTemplateLeavesModeCommandsUsable) {
    MODE_FLAGS.PANEL_OPEN = 0;
    COMMAND(IDM_MODE_RAMAN_LIBRARY);
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_RAMAN_LIST);
    // Holds whether or not a panel could be made. Without one the flag must be 0 again, because a
    // set flag greys the mode commands and no panel would be there to close.
    if (!WINDOW_HANDLES.HPANEL) EXPECT_EQ(MODE_FLAGS.PANEL_OPEN, 0);
}

// For an item that is not in the menu GetMenuState returns -1, which has every bit set, so a
// missing command also counts as greyed. Absence needs the separate comparison with -1.
bool GREYED(HMENU menu, int command) { return GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED; }

TEST_F(MainWindow, MenuStatesFollowTheLoadedSpectraAndThePanel) {
    HMENU menu = GetMenu(main_);
    HMENU file = GetSubMenu(menu, 0);
    NUM_SPECTRA = 0;
    // The states are worked out when WM_INITMENU arrives; changing the globals alone does not
    // touch the menu.
    SendMessageA(main_, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ(GetMenuState(menu, IDM_OPEN_ANOTHER, MF_BYCOMMAND), static_cast<UINT>(-1));   // placeholder gone
    for (int c : {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_UNDO, IDM_REDO, IDM_MODE_FILE_MANAGER, IDM_MODE_XRAY})
        EXPECT_TRUE(GREYED(menu, c)) << c;
    EXPECT_FALSE(GREYED(menu, IDM_PRINT_SETUP));
    EXPECT_FALSE(GREYED(menu, IDM_OPEN));

    NUM_SPECTRA = 1;
    MODE_FLAGS.PANEL_OPEN = 0;
    // Counted while "Open Another" is absent. Three messages in a row must then add exactly one
    // item, directly below "Open".
    const int items_before = GetMenuItemCount(file);
    for (int i = 0; i < 3; ++i) SendMessageA(main_, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ(GetMenuItemCount(file), items_before + 1);   // never duplicated
    EXPECT_EQ(MENU_TEXT(file, 0), "&Open...\tCtrl+O");
    EXPECT_EQ(MENU_TEXT(file, 1), "Open &Another...\tCtrl+Shift+O");
    EXPECT_FALSE(GREYED(menu, IDM_SAVE));
    EXPECT_FALSE(GREYED(menu, IDM_MODE_XRAY));
    EXPECT_TRUE(GREYED(menu, IDM_UNDO));   // no undo record yet
    MODE_FLAGS.PANEL_OPEN = PANEL_OPEN_VALUE;
    SendMessageA(main_, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_TRUE(GREYED(menu, IDM_MODE_XRAY));
    EXPECT_TRUE(GREYED(menu, IDM_MODE_FILE_MANAGER));
    // The tool bar buttons are updated by the same message as the menu.
    EXPECT_FALSE(SendMessageA(HTOOLBAR, TB_ISBUTTONENABLED, IDM_MODE_RAMAN_LIBRARY, 0));
    // Puts the shared globals back for the tests that follow in this process.
    MODE_FLAGS.PANEL_OPEN = 0;
    NUM_SPECTRA = 0;
}

TEST_F(MainWindow, UnknownCommandGoesToDefaultHandling) {
    COMMAND(12345);
    EXPECT_TRUE(IsWindow(main_));
}

TEST(StartUp, AFileInPlaceOfAFolderIsPassedOver) {
    const std::string folder = FRESH_FOLDER(FOLDER_STEM);
    PROGRAM_FOLDER = folder;
    ASSERT_TRUE(WRITE_TEXT_LINES(folder + "TempFold", {"a file, not a folder"}));
    ASSERT_TRUE(START_APPLICATION(GetModuleHandleA(nullptr), SW_HIDE));
    EXPECT_TRUE(fs::is_regular_file(folder + "TempFold"));
    // The folders after the blocked one are still made, nested ones included.
    EXPECT_TRUE(fs::is_directory(folder + "SearchRecords\\XrayLib"));
    EXPECT_TRUE(fs::is_directory(folder + "RecentFiles"));
    DestroyWindow(WINDOW_HANDLES.HWND_MAIN);
    PUMP();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(Resources, AcceleratorTableHoldsTheSixteenShortcuts) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "Veldrimax");
    ASSERT_NE(table, nullptr);
    // Larger than the expected 16, so a table with an entry too many shows up as a wrong count and
    // is not cut to fit.
    ACCEL entries[32];
    const int n = CopyAcceleratorTableA(table, entries, 32);
    ASSERT_EQ(n, 16);
    // Matches key and flags exactly, apart from FNOINVERT, which is checked for each entry at the
    // end. Ctrl+O and Ctrl+Shift+O therefore stay distinct. The result -1 cannot be a real
    // command, as the table stores commands as unsigned words.
    auto find = [&](WORD key, BYTE flags) -> int {
        for (int i = 0; i < n; ++i)
            if (entries[i].key == key && (entries[i].fVirt & ~FNOINVERT) == flags) return entries[i].cmd;
        return -1;
    };
    EXPECT_EQ(find('O', FVIRTKEY | FCONTROL), IDM_OPEN);
    EXPECT_EQ(find('O', FVIRTKEY | FCONTROL | FSHIFT), IDM_OPEN_ANOTHER);
    EXPECT_EQ(find('Q', FVIRTKEY | FCONTROL), IDM_EXIT);
    EXPECT_EQ(find(VK_F8, FVIRTKEY), IDM_CONSISTENCY_EXAM);
    EXPECT_EQ(find('B', FVIRTKEY | FALT), IDM_AUTO_BACKGROUND);
    EXPECT_EQ(find('<', 0), IDM_SCROLL_LEFT);   // characters, not keys
    EXPECT_EQ(find('>', 0), IDM_SCROLL_RIGHT);
    EXPECT_EQ(find('/', FALT), IDM_ABOUT);
    EXPECT_EQ(find('?', FALT), IDM_ABOUT);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(entries[i].fVirt & FNOINVERT) << i;
}

// A value of the program's version block, language block 040904E4.
std::string VERSION_VALUE(const char* key) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    // Each failure returns its own marker text, so a failed comparison tells which step went
    // wrong.
    if (size == 0) return "<no version block>";
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data())) return "<unreadable>";
    char* value = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
    if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return "<missing>";
    // The value points into the local block; returning a std::string copies it before the block is
    // freed.
    return value;
}

TEST(Resources, VersionBlockNamesOnlyVeldrimax) {
    EXPECT_EQ(VERSION_VALUE("FileDescription"), "Veldrimax Application");
    EXPECT_EQ(VERSION_VALUE("ProductName"), "Veldrimax");
    EXPECT_EQ(VERSION_VALUE("InternalName"), "Veldrimax");
    EXPECT_EQ(VERSION_VALUE("FileVersion"), "1.0");
    EXPECT_EQ(VERSION_VALUE("CompanyName"), "Veldrimax");
}

TEST(StartUp, FailsWithoutTheProgramsResources) {
    // kernel32 holds no menu "Veldrimax": start-up stops before any window exists.
    EXPECT_FALSE(START_APPLICATION(GetModuleHandleA("kernel32.dll"), SW_HIDE));
    // The handle is a global, so this also needs windows of earlier tests to have cleared it when
    // they were destroyed.
    EXPECT_EQ(WINDOW_HANDLES.HWND_MAIN, nullptr);
}

TEST(StartUp, CursorFilesFromTheCurrentFolderElseTheArrow) {
    char old_dir[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, old_dir);
    const std::string folder = FRESH_FOLDER(FOLDER_STEM);
    PROGRAM_FOLDER = folder;
    // The cursor files are looked for in the current folder, so it is moved to an empty one; the
    // old folder is kept for the end.
    SetCurrentDirectoryA(folder.c_str());
    ASSERT_TRUE(START_APPLICATION(GetModuleHandleA(nullptr), SW_HIDE));
    EXPECT_EQ(WINDOW_HANDLES.HCURSOR_ZOOM, WINDOW_HANDLES.HCURSOR_ARROW);
    EXPECT_EQ(WINDOW_HANDLES.HCURSOR_MOVE, WINDOW_HANDLES.HCURSOR_ARROW);
    DestroyWindow(WINDOW_HANDLES.HWND_MAIN);
    PUMP();
    // The second name is taken when the first file is missing.
    fs::copy_file(std::string(VX_SOURCE_DIR) + "/resources/CurZoom.cur", folder + "CurZoom2.cur");
    // A second start in the same process must work as well as the first.
    ASSERT_TRUE(START_APPLICATION(GetModuleHandleA(nullptr), SW_HIDE));
    EXPECT_NE(WINDOW_HANDLES.HCURSOR_ZOOM, WINDOW_HANDLES.HCURSOR_ARROW);
    // Each cursor falls back by itself: finding the zoom file does not change the move cursor.
    EXPECT_EQ(WINDOW_HANDLES.HCURSOR_MOVE, WINDOW_HANDLES.HCURSOR_ARROW);
    DestroyWindow(WINDOW_HANDLES.HWND_MAIN);
    PUMP();
    // Must precede the removal, as Windows does not delete a folder that is a process's current
    // one.
    SetCurrentDirectoryA(old_dir);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Places a window of w by h on an owner rectangle and returns where it went.
POINT CENTRED(RECT owner_rect, int w, int h) {
    // A bare WS_POPUP has no frame and may lie partly off the screen, so the rectangles are used
    // exactly as given. Neither window is shown.
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, owner_rect.left, owner_rect.top,
                                 owner_rect.right - owner_rect.left, owner_rect.bottom - owner_rect.top, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, w, h, owner, nullptr, nullptr, nullptr);
    CENTERWINDOW(window, owner);
    RECT r{};
    GetWindowRect(window, &r);
    // The owned window goes first; destroying the owner would take it along and leave a dead
    // handle.
    DestroyWindow(window);
    DestroyWindow(owner);
    return {r.left, r.top};
}

TEST(CenterWindow, CentresOnOwnerAndKeepsOnScreen) {
    HDC dc = GetDC(nullptr);
    const int sw = GetDeviceCaps(dc, HORZRES), sh = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(nullptr, dc);
    // In the second case plain centring gives x = sw - 100 + (400 - 300) / 2 = sw - 50, past the
    // right edge, so x becomes sw - 300; y would be sh and becomes sh - 200. In the third it gives
    // -300 and -200, and both are raised to 0.
    const struct { RECT owner; int w, h; POINT expected; } cases[] = {
        {{100, 100, 501, 401}, 100, 50, {250, 225}},                      // (401-100)/2 + 100, truncated
        {{sw - 100, sh - 50, sw + 300, sh + 250}, 300, 200, {sw - 300, sh - 200}},   // pulled back
        {{-400, -300, 100, 100}, 300, 200, {0, 0}},                       // owner off the top left
    };
    for (const auto& c : cases) {
        const POINT p = CENTRED(c.owner, c.w, c.h);
        EXPECT_EQ(p.x, c.expected.x) << c.owner.left;
        EXPECT_EQ(p.y, c.expected.y) << c.owner.top;
    }
}

TEST(MessageBoxes, FieldsAreCutThenFreedOfBlanks) {
    EXPECT_EQ(MESSAGE_BOX_FIELD("   Leading and trailing   ", 100), "Leading and trailing");
    EXPECT_EQ(MESSAGE_BOX_FIELD("          ", 50), "");
    EXPECT_EQ(MESSAGE_BOX_FIELD(std::string(60, 'T'), 50), std::string(50, 'T'));
    // The 101 characters are cut to 98 blanks and "ab" before trimming. Trimming first would have
    // kept "abc".
    EXPECT_EQ(MESSAGE_BOX_FIELD(std::string(98, ' ') + "abc", 100), "ab");   // only the first 100 count
}

TEST(MessageBoxes, ShowsTrimmedTextAndHandsBackTheButton) {
    // Set up before the call, because CALLMESSAGEBOX does not return until a button is pressed. It
    // is given the title without the trailing blanks, as the box shows it.
    BoxAnswerer user("Keep Going?", IDYES);
    int answer = 0;
    CALLMESSAGEBOX("   Unable To Converge To Solution.      ", "Keep Going?                  ", MB_YESNO, answer);
    user.WAIT();
    ASSERT_EQ(user.seen().size(), 1u);
    EXPECT_EQ(user.seen()[0].text, "Unable To Converge To Solution.");
    EXPECT_EQ(answer, IDYES);
}
}  // namespace
