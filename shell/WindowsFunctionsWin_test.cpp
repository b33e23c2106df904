// The file dialogs and the paths the platform hands the program, on the real main window:
// a dialog owned by the main window takes the whole program (no command, click or drop
// runs under it), leaves the current folder alone, and long paths and names outside the
// code page come whole, through their short name, or are refused by name.
#include "shell/WindowsFunctionsWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "spectra/SpecDataFileExport.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// An HDROP of one file in UTF-16, as the shell hands it to a window.
HDROP MAKE_WIDE_DROP(const std::wstring& path) {
    const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GHND, bytes);
    auto* d = static_cast<DROPFILES*>(GlobalLock(mem));
    d->pFiles = sizeof(DROPFILES);
    d->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

std::string CURRENT_FOLDER() {
    const DWORD n = GetCurrentDirectoryA(0, nullptr);
    std::string s(n, '\0');
    s.resize(GetCurrentDirectoryA(n, s.data()));
    return s;
}

POINT CENTRE_OF(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Left button releases the test's thread has taken from its input (in whatever loop), counted
// by a mouse hook of that thread.
std::atomic<int> CLICKS_TAKEN{0};
LRESULT CALLBACK COUNT_CLICKS_TAKEN(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && (message == WM_LBUTTONUP || message == WM_NCLBUTTONUP)) ++CLICKS_TAKEN;
    return CallNextHookEx(nullptr, code, message, data);
}

class FileDialogs : public AppTest {
  protected:
    FileDialogs() : AppTest("vx_fdlg_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.PANEL_DOCKED = false;   // the panel where it is put, beside the dialog
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 0, 0, 760, 560, SWP_NOZORDER);
        PUMP();
    }
    // A file of the scratch folder named in UTF-16, holding a copy of an example.
    std::wstring COPY_AS(const char* example, const std::wstring& name) {
        const std::wstring path = WIDE(folder_) + name;
        EXPECT_TRUE(CopyFileW(WIDE(EXAMPLE(example)).c_str(), path.c_str(), FALSE)) << GetLastError();
        return path;
    }
    // What the open roads make of a path, named or not: the spectra loaded after it.
    void DROP(const std::wstring& path) {
        SendMessageA(main_, WM_DROPFILES, reinterpret_cast<WPARAM>(MAKE_WIDE_DROP(path)), 0);
        PUMP();
    }
};

