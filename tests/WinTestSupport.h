// What the Win32 test programs share: a message pump that works like the program's own
// loop, waiting for a condition while messages flow, a scratch program folder, answering
// message boxes (through CALLMESSAGEBOX_HOOK of shell/TestHooks.h or as a user at real
// boxes), a user at other windows (WindowWatcher, FileDialogUser), the status bar's text
// and a fixture that starts the application in a scratch folder and ends it again.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/PlotTestSupport.h"
#include "plot/SecRgnViewer.h"
#include "plot/SpecRgnArrays.h"
#include "shell/TestHooks.h"
#include "shell/VeldrimaxWin.h"
#include "shell/Veldrimaxglobals.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataManagerWin.h"

// A fresh run's collection and view: no spectra, nothing zoomed or scrolled. For fixtures
// whose tests load spectra by hand into the shared records.
inline void RESET_COLLECTION_AND_VIEW() {
    SPECDATA = SPECDATA_RECORD{};
    NUM_SPECTRA = 0;
    PRIMARY_SPEC = 0;
    MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
    MAIN_RGN_WINDOW = SEC_RGN_WINDOW = VIEW_WINDOW{};
}

// A spectrum put into the collection by hand (its arrays hold exactly its points, its file
// <folder><name>.txt, its data type `dtype`) as opening a file leaves it: the first one
// primary with all of it in view, the plot's arrays made, the window repainted.
inline void LOAD_BY_HAND(const std::vector<float>& x, const std::vector<float>& y, const std::string& name,
                         const std::string& folder, int dtype = 1) {
    PUT_SPECTRUM(x, y);
    SPECDATA.NAME.back() = name;
    SPECDATA.PATH.back() = folder + name + ".txt";
    SPECDATA.DTYPE.back() = dtype;
    if (NUM_SPECTRA == 1) {
        PRIMARY_SPEC = 1;
        MAIN_VIEW_STATE.ZOOMED_OUT = true;
        MAINRGNRESET();
        SEC_SCREEN_SETUP();
    } else {
        MAIN_VIEW_STATE.DATA_XMIN = FIND_ALL_SPEC_MINX();
        MAIN_VIEW_STATE.DATA_XMAX = FIND_ALL_SPEC_MAXX();
    }
    HOLD_SPECRGN_ARRAYS(SPECRGN_ADD);
    AFTERUPDATESP(REPAINT_ALL);
}

// Delivers everything queued, shortcuts translated as RUN_MESSAGE_LOOP does. A quit
// message (the main window was destroyed) ends the pump as it ends the program's loop:
// the result is then true and `quit_code` gets its value; what is still queued stays.
inline bool PUMP(int* quit_code = nullptr) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            if (quit_code) *quit_code = static_cast<int>(m.wParam);
            return true;
        }
        if (TRANSLATE_SHORTCUT(m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return false;
}

// Pumps until `done` holds or `timeout_ms` has passed; true when it holds. For what the
// program does after the call that set it going: posted messages, timers, other processes.
// A loaded machine can delay any of them, so wait for the outcome, never for a fixed time.
inline bool PUMP_UNTIL(const std::function<bool()>& done, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        PUMP();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Pumps for `ms` milliseconds whatever happens (for checking that something does NOT
// happen within a time); at least once.
inline void PUMP_FOR(int ms) {
    PUMP_UNTIL([] { return false; }, ms);
}

// The folder of the running test program, with a trailing backslash.
inline std::string EXE_FOLDER() {
    char p[MAX_PATH] = "";
    const DWORD n = GetModuleFileNameA(nullptr, p, MAX_PATH);
    const std::string s(p, n);
    return s.substr(0, s.find_last_of('\\') + 1);
}

// An empty folder "<temp folder><stem><process id>\" (with the backslash): one per test
// program and process, since test programs run side by side.
inline std::string FRESH_FOLDER(const std::string& stem) {
    char tmp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, tmp);
    const std::string folder = std::string(tmp) + stem + std::to_string(GetCurrentProcessId()) + "\\";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

// The first top-level window of this process with the class and the title (null: any),
// and with the owner when one is given. FindWindowA alone would do for one program, but
// test programs run side by side on one desktop and their windows share titles.
inline HWND FIND_OWN_WINDOW(const char* window_class, const char* title, HWND owner = nullptr) {
    const DWORD pid = GetCurrentProcessId();
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, window_class, title)) != nullptr) {
        DWORD owner_pid = 0;
        GetWindowThreadProcessId(w, &owner_pid);
        if (owner_pid == pid && (!owner || GetWindow(w, GW_OWNER) == owner)) return w;
    }
    return nullptr;
}

