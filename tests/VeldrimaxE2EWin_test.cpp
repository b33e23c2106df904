// End to end: the real Veldrimax.exe of the install tree started as a user starts it,
// driven from this process by window messages, its files checked after it ended. The
// cases run a scratch copy of dist\; the run fails when dist\ itself changed meanwhile.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "plot/SpecRgnFunctsWin.h"
#include "raman-search/RamanSelfSearch.h"
#include "refine-engine/Refine.h"
#include "resources/SearchPage.h"
#include "resources/XrayPage.h"
#include "resources/XrayPeakEdImportPages.h"
#include "resources/XrayRefinePage.h"
#include "resources/resource.h"
#include "shell/FilePaths.h"
#include "shell/VeldrimaxWin.h"
#include "tests/CodePageNames.h"
#include "tests/E2EHarnessWin.h"

namespace fs = std::filesystem;

namespace {
using namespace E2E;

const char* const WORKING_FOLDERS[] = {"UndoRecords", "SearchRecords", "SearchRecords\\RamanLib",
                                       "SearchRecords\\XrayLib", "RecentFiles", "TempFold"};

class Veldrimax : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = DIST_FOLDER();
        ASSERT_TRUE(PATH_EXISTS(folder_ + "Veldrimax.exe")) << folder_;
        CLEAN_PROGRAM_FOLDER(folder_);
    }
    void TearDown() override {
        if (program_.process.hProcess) WAIT_FOR_EXIT(program_, 1000);
    }
    // The files a finished run leaves beside the program.
    void EXPECT_FILES_OF_A_RUN() {
        for (const char* sub : WORKING_FOLDERS) EXPECT_TRUE(IS_FOLDER(folder_ + sub)) << sub;
        bool crlf = false;
        const auto prefs = FILE_LINES(folder_ + "VX.ini", &crlf);
        EXPECT_EQ(prefs.size(), 16u);
        EXPECT_TRUE(crlf);
        if (prefs.size() == 16u) {
            EXPECT_EQ(prefs[0], " T");                    // a flag
            EXPECT_EQ(prefs[1], std::string(11, ' ') + "1");   // a whole number in 12
            EXPECT_EQ(prefs[15], " T");
        }
        const auto citation = FILE_LINES(folder_ + "ForReference.txt", &crlf);
        EXPECT_EQ(citation.size(), 5u);
        EXPECT_TRUE(crlf);
    }
    std::string folder_;
    RUNNING_PROGRAM program_;
};

TEST_F(Veldrimax, StartsWithMenuAndExitEndsWithZeroLeavingItsFiles) {
    ASSERT_TRUE(START_VELDRIMAX(program_));
    char title[64] = "";
    GetWindowTextA(program_.main, title, sizeof title);
    EXPECT_STREQ(title, "Veldrimax");
    HMENU menu = GetMenu(program_.main);
    ASSERT_NE(menu, nullptr);
    // The menu bar takes its row between the caption and the client area.
    RECT outer{};
    GetWindowRect(program_.main, &outer);
    POINT client_top{0, 0};
    ClientToScreen(program_.main, &client_top);
    EXPECT_GE(client_top.y - outer.top, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    SEND_COMMAND(program_.main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);
    EXPECT_FILES_OF_A_RUN();
}

TEST_F(Veldrimax, StartedElsewhereWithAStartUpFileKeepsItsFilesBesideTheProgram) {
    char tmp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, tmp);
    const std::string elsewhere = std::string(tmp) + "vx_e2e_elsewhere\\";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    ASSERT_TRUE(START_VELDRIMAX(program_, elsewhere + "no such spectrum.zirvo", elsewhere));
    PostMessageA(program_.main, WM_CLOSE, 0, 0);   // the close box
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);
    EXPECT_FILES_OF_A_RUN();
    EXPECT_FALSE(fs::exists(elsewhere + "VX.ini"));
    EXPECT_FALSE(fs::exists(elsewhere + "UndoRecords"));
    fs::remove_all(elsewhere);
}

using RECENT_ENTRIES = std::vector<std::pair<std::string, std::string>>;   // name, path; oldest first

// The recent-files list file as the program keeps it: records of 2048 bytes, the count in
// the first, then each entry's name and path in fields of 256 blank-padded characters.
void WRITE_RECENT_LIST(const std::string& file, const RECENT_ENTRIES& entries) {
    std::string bytes(2048, '\0');
    bytes[0] = static_cast<char>(entries.size());
    for (const auto& [name, path] : entries) {
        std::string record = name + std::string(256 - name.size(), ' ') + path + std::string(256 - path.size(), ' ');
        record.resize(2048, '\0');
        bytes += record;
    }
    std::ofstream(NATIVE_PATH(file), std::ios::binary) << bytes;
}