// Save As is up: the main window's commands (sent as the menu and the keys send them),
// real clicks on the File Manager's Delete and Make Primary and a drop run nothing; the
// dialog then writes the spectrum that was primary when it opened.
TEST_F(FileDialogs, SaveAsTakesNoCommandWhileUpAndWritesThePrimarySpectrumOfItsStart) {
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 4);
    COMMAND(IDM_MODE_FILE_MANAGER);
    PUMP();
    ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
    SetWindowPos(WINDOW_HANDLES.HPANEL, nullptr, 800, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PUMP();
    HWND fm_list = GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST);
    LVITEMA row{};
    row.stateMask = row.state = LVIS_SELECTED;
    SendMessageA(fm_list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&row));   // the calcite row
    const std::vector<float> primary_y(SPECDATA.Y[0].begin(), SPECDATA.Y[0].begin() + SPECDATA.NUMDATA[0]);
    MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = 2;   // what a popup command would act on
    const std::string saved = folder_ + "saved.txt";

    struct {
        bool owned = false, main_enabled = true, panel_enabled = true, page_enabled = true;
        bool delete_hit = false, primary_hit = false, moved = false, clicks_taken = false;
    } seen;
    FileDialogUser user("Spectrum Data File", WIDE(saved), [&](HWND dialog) {
        seen.owned = GetWindow(dialog, GW_OWNER) == main_;
        seen.main_enabled = IsWindowEnabled(main_);
        // the panel (docked: a child of the main window) and its page take input only
        // through their top-level window
        seen.panel_enabled = IsWindowEnabled(GetAncestor(WINDOW_HANDLES.HPANEL, GA_ROOT));
        seen.page_enabled = IsWindowEnabled(GetAncestor(WINDOW_HANDLES.HFILEMANAGER_PAGE, GA_ROOT));
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);   // clear of the panel
        for (int command : {IDM_DELETE_SPECTRUM, IDM_MAKE_PRIMARY, IDM_OPEN_ANOTHER})
            SendMessageA(main_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        SendMessageA(main_, WM_DROPFILES, reinterpret_cast<WPARAM>(MAKE_WIDE_DROP(WIDE(EXAMPLE("mixture_raman.txt")))), 0);
        HWND del = GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_DELETE);
        HWND make = GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_MAKE_PRIMARY);
        const POINT at_del = CENTRE_OF(del), at_make = CENTRE_OF(make);
        // the dialog's move has reached the system, which sends each click to the window
        // at its point: no part of the dialog is at the buttons' places any more
        auto clear = [dialog](POINT at) {
            HWND w = WindowFromPoint(at);
            return w != dialog && !IsChild(dialog, w);
        };
        seen.moved = PUMP_UNTIL([&] {
            RECT r{};
            GetWindowRect(dialog, &r);
            return r.left == 0 && r.top == 0 && clear(at_del) && clear(at_make);
        });
        // each click lands on its button, shown and clear of the dialog (a disabled window
        // is not what WindowFromPoint reports, so the places are compared)
        RECT covered{};
        GetWindowRect(dialog, &covered);
        seen.delete_hit = IsWindowVisible(del) && !PtInRect(&covered, at_del);
        seen.primary_hit = IsWindowVisible(make) && !PtInRect(&covered, at_make);
        // each click is taken by the dialog's loop before the next one and before the
        // dialog is answered (a posted answer would come before clicks still queued)
        REAL_CLICK(at_del);
        seen.clicks_taken = PUMP_UNTIL([] { return CLICKS_TAKEN >= 1; });
        REAL_CLICK(at_make);
        seen.clicks_taken = seen.clicks_taken && PUMP_UNTIL([] { return CLICKS_TAKEN >= 2; });
    });
    CLICKS_TAKEN = 0;
    HHOOK counting = SetWindowsHookExA(WH_MOUSE, COUNT_CLICKS_TAKEN, nullptr, GetCurrentThreadId());
    ASSERT_NE(counting, nullptr);
    COMMAND(IDM_SAVE_AS);   // returns once the dialog is closed and the file written
    user.WAIT();
    UnhookWindowsHookEx(counting);
    PUMP();
    ASSERT_TRUE(user.answered());
    EXPECT_TRUE(seen.moved);
    EXPECT_TRUE(seen.clicks_taken);
    EXPECT_TRUE(seen.owned);
    EXPECT_FALSE(seen.main_enabled);
    EXPECT_FALSE(seen.panel_enabled);
    EXPECT_FALSE(seen.page_enabled);
    EXPECT_TRUE(seen.delete_hit);    // the clicks met the buttons, which took nothing
    EXPECT_TRUE(seen.primary_hit);
    EXPECT_EQ(NUM_SPECTRA, 2);
    EXPECT_EQ(PRIMARY_SPEC, 1);
    EXPECT_EQ(SPECDATA.NAME[0], "quartz_raman");
    const auto bytes = READ_FILE_BYTES(saved);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(PARSE_SPECTRUM_BYTES(*bytes).y, primary_y);
    // afterwards everything takes commands again
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_TRUE(IsWindowEnabled(WINDOW_HANDLES.HPANEL));
    EXPECT_TRUE(IsWindowEnabled(WINDOW_HANDLES.HFILEMANAGER_PAGE));
    EXPECT_FALSE(FILE_DIALOG_UP());
    COMMAND(IDM_DELETE_SPECTRUM);
    PUMP();
    EXPECT_EQ(NUM_SPECTRA, 1);
}