#ifdef VX_SOURCE_DIR
// A file of the examples folder, by the path Wine gives the source tree.
inline std::string EXAMPLE(const char* name) {
    std::string p = std::string(VX_SOURCE_DIR) + "/examples/" + name;
    std::replace(p.begin(), p.end(), '/', '\\');
    return "Z:" + p;
}
#endif

// An HDROP holding one file, as the shell hands it to a window.
inline HDROP MAKE_DROP(const std::string& path) {
    const std::size_t bytes = sizeof(DROPFILES) + path.size() + 2;
    HGLOBAL mem = GlobalAlloc(GHND, bytes);
    auto* d = static_cast<DROPFILES*>(GlobalLock(mem));
    d->pFiles = sizeof(DROPFILES);
    d->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), path.c_str(), path.size() + 1);
    GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

// The screen rectangle r as 32-bit pixels, top row first.
inline std::vector<unsigned char> GRAB_SCREEN(const RECT& r) {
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
    return px;
}

// Writes the screen rectangle r as a BMP file; false when the file could not be written.
inline bool SAVE_SCREEN_BMP(const RECT& r, const std::string& path) {
    const auto px = GRAB_SCREEN(r);
    BITMAPINFOHEADER bi{sizeof bi, r.right - r.left, -(r.bottom - r.top), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(px.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(&bi), sizeof bi);
    out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
    out.close();
    return out.good();
}

// Questions the program asked through CALLMESSAGEBOX while ANSWER_QUESTIONS was in force,
// and the answers still to give, in turn (none left: IDOK).
struct ASKED {
    std::string text, title;
    unsigned style;
};
inline std::vector<ASKED> QUESTIONS;
inline std::vector<int> ANSWERS;
inline int ANSWER_FROM_SCRIPT(const std::string& text, const std::string& title, unsigned style) {
    QUESTIONS.push_back({text, title, style});
    if (ANSWERS.empty()) return IDOK;
    const int a = ANSWERS.front();
    ANSWERS.erase(ANSWERS.begin());
    return a;
}
// Answers CALLMESSAGEBOX from now on with `answers` in turn; forgets earlier questions.
// AppTest::TearDown stops it.
inline void ANSWER_QUESTIONS(std::vector<int> answers = {}) {
    QUESTIONS.clear();
    ANSWERS = std::move(answers);
    CALLMESSAGEBOX_HOOK = ANSWER_FROM_SCRIPT;
}

// The thread of a helper that plays the user beside the test's thread (whose modal loop,
// a dialog, a menu or a message box, holds the test until the user has acted). A helper
// declares it as its last member, so it starts once the rest is set and is joined before
// the rest goes. WAIT ends it: a WAIT_FOR under way gives up.
class UserThread {
  public:
    explicit UserThread(std::function<void()> run) : thread_(std::move(run)) {}
    UserThread(const UserThread&) = delete;
    UserThread& operator=(const UserThread&) = delete;
    ~UserThread() { WAIT(); }
    void WAIT() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool STOPPED() const { return stop_; }
    // Polls done() until it holds (true), or until timeout_ms have passed or WAIT was
    // called (false).
    bool WAIT_FOR(const std::function<bool()>& done, int timeout_ms) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!stop_ && !done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !stop_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Plays the user at real message boxes of this process from a helper thread: for each
// button in turn it waits for a box whose title is one of `titles`, notes the title and
// text, presses the button and waits until the box is gone. Ends after the last button,
// at WAIT or destruction, or after `timeout_ms` without the awaited box. A box holds up
// the code that shows it, so once that code has returned no box is still to come; and
// as the code may take long on a loaded machine before it asks, the timeout is long.
class BoxAnswerer {
  public:
    struct Seen {
        std::string title, text;
    };
    BoxAnswerer(std::vector<std::string> titles, std::vector<int> buttons, int timeout_ms = 120000)
        : titles_(std::move(titles)), buttons_(std::move(buttons)), timeout_ms_(timeout_ms) {}
    BoxAnswerer(const char* title, int button) : BoxAnswerer(std::vector<std::string>{title}, {button}) {}
    // How many boxes were answered so far.
    int answered() const { return answered_; }
    // Ends the helper (call it once the code that shows the boxes has returned); after
    // it, seen() may be read.
    void WAIT() { thread_.WAIT(); }
    const std::vector<Seen>& seen() const { return seen_; }

  private:
    HWND FIND() const {
        for (const auto& t : titles_)
            if (HWND box = FIND_OWN_WINDOW("#32770", t.c_str()); box && IsWindowVisible(box)) return box;
        return nullptr;
    }
    static std::string TEXT_OF(HWND box) {
        char text[512] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);   // a message box's text
        return text;
    }
    void RUN() {
        for (int button : buttons_) {
            HWND box = nullptr;
            if (!thread_.WAIT_FOR([&] { return (box = FIND()) != nullptr; }, timeout_ms_)) return;
            char title[256] = "";
            GetWindowTextA(box, title, sizeof title);
            seen_.push_back({title, TEXT_OF(box)});
            PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
            ++answered_;
            thread_.WAIT_FOR([&] { return !IsWindow(box); }, timeout_ms_);
        }
    }
    std::vector<std::string> titles_;
    std::vector<int> buttons_;
    int timeout_ms_;
    std::vector<Seen> seen_;
    std::atomic<int> answered_{0};
    UserThread thread_{[this] { RUN(); }};
};

// Plays the user at a window of this program from a helper thread: waits for the first
// visible top-level window of this process with the class and the title (null: any), then
// runs `act` on it once. The code that shows the window holds the test's thread (a modal
// loop: a dialog, a menu, a message box) until the window has gone, so once that code has
// returned no window is still to come: the wait ends then (WAIT, destruction), or after
// `timeout_ms` without the window; as that code may take long on a loaded machine before
// it shows the window, the bound is long.
class WindowWatcher {
  public:
    WindowWatcher(const char* window_class, const char* title, std::function<void(HWND)> act,
                  int timeout_ms = 120000)
        : class_(window_class ? window_class : ""), title_(title ? title : ""), any_class_(!window_class),
          any_title_(!title), act_(std::move(act)), timeout_ms_(timeout_ms) {}
    // Ends the wait (call it once the code that shows the window has returned).
    void WAIT() { thread_.WAIT(); }
    // Whether the window was found and acted on.
    bool seen() const { return seen_; }
    // For `act`, which runs on the watcher's thread: polls done() as UserThread::WAIT_FOR
    // does, giving up at WAIT.
    bool WAIT_FOR(const std::function<bool()>& done, int timeout_ms) const { return thread_.WAIT_FOR(done, timeout_ms); }

  private:
    void RUN() {
        HWND w = nullptr;
        if (!thread_.WAIT_FOR([&] {
                w = FIND_OWN_WINDOW(any_class_ ? nullptr : class_.c_str(), any_title_ ? nullptr : title_.c_str());
                return w && IsWindowVisible(w);
            }, timeout_ms_))
            return;
        if (act_) act_(w);
        seen_ = true;
    }
    std::string class_, title_;
    bool any_class_, any_title_;
    std::function<void(HWND)> act_;
    int timeout_ms_;
    std::atomic<bool> seen_{false};
    UserThread thread_{[this] { RUN(); }};
};

// A name in the system's code page as UTF-16.
inline std::wstring WIDE(const std::string& ansi) {
    std::wstring w(ansi.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(static_cast<std::size_t>(std::max(n, 0)));
    return w;
}

// Plays the user at a file dialog titled `title` ("Spectrum Data File": Open and Save As):
// first `meanwhile` with the dialog's handle, then the path typed into the file name field
// (a combo box with an edit in newer dialogs, an edit in older ones) and the dialog's
// default button pressed. The path comes in UTF-16, or in the code page.
class FileDialogUser {
  public:
    FileDialogUser(const char* title, std::wstring path, std::function<void(HWND)> meanwhile = {})
        : watcher_("#32770", title, [path = std::move(path), meanwhile = std::move(meanwhile)](HWND dialog) {
              if (meanwhile) meanwhile(dialog);
              if (!SetDlgItemTextW(dialog, 0x47C, path.c_str())) SetDlgItemTextW(dialog, 0x480, path.c_str());
              PostMessageA(dialog, WM_COMMAND, IDOK, 0);
          }) {}
    FileDialogUser(const char* title, const std::string& path) : FileDialogUser(title, WIDE(path)) {}
    void WAIT() { watcher_.WAIT(); }
    bool answered() const { return watcher_.seen(); }

  private:
    WindowWatcher watcher_;
};

// The text of a part of the main window's status bar, counted from 1.
inline std::string STATUS(int part) {
    char text[256] = "";
    SendMessageA(HSTATUS_BAR, SB_GETTEXTA, static_cast<WPARAM>(part - 1), reinterpret_cast<LPARAM>(text));
    return text;
}

// One mouse event at a screen point: a move there, with `button` (0: none) pressed or
// released on the way. Every event carries its point: under Wine a click sent after
// SetCursorPos can still land where the pointer was before, as the previous click's
// double click.
inline INPUT MOUSE_AT(POINT at, DWORD button) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((static_cast<long long>(at.x) * 65536 + width - 1) / width);
    in.mi.dy = static_cast<LONG>((static_cast<long long>(at.y) * 65536 + height - 1) / height);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
    return in;
}

// The events of `clicks` clicks of one button at a screen point (two make a double click).
inline std::vector<INPUT> CLICK_EVENTS(POINT at, int clicks = 1, bool right = false) {
    std::vector<INPUT> in{MOUSE_AT(at, 0)};
    for (int i = 0; i < clicks; ++i) {
        in.push_back(MOUSE_AT(at, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN));
        in.push_back(MOUSE_AT(at, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP));
    }
    return in;
}

// A key pressed and released, with the keys of `held` (VK_MENU, VK_CONTROL...) held around it.
inline std::vector<INPUT> KEY_EVENTS(WORD key, std::vector<WORD> held = {}) {
    std::vector<INPUT> in;
    auto event = [&](WORD k, DWORD flags) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        i.ki.dwFlags = flags;
        in.push_back(i);
    };
    for (WORD h : held) event(h, 0);
    event(key, 0);
    event(key, KEYEVENTF_KEYUP);
    for (auto h = held.rbegin(); h != held.rend(); ++h) event(*h, KEYEVENTF_KEYUP);
    return in;
}