RECENT_ENTRIES READ_RECENT_LIST(const std::string& file) {
    std::ifstream in(NATIVE_PATH(file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RECENT_ENTRIES entries;
    if (bytes.size() < 4) return entries;
    const int count = static_cast<unsigned char>(bytes[0]);
    auto field = [](std::string f) { return f.erase(f.find_last_not_of(' ') + 1); };
    for (int k = 1; k <= count && (k + 1) * 2048u <= bytes.size(); ++k)
        entries.emplace_back(field(bytes.substr(k * 2048u, 256)), field(bytes.substr(k * 2048u + 256, 256)));
    return entries;
}

TEST_F(Veldrimax, ChoosingARecentFileOpensItAndMakesItTheNewest) {
    const std::string quartz = FULL_PATH(folder_ + "..\\examples\\quartz_raman.zirvo");
    const std::string calcite = FULL_PATH(folder_ + "..\\examples\\calcite_raman.zirvo");
    ASSERT_TRUE(PATH_EXISTS(quartz)) << quartz;
    MAKE_FOLDERS(folder_ + "RecentFiles");
    const std::string list = folder_ + "RecentFiles\\RCNTFILE.rfl";
    WRITE_RECENT_LIST(list, {{"quartz_raman", quartz}, {"calcite_raman", calcite}});
    ASSERT_TRUE(START_VELDRIMAX(program_));
    SEND_COMMAND(program_.main, IDM_RECENT_FIRST);   // entry 1, the oldest
    std::string title;
    for (int i = 0; i < 300 && title != "Veldrimax: quartz_raman"; ++i, Sleep(100)) {
        char text[300] = "";
        GetWindowTextA(program_.main, text, sizeof text);
        title = text;
    }
    EXPECT_EQ(title, "Veldrimax: quartz_raman");
    SEND_COMMAND(program_.main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);
    EXPECT_EQ(READ_RECENT_LIST(list), (RECENT_ENTRIES{{"calcite_raman", calcite}, {"quartz_raman", quartz}}));
}

// A window of the process: a visible top-level one of the class with the title, or (no
// title) one that holds a child with the id.
HWND PROCESS_WINDOW(DWORD pid, const char* window_class, const char* title, int child_id = 0) {
    for (HWND w : PROCESS_TOP_WINDOWS(pid)) {
        char cls[64] = "", text[256] = "";
        GetClassNameA(w, cls, sizeof cls);
        GetWindowTextA(w, text, sizeof text);
        if ((!window_class || std::strcmp(cls, window_class) == 0) &&
            (!title || (std::strcmp(text, title) == 0 && IsWindowVisible(w))) && (!child_id || GetDlgItem(w, child_id)))
            return w;
    }
    return nullptr;
}

// A command that asks through a dialog or a message box: posted, then the window of that
// title is awaited, `answer` plays the user at it, and the program is waited for.
bool ANSWERED_COMMAND(const RUNNING_PROGRAM& p, int command, const char* title, const std::function<void(HWND)>& answer) {
    SEND_COMMAND(p.main, command);
    HWND box = nullptr;
    if (!WAIT_UNTIL([&] { return (box = PROCESS_WINDOW(p.process.dwProcessId, "#32770", title)) != nullptr; }))
        return false;
    answer(box);
    if (!WAIT_UNTIL([&] { return !IsWindow(box); })) return false;
    DWORD_PTR result = 0;   // the command has ended once the main window answers again
    return SendMessageTimeoutA(p.main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
}

// One example file opened twice: one copy cut on the right, the other on the left, each
// undone and redone while the other is primary in between; Save of each copy writes that
// copy's own points, never the other's.
TEST_F(Veldrimax, OneFileOpenedTwiceKeepsEachCopysEditsAndUndo) {
    char tmp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, tmp);
    const std::string scratch = std::string(tmp) + "vx_e2e_twice\\";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string file = scratch + "twice.zirvo";
    fs::copy_file(NATIVE_PATH(FULL_PATH(folder_ + "..\\examples\\quartz_raman.zirvo")), NATIVE_PATH(file));
    ASSERT_TRUE(START_VELDRIMAX(program_, file));
    const DWORD pid = program_.process.dwProcessId;
    HWND main = program_.main;
    const auto command = [&](int id) { SendMessageA(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    ASSERT_TRUE(WAIT_UNTIL([&] {
        char text[300] = "";
        GetWindowTextA(main, text, sizeof text);
        return std::string(text) == "Veldrimax: twice";
    }));
    command(IDM_MODE_FILE_MANAGER);
    HWND page = nullptr;
    ASSERT_TRUE(WAIT_UNTIL([&] {   // the page is a child window of the panel
        HWND panel = PROCESS_WINDOW(pid, nullptr, nullptr, IDC_PANEL_TAB);   // floating
        if (!panel) panel = FindWindowExA(main, nullptr, "#32770", nullptr);   // docked: a child of the main window
        for (HWND w = panel ? GetWindow(panel, GW_CHILD) : nullptr; w && !page; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, IDC_FM_LIST)) page = w;
        return page != nullptr;
    }));
    HWND list = GetDlgItem(page, IDC_FM_LIST);
    ASSERT_TRUE(ANSWERED_COMMAND(program_, IDM_OPEN_ANOTHER, "Spectrum Data File", [&](HWND dialog) {
        if (!SetDlgItemTextA(dialog, 0x47C, file.c_str())) SetDlgItemTextA(dialog, 0x480, file.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }));
    ASSERT_TRUE(WAIT_UNTIL([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 2; }));

    // The primary copy gets the cross-hair from a double click in the piled plot.
    RECT client{};
    GetClientRect(main, &client);
    const LPARAM in_plot = MAKELPARAM(client.right * 3 / 10, client.bottom * 2 / 5);
    const auto cut = [&](int side) {
        SendMessageA(main, WM_LBUTTONDBLCLK, MK_LBUTTON, in_plot);
        command(side);
    };
    const auto make_primary = [&](int key) {   // Home: copy 1, End: copy 2
        SendMessageA(list, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_FM_MAKE_PRIMARY, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_FM_MAKE_PRIMARY)));
    };
    const auto save = [&] {
        EXPECT_TRUE(ANSWERED_COMMAND(program_, IDM_SAVE, "Save", [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
        return FILE_LINES(file);
    };
    cut(IDM_TRIM_RIGHT);   // copy 1
    make_primary(VK_END);
    cut(IDM_TRIM_LEFT);    // copy 2
    command(IDM_UNDO);
    command(IDM_REDO);
    make_primary(VK_HOME);
    command(IDM_UNDO);
    const std::vector<std::string> whole = save();
    command(IDM_REDO);
    const std::vector<std::string> one = save();
    make_primary(VK_END);
    const std::vector<std::string> two = save();
    SEND_COMMAND(main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);

    ASSERT_GT(whole.size(), 100u);
    EXPECT_NE(whole[0].find(','), std::string::npos) << whole[0];   // "x,y" lines
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_LT(one.size(), whole.size());
    EXPECT_LT(two.size(), whole.size());
    EXPECT_TRUE(std::equal(one.begin(), one.end(), whole.begin())) << "copy 1 keeps the start";
    EXPECT_TRUE(std::equal(two.rbegin(), two.rend(), whole.rbegin())) << "copy 2 keeps the end";
    EXPECT_NE(one.front(), two.front());
    fs::remove_all(scratch);
}


// A spectrum file of n points with a slope and one band where `band` (0..1) says.
void WRITE_SAMPLE(const std::string& path, int n, double slope, double band) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        const double d = (i - band * n) / 12.0;
        const double y = 300.0 + slope * i + 900.0 * std::exp(-d * d) + 15.0 * std::sin(i * 0.37);
        char line[64];
        std::snprintf(line, sizeof line, "%d %.3f\r\n", 100 + i, y);
        text += line;
    }
    std::ofstream(path, std::ios::binary) << text;
}

// A copy of the program with a spectrum file on its command line, ready once its title
// names the file.
bool START_WITH(RUNNING_PROGRAM& program, const std::string& file) {
    if (!START_VELDRIMAX(program, file)) return false;
    const std::string title = "Veldrimax: " + fs::path(file).stem().string();
    return WAIT_UNTIL([&] {
        char text[300] = "";
        GetWindowTextA(program.main, text, sizeof text);
        return title == text;
    });
}

// Waits for the command the copy is running to end; false when a failure box is up.
bool COMMAND_ENDED_WITHOUT_MESSAGE(const RUNNING_PROGRAM& p) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(p.main, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result)) return false;
    HWND box = PROCESS_WINDOW(p.process.dwProcessId, "#32770", "BACKGROUND REMOVAL");
    if (!box) return true;
    char text[512] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    ADD_FAILURE() << "the copy said: " << text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return false;
}

// Saves the copy's spectrum over its file and ends the copy; the file's lines.
std::vector<std::string> SAVE_AND_EXIT(RUNNING_PROGRAM& p, const std::string& file) {
    EXPECT_TRUE(ANSWERED_COMMAND(p, IDM_SAVE, "Save", [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
    SEND_COMMAND(p.main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(p), 0);
    return FILE_LINES(file);
}

// Two copies of the program from one folder, each with a spectrum of its own of the same
// length, remove their backgrounds at once and 0.4 s apart (a copy the program starts
// itself works beside the first): each saves its own spectrum's result, the one it gives
// when it runs alone, and neither tells a failure.
TEST_F(Veldrimax, TwoCopiesEachRemoveTheirOwnBackground) {
    char tmp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, tmp);
    const std::string scratch = std::string(tmp) + "vx_e2e_two_copies\\";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string a = scratch + "sample_a.txt", b = scratch + "sample_b.txt";
    const int n = 3000;
    auto fresh = [&] {
        WRITE_SAMPLE(a, n, 0.4, 0.3);
        WRITE_SAMPLE(b, n, -0.05, 0.7);
    };
    // each alone: the result to hold the two copies to
    std::vector<std::string> alone[2];
    fresh();
    const std::vector<std::string> original_a = FILE_LINES(a);
    for (int k = 0; k < 2; ++k) {
        const std::string& file = k == 0 ? a : b;
        RUNNING_PROGRAM p;
        ASSERT_TRUE(START_WITH(p, file));
        SEND_COMMAND(p.main, IDM_AUTO_BACKGROUND);
        EXPECT_TRUE(COMMAND_ENDED_WITHOUT_MESSAGE(p));
        alone[k] = SAVE_AND_EXIT(p, file);
        ASSERT_EQ(alone[k].size(), static_cast<std::size_t>(n));
    }
    ASSERT_NE(alone[0], alone[1]);
    ASSERT_NE(alone[0].back(), original_a.back()) << "the background was not removed";
    for (const DWORD apart_ms : {0u, 400u}) {
        SCOPED_TRACE(apart_ms);
        fresh();
        RUNNING_PROGRAM pa, pb;
        ASSERT_TRUE(START_WITH(pa, a));
        ASSERT_TRUE(START_WITH(pb, b));
        SEND_COMMAND(pa.main, IDM_AUTO_BACKGROUND);
        if (apart_ms) Sleep(apart_ms);   // the case itself: the second command 0.4 s after the first
        SEND_COMMAND(pb.main, IDM_AUTO_BACKGROUND);
        EXPECT_TRUE(COMMAND_ENDED_WITHOUT_MESSAGE(pa));
        EXPECT_TRUE(COMMAND_ENDED_WITHOUT_MESSAGE(pb));
        EXPECT_TRUE(SAVE_AND_EXIT(pa, a) == alone[0]) << "copy A does not hold its own result";
        EXPECT_TRUE(SAVE_AND_EXIT(pb, b) == alone[1]) << "copy B does not hold its own result";
    }
    // each copy took its exchange files with it
    std::vector<FOLDER_ENTRY> entries;
    ASSERT_TRUE(LIST_FOLDER(folder_ + "KovinSoft", entries));
    std::vector<std::string> left;
    for (const FOLDER_ENTRY& entry : entries) left.push_back(entry.name);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"KVNDLL32.dll", "PeakProfile.txt", "kvshell.exe"}));
    fs::remove_all(scratch);
}