// Open and Save As leave the current folder where it was, whatever folder the file is
// chosen from: a data folder never becomes the place where programs are looked up.
TEST_F(FileDialogs, DialogsLeaveTheCurrentFolderAsItWas) {
    const std::string here = folder_ + "here";
    fs::create_directories(here);
    ASSERT_TRUE(SetCurrentDirectoryA(here.c_str()));
    const std::string before = CURRENT_FOLDER();
    {
        FileDialogUser user("Spectrum Data File", WIDE(EXAMPLE("quartz_raman.zirvo")));
        COMMAND(IDM_OPEN);
    }
    PUMP();
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(CURRENT_FOLDER(), before);
    fs::create_directories(folder_ + "elsewhere");
    {
        FileDialogUser user("Spectrum Data File", WIDE(folder_ + "elsewhere\\copy.zirvo"));
        COMMAND(IDM_SAVE_AS);
    }
    PUMP();
    EXPECT_TRUE(fs::exists(folder_ + "elsewhere\\copy.zirvo"));
    EXPECT_EQ(CURRENT_FOLDER(), before);
}

// A path longer than the 255 characters the program once kept comes whole from a drop and
// from the command line. (A typed one is refused by the dialogs: see below.)
TEST_F(FileDialogs, LongPathsComeWholeOnEveryRoad) {
    const std::string deep = folder_ + std::string(90, 'a') + "\\" + std::string(90, 'b') + "\\";
    fs::create_directories(deep);
    const std::string path = deep + std::string(60, 'c') + ".zirvo";
    ASSERT_GT(path.size(), 255u);
    ASSERT_TRUE(CopyFileA(EXAMPLE("quartz_raman.zirvo").c_str(), path.c_str(), FALSE)) << GetLastError();
    const struct { const char* road; std::function<void()> open; } roads[] = {
        {"drop", [&] { DROP(WIDE(path)); }},
        {"command line", [&] {
             const std::wstring line = L"Veldrimax.exe \"" + WIDE(path) + L"\"";
             COMMAND_LINE_HOOK = line.c_str();
             INI_DRAG();
             COMMAND_LINE_HOOK = L"Veldrimax.exe";
             MODE_FLAGS.STARTUP_FILE = false;   // opened here, not again at the next paint
             OPEN_STARTUP_FILE(3);
             PUMP();
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 3);
        ANSWER_QUESTIONS();
        r.open();
        PUMP();
        EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
        ASSERT_EQ(NUM_SPECTRA, 1);
        EXPECT_EQ(SPECDATA.PATH[0], path);
        CALLMESSAGEBOX_HOOK = nullptr;
    }
}

// The file name field of a file dialog: a combo box with an edit in newer dialogs, an
// edit in older ones.
HWND NAME_FIELD(HWND dialog) {
    HWND field = GetDlgItem(dialog, 0x47C);
    return field ? field : GetDlgItem(dialog, 0x480);
}

// A name of 300 characters typed into Save As with the keys, then Enter: one message over
// the dialog says the path is too long for it, the dialog answering meanwhile and staying
// up with the name, and a shorter name then writes the file. (Wine's dialog builds the
// whole path in room for 260 letters: a longer one ended the program or left it hanging.)
TEST_F(FileDialogs, ALongTypedNameIsRefusedAndTheDialogStaysForAnother) {
    const std::string example = EXAMPLE("quartz_raman.zirvo");
    OPEN_NAMED(example, 3);
    const std::wstring typed = std::wstring(296, L'n') + L".txt", fine = WIDE(folder_) + L"fine.txt";
    struct {
        std::size_t field_length = 0, kept_length = 0;
        bool keys_taken = false, answering = false, stayed = false;
        std::vector<std::string> boxes;
    } seen;
    WindowWatcher user("#32770", "Spectrum Data File", [&](HWND dialog) {
        HWND field = NAME_FIELD(dialog);
        SetForegroundWindow(dialog);
        std::vector<INPUT> keys;
        for (const wchar_t c : typed) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = c;
            in.ki.dwFlags = KEYEVENTF_UNICODE;
            keys.push_back(in);
            in.ki.dwFlags |= KEYEVENTF_KEYUP;
            keys.push_back(in);
        }
        seen.keys_taken = SEND_INPUT_TAKEN(keys, 60000) &&
                          PUMP_UNTIL([&] { return GetWindowTextLengthW(field) == static_cast<int>(typed.size()); });
        seen.field_length = static_cast<std::size_t>(GetWindowTextLengthW(field));
        SEND_INPUT_TAKEN(KEY_EVENTS(VK_RETURN));
        HWND box = nullptr;
        PUMP_UNTIL([&] { return (box = FIND_OWN_WINDOW("#32770", TTL_NAME_TOO_LONG, dialog)) != nullptr; }, 60000);
        if (!box) return;
        DWORD_PTR result = 0;
        seen.answering = SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
        char text[512] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        seen.boxes.push_back(text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        seen.stayed = PUMP_UNTIL([&] { return !IsWindow(box); }) && IsWindowVisible(dialog);
        seen.kept_length = static_cast<std::size_t>(GetWindowTextLengthW(field));
        SetWindowTextW(field, fine.c_str());
        SetForegroundWindow(dialog);
        SetFocus(field);
        SEND_INPUT_TAKEN(KEY_EVENTS(VK_RETURN));
    });
    COMMAND(IDM_SAVE_AS);   // returns once the dialog has closed and the file is written
    user.WAIT();
    PUMP();
    ASSERT_TRUE(user.seen());
    EXPECT_TRUE(seen.keys_taken);
    EXPECT_EQ(seen.field_length, typed.size());
    std::wstring shown = WIDE(SPLIT_PROGRAM_NAME(example).FOLDER);   // the dialog shows the file's folder
    shown.pop_back();
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0], NAME_TOO_LONG_TEXT(shown.size() + 1 + typed.size()));
    EXPECT_TRUE(seen.answering);
    EXPECT_TRUE(seen.stayed);
    EXPECT_EQ(seen.kept_length, typed.size());   // the name stays to be shortened
    EXPECT_GT(fs::file_size(fs::path(fine)), 1000u);
    EXPECT_FALSE(FILE_DIALOG_UP());
}