// Left clicks at a screen point through the system's input queue, as the mouse makes them.
// Returns with the events queued; the caller pumps.
inline void REAL_CLICK(POINT at, int clicks = 1) {
    std::vector<INPUT> in = CLICK_EVENTS(at, clicks);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

namespace input_taken {
// Button and key releases the system took from the input, counted by low-level hooks of
// the thread that set them (called while that thread pumps, also in a modal loop).
inline thread_local int RELEASES = 0;
inline LRESULT CALLBACK MOUSE(int code, WPARAM w, LPARAM l) {
    if (code == HC_ACTION && (w == WM_LBUTTONUP || w == WM_RBUTTONUP)) ++RELEASES;
    return CallNextHookEx(nullptr, code, w, l);
}
inline LRESULT CALLBACK KEYS(int code, WPARAM w, LPARAM l) {
    if (code == HC_ACTION && (w == WM_KEYUP || w == WM_SYSKEYUP)) ++RELEASES;
    return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace input_taken

// Sends the events through the system's input queue and pumps until the system has taken
// the last of their releases, at most `timeout_ms`: then the window it went to has it in
// its queue, and the pumping that follows delivers it. False when they were not taken in
// time. From a helper thread, this pumps that thread's own queue.
inline bool SEND_INPUT_TAKEN(std::vector<INPUT> in, int timeout_ms = 10000) {
    int releases = 0;
    for (const INPUT& i : in) {
        if (i.type == INPUT_MOUSE && (i.mi.dwFlags & (MOUSEEVENTF_LEFTUP | MOUSEEVENTF_RIGHTUP))) ++releases;
        if (i.type == INPUT_KEYBOARD && (i.ki.dwFlags & KEYEVENTF_KEYUP)) ++releases;
    }
    HINSTANCE self = GetModuleHandleA(nullptr);
    HHOOK mouse = SetWindowsHookExA(WH_MOUSE_LL, input_taken::MOUSE, self, 0);
    HHOOK keys = SetWindowsHookExA(WH_KEYBOARD_LL, input_taken::KEYS, self, 0);
    input_taken::RELEASES = 0;
    const UINT sent = SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
    const bool taken = sent == in.size() && mouse && keys &&
                       PUMP_UNTIL([&] { return input_taken::RELEASES >= releases; }, timeout_ms);
    PUMP();
    if (mouse) UnhookWindowsHookEx(mouse);
    if (keys) UnhookWindowsHookEx(keys);
    return taken;
}

// Starts the application the way WinMain does, with a scratch folder as the program
// folder, and ends it after the test. A derived fixture resets the globals it depends on
// before calling AppTest::SetUp, prepares the folder in BEFORE_START, and adds its own
// clean-up after calling AppTest::TearDown.
class AppTest : public ::testing::Test {
  protected:
    explicit AppTest(std::string folder_stem, int show = SW_SHOW) : stem_(std::move(folder_stem)), show_(show) {}
    void SetUp() override {
        char cwd[MAX_PATH] = "";
        GetCurrentDirectoryA(MAX_PATH, cwd);
        cwd_ = cwd;
        folder_ = FRESH_FOLDER(stem_);
        PROGRAM_FOLDER = folder_;
        BEFORE_START();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(START_APPLICATION(GetModuleHandleA(nullptr), show_));
        main_ = WINDOW_HANDLES.HWND_MAIN;
        ASSERT_NE(main_, nullptr);
        PUMP();
    }
    void TearDown() override {
        if (IsWindow(main_)) DestroyWindow(main_);
        PUMP();
        CALLMESSAGEBOX_HOOK = nullptr;
        WINHELP_HOOK = nullptr;
        SetCurrentDirectoryA(cwd_.c_str());
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        RELEASE_SPECTRA();
    }
    // Frees the spectra a test loaded; the next test starts with none.
    static void RELEASE_SPECTRA() {
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
    }
    // Runs once the scratch folder exists and is the program folder, before start-up.
    virtual void BEFORE_START() {}
    // A menu or tool bar command, handled before this returns.
    void COMMAND(int id) { SendMessageA(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Opens a file by name as the open commands do once their dialog has answered: mode 3
    // replaces what is loaded, mode 4 adds.
    static void OPEN_NAMED(const std::string& path, int mode) {
        WORK_FILE = path;
        READ_SPECDATA_FILE(mode);
        PUMP();
    }

    std::string folder_;
    HWND main_ = nullptr;

  private:
    std::string stem_, cwd_;
    int show_;
};