// The titles of the visible message boxes of the process.
std::vector<std::string> BOXES_UP(DWORD pid) {
    std::vector<std::string> titles;
    for (HWND box : PROCESS_MESSAGE_BOXES(pid)) {
        char text[256] = "";
        GetWindowTextA(box, text, sizeof text);
        titles.push_back(text);
    }
    return titles;
}

// A rectangle a control of another process gives for a message (client coordinates): a
// row of a list (LVM_GETITEMRECT) or a tab (TCM_GETITEMRECT). Empty when it gave none.
RECT ITEM_RECT(HANDLE process, HWND control, UINT message, int item) {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    auto* at = static_cast<RECT*>(VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE));
    if (!at) return RECT{};
    DWORD_PTR result = 0;
    if (!WriteProcessMemory(process, at, &rect, sizeof rect, nullptr) ||
        !SendMessageTimeoutA(control, message, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(at), SMTO_NORMAL,
                             60000, &result) ||
        !result || !ReadProcessMemory(process, at, &rect, sizeof rect, nullptr))
        rect = RECT{};
    VirtualFreeEx(process, at, 0, MEM_RELEASE);
    return rect;
}

LPARAM MIDDLE_OF(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Drops a file on a window of another process as the shell does: WM_DROPFILES with a
// DROPFILES block of wide names in that process, which the receiver ends with DragFinish.
bool DROP_FILE(HANDLE process, HWND window, const std::string& path) {
    const std::wstring name = NATIVE_PATH(path).native();
    std::vector<char> block(sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t), 0);
    auto* head = reinterpret_cast<DROPFILES*>(block.data());
    head->pFiles = sizeof(DROPFILES);
    head->fWide = TRUE;
    std::memcpy(block.data() + sizeof(DROPFILES), name.c_str(), name.size() * sizeof(wchar_t));
    void* at = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT, PAGE_READWRITE);
    return at && WriteProcessMemory(process, at, block.data(), block.size(), nullptr) &&
           PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(at), 0);
}