// Save As into a folder whose name the code page cannot hold: a new file has no short name
// yet, but its folder has, and the file is written through it; a new file whose own name
// cannot be held is refused once, the message naming that name.
TEST_F(FileDialogs, SaveAsIntoAFolderNamedOutsideTheCodePageWritesTheFile) {
    const std::wstring folder = WIDE(folder_) + L"\u77f3\u82f1 data\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    OPEN_NAMED(EXAMPLE("quartz_raman.zirvo"), 3);
    ANSWER_QUESTIONS();
    {
        FileDialogUser user("Spectrum Data File", folder + L"copy.zirvo");
        COMMAND(IDM_SAVE_AS);
    }
    PUMP();
    std::string short_folder;
    if (ANSI_PATH_OF(folder, short_folder) == ANSI_PATH::SHORT_NAME) {   // Wine 8 gives every folder one
        EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
        EXPECT_GT(fs::file_size(fs::path(folder + L"copy.zirvo")), 1000u);
    }
    ANSWER_QUESTIONS();
    {
        FileDialogUser user("Spectrum Data File", folder + L"\u77f3.zirvo");
        COMMAND(IDM_SAVE_AS);
    }
    PUMP();
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "The name ?.zirvo has letters outside the code page and no short name.");
    EXPECT_FALSE(fs::exists(fs::path(folder + L"\u77f3.zirvo")));
    CALLMESSAGEBOX_HOOK = nullptr;
}

// A name given relatively on the command line is kept whole: Notepad, which starts in the
// system folder, the title and the recent files get the file that was meant.
TEST_F(FileDialogs, ARelativeCommandLineNameIsKeptWhole) {
    fs::create_directories(folder_ + "data");
    ASSERT_TRUE(CopyFileA(EXAMPLE("quartz_raman.zirvo").c_str(), (folder_ + "data\\rel.zirvo").c_str(), FALSE));
    const std::string before = CURRENT_FOLDER();
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    COMMAND_LINE_HOOK = L"Veldrimax.exe data\\rel.zirvo";
    INI_DRAG();
    COMMAND_LINE_HOOK = L"Veldrimax.exe";
    SetCurrentDirectoryA(before.c_str());   // a later road runs from elsewhere
    MODE_FLAGS.STARTUP_FILE = false;
    ANSWER_QUESTIONS();
    OPEN_STARTUP_FILE(3);
    PUMP();
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
    ASSERT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(SPECDATA.PATH[0], folder_ + "data\\rel.zirvo");
    EXPECT_NE(NOTEPAD_COMMAND_LINE(SPECDATA.PATH[0]).find(folder_ + "data\\rel.zirvo"), std::string::npos);
    CALLMESSAGEBOX_HOOK = nullptr;
}

// "石英 sample.zirvo": letters the ANSI code page lacks. On every road it opens through the
// file's short name when the file system gives one that the code page can write, or it is
// refused once with a message that names it as the code page writes it. Which of the two
// happens is the platform's (Wine on a Linux file system may give no short name): each
// road is checked against what ANSI_PATH_OF reports for the file.
TEST_F(FileDialogs, ANameOutsideTheCodePageOpensByItsShortNameOrIsRefusedByName) {
    const std::wstring name = L"\u77f3\u82f1 sample.zirvo";
    const std::wstring path = COPY_AS("quartz_raman.zirvo", name);
    std::string ansi;
    const ANSI_PATH kind = ANSI_PATH_OF(path, ansi);
    ASSERT_NE(kind, ANSI_PATH::WHOLE) << "the code page writes these letters: nothing to test";
    std::printf("the platform gives %s for %s\n", kind == ANSI_PATH::SHORT_NAME ? "a short name" : "no short name",
                ansi.c_str());
    const struct { const char* road; std::function<void()> open; } roads[] = {
        {"drop", [&] { DROP(path); }},
        {"command line", [&] {
             const std::wstring line = L"Veldrimax.exe \"" + path + L"\"";
             COMMAND_LINE_HOOK = line.c_str();
             INI_DRAG();
             COMMAND_LINE_HOOK = L"Veldrimax.exe";
             MODE_FLAGS.STARTUP_FILE = false;   // opened here, not again at the next paint
             OPEN_STARTUP_FILE(3);
             PUMP();
         }},
        {"open dialog", [&] {
             FileDialogUser user("Spectrum Data File", path);
             COMMAND(IDM_OPEN);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        OPEN_NAMED(EXAMPLE("calcite_raman.zirvo"), 3);
        ANSWER_QUESTIONS();
        r.open();
        PUMP();
        if (kind == ANSI_PATH::SHORT_NAME) {
            EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
            ASSERT_EQ(NUM_SPECTRA, 1);
            EXPECT_EQ(SPECDATA.PATH[0], ansi);
            EXPECT_GT(SPECDATA.NUMDATA[0], 100);
        } else {
            ASSERT_EQ(QUESTIONS.size(), 1u);
            EXPECT_EQ(QUESTIONS[0].text, "The name ?? sample.zirvo has letters outside the code page and no short name.");
            EXPECT_EQ(QUESTIONS[0].title, "UNUSABLE FILE NAME");
            ASSERT_EQ(NUM_SPECTRA, 1);
            EXPECT_EQ(SPECDATA.NAME[0], "calcite_raman");   // the collection as it was
        }
        CALLMESSAGEBOX_HOOK = nullptr;
    }

    // A file that is not there has no short name on any file system: always refused by name.
    const std::string loaded = SPECDATA.NAME[0];
    ANSWER_QUESTIONS();
    DROP(WIDE(folder_) + L"\u77f3\u82f1 gone.zirvo");
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "The name ?? gone.zirvo has letters outside the code page and no short name.");
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(SPECDATA.NAME[0], loaded);
}
}  // namespace