// Every file under the folder whose name is one of the writers' temporaries.
std::vector<std::string> TEMPORARIES_UNDER(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(NATIVE_PATH(folder), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename().native().find(L".~vx") != std::wstring::npos) found.push_back(NAME_FOR_MESSAGE(it->path()));
    return found;
}

// The program folder, a data folder, a spectrum and a library reference named with letters
// of the code page outside Latin-1 (the test script runs this in 1252, 1251, 1250 and 932,
// where "ソ", "表" and "能" end in the byte of "\"): the spectrum opens from a relative name
// on the command line and from the Open dialog, is edited, undone, redone, saved and saved
// as; its background is removed; the library with
// the renamed reference compiles; the preferences and the recent files are written at exit
// and read at the next start, where the search finds the renamed reference, its hit opens
// it, the consistency exam runs over the library and a dropped file opens; a pattern of
// the data folder is refined with a pattern file imported from there. No other message
// comes, no temporary stays.
TEST_F(Veldrimax, EveryRoadWorksWithNamesOfTheCodePage) {
    const auto names = NAMES_IN_CODE_PAGE();
    ASSERT_TRUE(names);
    std::printf("code page names of set %s: %s\n", names->SET.c_str(), folder_.c_str());
    const std::string scratch = FULL_PATH(folder_ + "..\\"), data = scratch + names->DATA + "\\";
    const std::string spectrum = data + names->SPECTRUM;
    std::error_code ec;
    fs::remove_all(NATIVE_PATH(data), ec);
    ASSERT_TRUE(MAKE_FOLDERS(data));
    fs::copy_file(NATIVE_PATH(scratch + "examples\\quartz_raman.zirvo"), NATIVE_PATH(spectrum), ec);
    ASSERT_FALSE(ec) << spectrum;
    const std::string library = folder_ + "SearchRecords\\RamanLib\\";
    ASSERT_TRUE(MAKE_FOLDERS(library));
    for (const auto& entry : fs::directory_iterator(NATIVE_PATH(scratch + "examples\\RamanLib"))) {
        const bool renamed = entry.path().filename() == L"Quartz__X000101_532.txt";
        fs::copy_file(entry.path(), renamed ? NATIVE_PATH(library + names->REFERENCE) : NATIVE_PATH(library) / entry.path().filename());
    }
    const std::string stem = names->SPECTRUM.substr(0, names->SPECTRUM.rfind('.'));
    const auto title_is = [&](const std::string& want) {
        return WAIT_UNTIL([&] {
            char text[300] = "";
            GetWindowTextA(program_.main, text, sizeof text);
            return want == text;
        });
    };

    // A relative name on the command line, from the data folder's parent.
    ASSERT_TRUE(START_VELDRIMAX(program_, "\"" + names->DATA + "\\" + names->SPECTRUM + "\"", scratch));
    const DWORD pid = program_.process.dwProcessId;
    HWND main = program_.main;
    ASSERT_TRUE(title_is("Veldrimax: " + stem)) << BOXES_OF_COMMAND(program_.main, pid, 0);
    const auto command = [&](int id) { SendMessageA(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    const std::vector<std::string> original = FILE_LINES(spectrum);
    ASSERT_GT(original.size(), 100u);

    // Edit, undo, redo, Save over the file.
    RECT client{};
    GetClientRect(main, &client);
    SendMessageA(main, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(client.right * 3 / 10, client.bottom * 2 / 5));
    command(IDM_TRIM_RIGHT);
    command(IDM_UNDO);
    command(IDM_REDO);
    EXPECT_TRUE(BOXES_UP(pid).empty());
    EXPECT_TRUE(ANSWERED_COMMAND(program_, IDM_SAVE, "Save", [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
    const std::vector<std::string> trimmed = FILE_LINES(spectrum);
    EXPECT_LT(trimmed.size(), original.size());
    EXPECT_TRUE(!trimmed.empty() && trimmed[0].find(',') != std::string::npos);   // written as "x,y" lines

    // Save As a new file in the data folder, then open it from the Open dialog.
    const std::string copy = data + "2 " + names->SPECTRUM;
    EXPECT_TRUE(ANSWERED_COMMAND(program_, IDM_SAVE_AS, "Spectrum Data File", [&](HWND dialog) {
        if (!SetDlgItemTextA(dialog, 0x47C, copy.c_str())) SetDlgItemTextA(dialog, 0x480, copy.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(FILE_LINES(copy), trimmed);
    EXPECT_TRUE(ANSWERED_COMMAND(program_, IDM_OPEN, "Spectrum Data File", [&](HWND dialog) {
        if (!SetDlgItemTextA(dialog, 0x47C, spectrum.c_str())) SetDlgItemTextA(dialog, 0x480, spectrum.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_TRUE(title_is("Veldrimax: " + stem));

    // Background removal through the driver in the program's folder.
    EXPECT_EQ(BOXES_OF_COMMAND(main, pid, IDM_AUTO_BACKGROUND), "");

    // The library compiles with the renamed reference and searches.
    EXPECT_EQ(BOXES_OF_COMMAND(main, pid, IDM_MODE_RAMAN_SEARCH), "");
    EXPECT_TRUE(IS_FILE(library + "RamanSearchFileSlow.rsf"));
    const auto listed = FILE_LINES(library + "RamanSearchNameList.rsf");
    EXPECT_EQ(listed.size(), 8u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), names->REFERENCE), listed.end());

    SEND_COMMAND(main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);
    EXPECT_EQ(FILE_LINES(folder_ + "VX.ini").size(), 16u);
    const auto recent = READ_RECENT_LIST(folder_ + "RecentFiles\\RCNTFILE.rfl");
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.back().second, spectrum);   // whole, though named relatively

    // The next start reads them: the newest recent file opens by its whole name.
    ASSERT_TRUE(START_VELDRIMAX(program_));
    main = program_.main;
    command(IDM_RECENT_FIRST + static_cast<int>(recent.size()) - 1);
    EXPECT_TRUE(title_is("Veldrimax: " + stem));
    const DWORD next_pid = program_.process.dwProcessId;
    EXPECT_TRUE(BOXES_UP(next_pid).empty());

    // The search of the quartz spectrum finds the renamed quartz reference first, and a
    // double click on that hit opens the reference file by its name.
    EXPECT_EQ(BOXES_OF_COMMAND(main, next_pid, IDM_MODE_RAMAN_SEARCH), "");
    const HWND hits = PROCESS_CONTROL(next_pid, IDC_SEARCH_LIST);
    ASSERT_TRUE(hits);
    EXPECT_EQ(LIST_CELL(program_.process.hProcess, hits, 0, 1), "Quartz  (532nm)");
    const RECT row = ITEM_RECT(program_.process.hProcess, hits, LVM_GETITEMRECT, 0);
    ASSERT_GT(row.bottom, row.top);
    EXPECT_EQ(BOXES_OF_MESSAGE(hits, WM_LBUTTONDBLCLK, MK_LBUTTON, MIDDLE_OF(row), next_pid), "");
    EXPECT_EQ(LIST_CELL(program_.process.hProcess, hits, 0, 1), "<) Quartz  (532nm)");   // marked as opened

    // The consistency exam over that library, asked and answered "Yes", ends with its one
    // message, and its reports are written.
    const std::string records = folder_ + "SearchRecords\\";
    EXPECT_EQ(BOXES_OF_COMMAND(main, next_pid, IDM_CONSISTENCY_EXAM, IDYES),
              std::string("[") + TTL_CONSISTENCY_ASK + ": " + TXT_CONSISTENCY_ASK + "][" + TTL_CONSISTENCY_EXAM + ": " +
                  EXAM_FINISHED_TEXT(records) + "]");
    for (const char* report : {REPORT_ALL_FILES, REPORT_NO_NAME, REPORT_HI_MATCH})
        EXPECT_TRUE(IS_FILE(records + report)) << report;

    // The saved copy dropped on the window opens.
    ASSERT_TRUE(DROP_FILE(program_.process.hProcess, main, copy));
    EXPECT_TRUE(title_is("Veldrimax: 2 " + stem)) << BOXES_OF_COMMAND(main, next_pid, 0);
    EXPECT_EQ(BOXES_OF_COMMAND(main, next_pid, 0), "");
    SEND_COMMAND(main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);

    // X-ray: a pattern of quartz from the data folder, its peaks found, the example pattern
    // file imported from there, and Refine, whose input, listing and pattern copies go into
    // the program's folder.
    const std::string xray = data + "X " + names->SPECTRUM, patterns = data + stem + ".out";
    fs::copy_file(NATIVE_PATH(scratch + "examples\\quartz_xray.zirvo"), NATIVE_PATH(xray), ec);
    ASSERT_FALSE(ec) << xray;
    fs::copy_file(NATIVE_PATH(scratch + "examples\\patterns.out"), NATIVE_PATH(patterns), ec);
    ASSERT_FALSE(ec) << patterns;
    ASSERT_TRUE(START_VELDRIMAX(program_, "\"" + xray + "\""));
    main = program_.main;
    const DWORD xray_pid = program_.process.dwProcessId;
    ASSERT_TRUE(title_is("Veldrimax: X " + stem)) << BOXES_OF_COMMAND(main, xray_pid, 0);
    EXPECT_EQ(BOXES_OF_COMMAND(main, xray_pid, IDM_MODE_XRAY), "");
    const HWND fit = PROCESS_CONTROL(xray_pid, IDC_XRR_FIT_PEAKS), tabs = PROCESS_CONTROL(xray_pid, IDC_XP_TAB);
    ASSERT_TRUE(fit && tabs);
    const HWND refine = GetParent(fit);
    EXPECT_EQ(BOXES_OF_MESSAGE(GetDlgItem(refine, IDC_XRR_AUTO_FIND), BM_CLICK, 0, 0, xray_pid), "");
    EXPECT_EQ(BOXES_OF_MESSAGE(fit, BM_CLICK, 0, 0, xray_pid), "");
    const auto to_tab = [&](int index) {
        const RECT tab = ITEM_RECT(program_.process.hProcess, tabs, TCM_GETITEMRECT, index);
        return BOXES_OF_MESSAGE(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MIDDLE_OF(tab), xray_pid) +
               BOXES_OF_MESSAGE(tabs, WM_LBUTTONUP, 0, MIDDLE_OF(tab), xray_pid);
    };
    EXPECT_EQ(to_tab(2), "");   // "Imported Files"
    const HWND import = PROCESS_CONTROL(xray_pid, IDC_IMP_IMPORT);
    ASSERT_TRUE(import);
    PostMessageA(import, BM_CLICK, 0, 0);   // the file dialog stays up until answered
    HWND chooser = nullptr;
    ASSERT_TRUE(WAIT_UNTIL([&] { return (chooser = PROCESS_WINDOW(xray_pid, "#32770", "Diffraction Data File")) != nullptr; }))
        << BOXES_OF_COMMAND(main, xray_pid, 0);
    if (!SetDlgItemTextA(chooser, 0x47C, patterns.c_str())) SetDlgItemTextA(chooser, 0x480, patterns.c_str());
    PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WAIT_UNTIL([&] { return !IsWindow(chooser); }));
    EXPECT_EQ(BOXES_OF_COMMAND(main, xray_pid, 0), "");   // the import has ended
    EXPECT_EQ(SendMessageA(PROCESS_CONTROL(xray_pid, IDC_IMP_LIST), LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(to_tab(0), "");   // "Refinement"
    EXPECT_EQ(BOXES_OF_MESSAGE(GetDlgItem(refine, IDC_XRR_REFINE), BM_CLICK, 0, 0, xray_pid), "");
    const std::string a = CONTROL_TEXT(GetDlgItem(refine, IDC_XRR_CELL_A));
    EXPECT_EQ(a.rfind("4.913", 0), 0u) << a;   // the cell the example was made from
    EXPECT_NE(a.find('('), std::string::npos) << a;   // refined, with its error
    const std::string input = folder_ + "1_refine.DAT";
    EXPECT_TRUE(IS_FILE(input));
    EXPECT_TRUE(IS_FILE(REFINE_LISTING_PATH(input))) << REFINE_LISTING_PATH(input);
    std::vector<FOLDER_ENTRY> copies;
    EXPECT_TRUE(LIST_FOLDER(folder_ + "TempFold", copies));
    EXPECT_FALSE(copies.empty());   // the imported patterns
    SEND_COMMAND(main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);
    EXPECT_EQ(TEMPORARIES_UNDER(scratch), std::vector<std::string>{});
    fs::remove_all(NATIVE_PATH(data), ec);
}

// The visible main window of another process of the program, started from the program
// file exe; its process id in pid.
HWND OTHER_COPY(DWORD except, const fs::path& exe, DWORD& pid) {
    struct STATE { DWORD except; std::vector<std::pair<HWND, DWORD>> found; } st{except, {}};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<STATE*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            char cls[64] = "";
            GetClassNameA(w, cls, sizeof cls);
            if (owner != s->except && std::strcmp(cls, "Veldrimax") == 0 && IsWindowVisible(w)) s->found.emplace_back(w, owner);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&st));
    for (const auto& [window, owner] : st.found) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
        if (!process) continue;
        std::wstring image(32768, L'\0');
        DWORD n = static_cast<DWORD>(image.size());
        const bool named = QueryFullProcessImageNameW(process, 0, image.data(), &n) != 0;
        CloseHandle(process);
        std::error_code ec;
        if (named && fs::equivalent(fs::path(image.substr(0, n)), exe, ec)) {
            pid = owner;
            return window;
        }
    }
    return nullptr;
}

// A copy of the program in a folder whose name no code page of the tests holds (Thai), one
// file opened twice: a double click on a stacked band starts a new copy with that band's
// file, from that folder
// (its ANSI name, a best fit, names no file); with the program file gone, the double
// click says so once.
TEST_F(Veldrimax, ABandsNewCopyStartsFromAFolderNamedOutsideTheCodePage) {
    const fs::path scratch = NATIVE_PATH(FULL_PATH(folder_ + "..\\"));
    const fs::path outside = scratch / L"Veldrimax \u0e17\u0e14\u0e2a\u0e2d\u0e1a", exe = outside / L"Veldrimax.exe";
    ASSERT_FALSE(PROGRAM_NAME(outside));
    std::error_code ec;
    fs::remove_all(outside, ec);
    ASSERT_TRUE(fs::create_directory(outside, ec)) << ec.message();
    for (const auto& entry : fs::directory_iterator(NATIVE_PATH(folder_)))
        fs::copy(entry.path(), outside / entry.path().filename(), fs::copy_options::recursive);
    const std::string spectrum = FULL_PATH(folder_ + "..\\examples\\quartz_raman.zirvo");
    ASSERT_TRUE(START_PROGRAM_FILE(program_, exe, "\"" + spectrum + "\""));
    const DWORD pid = program_.process.dwProcessId;
    const HWND main = program_.main;
    ASSERT_TRUE(WAIT_UNTIL([&] {
        char text[300] = "";
        GetWindowTextA(main, text, sizeof text);
        return std::string(text) == "Veldrimax: quartz_raman";
    })) << BOXES_OF_COMMAND(main, pid, 0);
    EXPECT_EQ(BOXES_OF_COMMAND(main, pid, IDM_MODE_FILE_MANAGER), "");
    HWND stack = nullptr, list = nullptr;
    ASSERT_TRUE(WAIT_UNTIL([&] { return (stack = PROCESS_CONTROL(pid, IDC_FM_STACK)) && (list = PROCESS_CONTROL(pid, IDC_FM_LIST)); }));
    ASSERT_TRUE(ANSWERED_COMMAND(program_, IDM_OPEN_ANOTHER, "Spectrum Data File", [&](HWND dialog) {   // two bands
        if (!SetDlgItemTextA(dialog, 0x47C, spectrum.c_str())) SetDlgItemTextA(dialog, 0x480, spectrum.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }));
    ASSERT_TRUE(WAIT_UNTIL([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 2; }));
    EXPECT_EQ(BOXES_OF_MESSAGE(stack, BM_CLICK, 0, 0, pid), "");
    UpdateWindow(main);   // painted: the bands are laid out
    RECT client{};
    GetClientRect(main, &client);
    const LPARAM in_band = MAKELPARAM(client.right * 3 / 10, client.bottom * 2 / 5);
    const auto double_click = [&] {   // the move first: it marks the band
        const std::string moved = BOXES_OF_MESSAGE(main, WM_MOUSEMOVE, 0, in_band, pid);
        return moved + BOXES_OF_MESSAGE(main, WM_LBUTTONDBLCLK, MK_LBUTTON, in_band, pid);
    };

    EXPECT_EQ(double_click(), "");
    DWORD copy_pid = 0;
    HWND copy = nullptr;
    EXPECT_TRUE(WAIT_UNTIL([&] { return (copy = OTHER_COPY(pid, exe, copy_pid)) != nullptr; }));
    if (copy) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, copy_pid);
        EXPECT_TRUE(WAIT_UNTIL([&] {
            char text[300] = "";
            GetWindowTextA(copy, text, sizeof text);
            return std::string(text) == "Veldrimax: quartz_raman";   // the band's file, opened
        }));
        SEND_COMMAND(copy, IDM_EXIT);
        if (process && WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
        if (process) CloseHandle(process);
    }

    // The program file renamed while it runs: no copy can start, and the double click says so.
    const fs::path moved = outside / L"Veldrimax moved.exe";
    ASSERT_TRUE(MoveFileW(exe.c_str(), moved.c_str())) << GetLastError();
    const std::string told = double_click();
    EXPECT_EQ(told.rfind(std::string("[") + TTL_NEW_COPY_FAILED + ": " + TXT_NEW_COPY_FAILED + "quartz_raman.zirvo (system error ", 0), 0u)
        << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '['), 1) << told;
    SEND_COMMAND(main, IDM_EXIT);
    EXPECT_EQ(WAIT_FOR_EXIT(program_), 0);
    fs::remove_all(outside, ec);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string built = BUILT_DIST_FOLDER();
    const auto before = FOLDER_LISTING(built);
    std::string error;
    if (!MAKE_INSTALL_COPY(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        REMOVE_INSTALL_COPY();
        return 1;
    }
    int result = RUN_ALL_TESTS();
    REMOVE_INSTALL_COPY();
    // The build's install tree is the user's: the cases must leave it as they found it.
    const auto after = FOLDER_LISTING(built);
    if (after != before) {
        std::fprintf(stderr, "the tests changed %s:\n", built.c_str());
        for (const auto& line : before)
            if (std::find(after.begin(), after.end(), line) == after.end()) std::fprintf(stderr, "  - %s\n", line.c_str());
        for (const auto& line : after)
            if (std::find(before.begin(), before.end(), line) == before.end()) std::fprintf(stderr, "  + %s\n", line.c_str());
        result = 1;
    }
    return result;
}
