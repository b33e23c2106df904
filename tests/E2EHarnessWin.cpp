/*
 * Runs the built program as a separate process from a scratch copy of its install tree and drives
 * it from outside through window messages. MAKE_INSTALL_COPY comes first, because it sets SCRATCH,
 * from which DIST_FOLDER and START_VELDRIMAX derive their paths. A successful start leaves the
 * process handles and the main window in a RUNNING_PROGRAM, and WAIT_FOR_EXIT closes and clears
 * them. The E2E functions find windows by process id, and SENT_AT_ONCE sends from threads of its
 * own, so that message boxes opened by a handler can be read and answered while it runs.
 */
#include "tests/E2EHarnessWin.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/FilePaths.h"
#include "tests/CodePageNames.h"

namespace {
// A Unix path of the build as Wine sees it (the Unix root is drive Z:), with a trailing
// backslash.
std::string WINDOWS_FOLDER(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    if (path.size() > 1 && path[1] != ':') path = "Z:" + path;
    if (path.back() != '\\') path += '\\';
    return path;
}

std::string SCRATCH;   // the folder that holds the copies; empty before MAKE_INSTALL_COPY

// What the program makes beside itself: left out of the copy, so every case starts as a
// first run does, and a user's library or preferences in dist\ never reach a test.
bool MADE_BY_THE_PROGRAM(const std::filesystem::path& name) {
    for (const char* made : {"VX.ini", "ForReference.txt", "UndoRecords", "SearchRecords", "RecentFiles",
                             "TempFold"})
        if (name == made) return true;
    return false;
}
}  // namespace

std::string BUILT_DIST_FOLDER() { return WINDOWS_FOLDER(VX_DIST_DIR); }

// The program's folder is named with letters of the code page outside Latin-1, as many
// users' folders are: every road of the cases runs through such a name.
std::string DIST_FOLDER() {
    // The name is worked out once and kept, but SCRATCH is joined on at every call, because it is
    // still empty until MAKE_INSTALL_COPY has run.
    static const std::string name = [] {
        const auto names = NAMES_IN_CODE_PAGE();
        return names ? names->PROGRAM : std::string("dist");
    }();
    return SCRATCH + name + "\\";
}

bool MAKE_INSTALL_COPY(std::string* error) {
    namespace fs = std::filesystem;
    char tmp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, tmp);
    // The process id keeps the copies of two test runs at the same time apart.
    SCRATCH = std::string(tmp) + "vx_e2e_install" + std::to_string(GetCurrentProcessId()) + "\\";
    std::error_code ec;
    // A folder left by an earlier process with the same id goes first, or its files would mix with
    // the new copy.
    fs::remove_all(NATIVE_PATH(SCRATCH), ec);
    const std::string built = BUILT_DIST_FOLDER();
    if (!PATH_EXISTS(built + "Veldrimax.exe")) {
        *error = "no Veldrimax.exe in " + built;
        return false;
    }
    fs::create_directories(NATIVE_PATH(DIST_FOLDER()), ec);
    // If the built folder cannot be opened, ec is set and the loop has no entries, so the failure
    // is reported below like one of a copy.
    for (const auto& entry : fs::directory_iterator(NATIVE_PATH(built), ec)) {
        if (MADE_BY_THE_PROGRAM(entry.path().filename())) continue;
        fs::copy(entry.path(), NATIVE_PATH(DIST_FOLDER()) / entry.path().filename(), fs::copy_options::recursive, ec);
        if (ec) break;
    }
    // The examples go beside the program's folder, not into it, so they are no part of the program
    // folder itself.
    if (!ec)
        fs::copy(NATIVE_PATH(WINDOWS_FOLDER(VX_SOURCE_DIR) + "examples"), NATIVE_PATH(SCRATCH + "examples"),
                 fs::copy_options::recursive, ec);
    if (ec) {
        *error = "copying the install tree to " + SCRATCH + " failed: " + ec.message();
        return false;
    }
    return true;
}

void REMOVE_INSTALL_COPY() {
    std::error_code ec;
    // Without a copy there is no folder to remove. A failure to delete is ignored.
    if (!SCRATCH.empty()) std::filesystem::remove_all(NATIVE_PATH(SCRATCH), ec);
}

// Lists a folder tree as sorted lines, so that two listings taken before and after a step can be
// compared. A folder's line ends with a backslash; a file's line carries its size and a hash of
// its content, so a change that keeps the size shows too.
std::vector<std::string> FOLDER_LISTING(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> listing;
    std::error_code ec;
    const fs::path root = NATIVE_PATH(folder);
    // An error ends the walk without a message, and the lines gathered so far are returned.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string line = NAME_FOR_MESSAGE(it->path().lexically_relative(root));
        if (it->is_directory(ec)) {
            listing.push_back(line + "\\");
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::uint64_t hash = 14695981039346656037ull;   // FNV-1a over the content
        std::uint64_t size = 0;
        char buffer[65536];
        // The last read of a file usually comes up short and fails, yet its bytes still count:
        // 70000 bytes arrive as 65536 and then 4464, and the next read brings 0 and ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            for (std::streamsize i = 0; i < in.gcount(); ++i) {
                // Through a plain signed char, bytes from 0x80 up would be sign-extended and flip
                // the upper bits of the hash as well.
                hash ^= static_cast<unsigned char>(buffer[i]);
                hash *= 1099511628211ull;
            }
            size += static_cast<std::uint64_t>(in.gcount());
        }
        char text[64];
        std::snprintf(text, sizeof text, "  %llu  %016llx", static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(hash));
        listing.push_back(line + text);
    }
    // The order in which a directory is walked is not specified, so without sorting equal trees
    // could give different listings.
    std::sort(listing.begin(), listing.end());
    return listing;
}

namespace {
struct FIND_STATE { DWORD pid; HWND found; };

BOOL CALLBACK MATCH_MAIN_WINDOW(HWND window, LPARAM state_ptr) {
    auto* state = reinterpret_cast<FIND_STATE*>(state_ptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    // The process id rules out another running copy of the program, and the visibility test rules
    // out a window that is created but not yet shown.
    if (pid == state->pid && std::string(cls) == "Veldrimax" && IsWindowVisible(window)) {
        state->found = window;
        // FALSE stops EnumWindows at the first match.
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FIND_MAIN_WINDOW(DWORD process_id) {
    FIND_STATE state{process_id, nullptr};
    EnumWindows(MATCH_MAIN_WINDOW, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

namespace {
// One start of the program: true once it shows its main window. A start that could not be
// made leaves its reason in error; a program that ended first leaves its exit code in
// ended.
bool STARTED_ONCE(RUNNING_PROGRAM& program, const std::filesystem::path& exe, std::wstring command,
                  const std::filesystem::path& cwd, int timeout_ms, DWORD& ended, DWORD& error) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into the command line, which is why this function takes its own
    // copy of the string and passes data().
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si,
                        &program.process)) {
        error = GetLastError();
        return false;
    }
    // The wait on the process doubles as the pause between two looks for the window, so an early
    // end is noticed at once. The time is counted in steps of 100 ms: a timeout of 250 gives three
    // rounds.
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if ((program.main = FIND_MAIN_WINDOW(program.process.dwProcessId))) return true;
        if (WaitForSingleObject(program.process.hProcess, 100) == WAIT_OBJECT_0) {
            GetExitCodeProcess(program.process.hProcess, &ended);
            CloseHandle(program.process.hThread);
            CloseHandle(program.process.hProcess);
            // The closed handles are cleared, so a later WAIT_FOR_EXIT returns -1 at once instead
            // of using them.
            program.process = {};
            return false;
        }
    }
    // On a timeout the process still runs and its handles stay in program, so WAIT_FOR_EXIT can
    // still end it; ended keeps the caller's STILL_ACTIVE.
    return false;
}

// The program ends of itself only with 0 (after its message, when it cannot start) or with
// a crash's code. Under heavy load Wine's loader now and then ends a start with 1 before
// any of the program's code runs (about one start in 3,000): that start is made once
// more, and said. Every other failure to start is told once, with its reason.
bool START_IN(RUNNING_PROGRAM& program, const std::filesystem::path& exe, const std::string& arguments,
              const std::filesystem::path& cwd, int timeout_ms) {
    // The quotes hold the path together as one argument: folder names from NAMES_IN_CODE_PAGE can
    // contain spaces.
    std::wstring command = L"\"" + exe.native() + L"\"";
    if (!arguments.empty()) command += L" " + NATIVE_PATH(arguments).native();   // the code page's letters
    for (int start = 1;; ++start) {
        // These starting values tell the failures apart: a nonzero error means no process was
        // made, an untouched STILL_ACTIVE means the time ran out, and any other value is the exit
        // code.
        DWORD ended = STILL_ACTIVE, error = 0;
        if (STARTED_ONCE(program, exe, command, cwd, timeout_ms, ended, error)) return true;
        if (error != 0) {
            std::fprintf(stderr, "%ls could not be started (error %lu)\n", exe.filename().c_str(), error);
        } else if (ended == STILL_ACTIVE) {
            std::fprintf(stderr, "%ls showed no window within %d ms\n", exe.filename().c_str(), timeout_ms);
        } else if (ended == 1 && start == 1) {
            std::fprintf(stderr, "%ls ended with exit code 1 before any window (Wine's loader): starting it once more\n",
                         exe.filename().c_str());
            // This is the one way round the loop, and it needs start == 1, so there are at most
            // two starts.
            continue;
        } else {
            std::fprintf(stderr, "%ls ended with exit code %lu before showing its window\n", exe.filename().c_str(),
                         ended);
        }
        return false;
    }
}
}  // namespace

bool START_VELDRIMAX(RUNNING_PROGRAM& program, const std::string& arguments, const std::string& current_folder,
                     int timeout_ms) {
    const std::string folder = DIST_FOLDER();
    // An empty current_folder stands for the program's own folder.
    return START_IN(program, NATIVE_PATH(folder + "Veldrimax.exe"), arguments,
                    NATIVE_PATH(current_folder.empty() ? folder : current_folder), timeout_ms);
}

bool START_PROGRAM_FILE(RUNNING_PROGRAM& program, const std::filesystem::path& exe, const std::string& arguments,
                        int timeout_ms) {
    return START_IN(program, exe, arguments, exe.parent_path(), timeout_ms);
}

// Posting returns at once, even when the command opens a dialog that stays up until it is
// answered.
void SEND_COMMAND(HWND main, int command) { PostMessageA(main, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

// Gives the exit code, or -1 when there is no process or it had to be terminated. A crash code
// turns negative in the 32-bit long: 0xC0000005 comes back as -1073741819.
long WAIT_FOR_EXIT(RUNNING_PROGRAM& program, int timeout_ms) {
    if (!program.process.hProcess) return -1;
    long result = -1;
    if (WaitForSingleObject(program.process.hProcess, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(program.process.hProcess, &code);
        result = static_cast<long>(code);
    } else {
        TerminateProcess(program.process.hProcess, 1);
        // TerminateProcess only starts the end of the process; this wait gives it time to be gone
        // before the caller goes on.
        WaitForSingleObject(program.process.hProcess, 5000);
    }
    CloseHandle(program.process.hThread);
    CloseHandle(program.process.hProcess);
    program.process = {};
    program.main = nullptr;
    return result;
}

// Removes the same six names that MADE_BY_THE_PROGRAM leaves out of the copy, so the next start
// resembles a first run. The folder must end with a backslash, as the names are appended directly;
// names that do not exist are no error.
void CLEAN_PROGRAM_FOLDER(const std::string& folder) {
    std::error_code ec;
    for (const char* name : {"VX.ini", "ForReference.txt"}) std::filesystem::remove(NATIVE_PATH(folder + name), ec);
    for (const char* sub : {"UndoRecords", "SearchRecords", "RecentFiles", "TempFold"})
        std::filesystem::remove_all(NATIVE_PATH(folder + sub), ec);
}

std::vector<std::string> FILE_LINES(const std::string& path, bool* all_crlf) {
    // Binary mode keeps the carriage returns, which text mode would drop before they could be
    // checked.
    std::ifstream in(NATIVE_PATH(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    // True at the end only for a non-empty file whose every line, the last included, ends in CR
    // LF: "a\r\nb\n" gives the lines a and b, but false.
    bool crlf = !bytes.empty() && bytes.back() == '\n';
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without a newline still counts as a line, while a final newline adds no
        // empty line after it.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        else crlf = false;
        lines.push_back(line);
        start = end + 1;
    }
    if (all_crlf) *all_crlf = crlf;
    return lines;
}

namespace E2E {

// Hidden windows are included; callers that want visible ones test for that themselves.
std::vector<HWND> PROCESS_TOP_WINDOWS(DWORD pid) {
    struct STATE { DWORD pid; std::vector<HWND> windows; } st{pid, {}};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<STATE*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s->pid) s->windows.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&st));
    return st.windows;
}

std::vector<HWND> PROCESS_MESSAGE_BOXES(DWORD pid) {
    std::vector<HWND> boxes;
    for (HWND w : PROCESS_TOP_WINDOWS(pid)) {
        char cls[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        // "#32770" is the window class of standard dialogs, so the class alone is not enough: the
        // control 0xFFFF, from which WAIT reads the message text, sets message boxes apart.
        if (std::string(cls) == "#32770" && IsWindowVisible(w) && GetDlgItem(w, 0xFFFF)) boxes.push_back(w);
    }
    return boxes;
}

// Asks up to 1200 times with 50 ms between, about 60 s plus the time done itself takes, and once
// more after the last pause. The condition is called repeatedly and must bear that.
bool WAIT_UNTIL(const std::function<bool()>& done) {
    for (int i = 0; i < 1200; ++i, Sleep(50))
        if (done()) return true;
    return done();
}

HWND PROCESS_CONTROL(DWORD pid, int id, bool hidden_too) {
    struct STATE { int id; bool hidden_too; HWND found; } st{id, hidden_too, nullptr};
    for (HWND w : PROCESS_TOP_WINDOWS(pid)) {
        // EnumChildWindows also visits children of children, so controls on nested pages are
        // found. A control on a hidden page counts as hidden even if its own style says visible.
        EnumChildWindows(
            w,
            [](HWND c, LPARAM q) -> BOOL {
                auto* t = reinterpret_cast<STATE*>(q);
                if (GetDlgCtrlID(c) != t->id || (!t->hidden_too && !IsWindowVisible(c))) return TRUE;
                t->found = c;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&st));
        if (st.found) return st.found;
    }
    return nullptr;
}

// Reads one cell of a list view in another process. The list follows the pointers in LVITEMA
// within its own address space, so the item and the text buffer are placed there, filled, and
// copied back. Both programs must have the same bitness, or the layouts of the structure would
// differ.
std::string LIST_CELL(HANDLE process, HWND list, int row, int column) {
    struct REMOTE { LVITEMA item; char text[300]; };
    auto* at = static_cast<REMOTE*>(VirtualAllocEx(process, nullptr, sizeof(REMOTE), MEM_COMMIT, PAGE_READWRITE));
    if (!at) return "[no memory in the program]";
    REMOTE local{};
    local.item.iSubItem = column;
    // An address in the other process: it is passed on here and not dereferenced.
    local.item.pszText = at->text;
    local.item.cchTextMax = sizeof local.text;
    std::string cell = "[the cell could not be read]";
    DWORD_PTR result = 0;
    // The order matters: write the request, let the list fill the buffer, then read it back. If
    // one step fails the rest is skipped and the bracketed text is returned.
    if (WriteProcessMemory(process, at, &local, sizeof local, nullptr) &&
        SendMessageTimeoutA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&at->item),
                            SMTO_NORMAL, 60000, &result) &&
        ReadProcessMemory(process, at, &local, sizeof local, nullptr)) {
        local.text[sizeof local.text - 1] = 0;
        cell = local.text;
    }
    // MEM_RELEASE requires a size of 0 and frees the whole block.
    VirtualFreeEx(process, at, 0, MEM_RELEASE);
    return cell;
}

std::string CONTROL_TEXT(HWND control) {
    char text[300] = "";
    DWORD_PTR result = 0;
    // The system carries the WM_GETTEXT buffer across processes, so a local one will do here,
    // unlike in LIST_CELL. The text is cut at 299 characters and stays empty if no answer comes
    // within 60 s.
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 60000, &result);
    return text;
}

// One message on its way. The sending thread reads the fields up to LPARAM_ through a pointer, so
// the object must stay at its address while the thread runs; ENDED and BOXES belong to the waiting
// side.
struct SENT_AT_ONCE::SENT {
    HWND TO;
    UINT MESSAGE;
    WPARAM WPARAM_;
    LPARAM LPARAM_;
    DWORD PID;
    HANDLE THREAD = nullptr;
    bool ENDED = false;
    std::string BOXES;
};

// Defined here, where SENT is a complete type, as the owning pointers in sent_ need.
SENT_AT_ONCE::SENT_AT_ONCE() = default;

SENT_AT_ONCE::~SENT_AT_ONCE() {
    for (const auto& s : sent_) {
        if (!s->THREAD) continue;
        // The thread reads its SENT, which is freed after this body, so its end is awaited first,
        // for up to 120 s.
        WaitForSingleObject(s->THREAD, 120000);
        CloseHandle(s->THREAD);
    }
}

void SENT_AT_ONCE::SEND(HWND to, UINT message, WPARAM wparam, LPARAM lparam, DWORD pid) {
    auto s = std::make_unique<SENT>(SENT{to, message, wparam, lparam, pid});
    // A send blocks until the handler returns, and a handler showing a message box does not return
    // before the box is answered. On the caller's own thread nobody would be left to answer it.
    s->THREAD = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            const auto* m = static_cast<const SENT*>(p);
            DWORD_PTR result = 0;
            // The thread's exit code is the result WAIT looks at: 0 for an answered message, 1 for
            // a failure or timeout.
            return SendMessageTimeoutA(m->TO, m->MESSAGE, m->WPARAM_, m->LPARAM_, SMTO_NORMAL, 120000, &result) ? 0 : 1;
        },
        s.get(), 0, nullptr);
    if (!s->THREAD) {
        // Without a thread the entry counts as ended and carries its own text, so WAIT reports it
        // and does not wait for it.
        s->ENDED = true;
        s->BOXES = "[the command could not be sent]";
    }
    sent_.push_back(std::move(s));
}

// Answers the boxes that appear while the sends run and returns one string for each send, in the
// order sent; it is empty when no box came up and nothing failed.
std::vector<std::string> SENT_AT_ONCE::WAIT(WPARAM answer) {
    std::vector<HWND> answered;
    const auto open = [&] {
        return std::any_of(sent_.begin(), sent_.end(), [](const auto& s) { return !s->ENDED; });
    };
    for (int i = 0; i < 2400 && open(); ++i) {   // 120 s at 50 ms
        for (const auto& s : sent_) {
            if (s->ENDED) continue;
            // The first round only looks, so a box already open is answered without delay. Later
            // rounds divide 50 ms among the sends: with two of them each wait is at most 25 ms.
            s->ENDED = WaitForSingleObject(s->THREAD, i == 0 ? 0 : 50 / static_cast<DWORD>(sent_.size())) == WAIT_OBJECT_0;
            // a box waits for the user within the handler: it is this send's while that runs
            for (HWND box : PROCESS_MESSAGE_BOXES(s->PID)) {
                // A posted answer takes a moment to close the box, and the next look may find it
                // again; without this list it would be recorded and answered twice.
                if (std::find(answered.begin(), answered.end(), box) != answered.end()) continue;
                char title[256] = "", text[1024] = "";
                GetWindowTextA(box, title, sizeof title);
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                s->BOXES += std::string("[") + title + ": " + text + "]";
                answered.push_back(box);
                // The answer is the id of a button such as IDOK, sent as if that button had been
                // clicked.
                PostMessageA(box, WM_COMMAND, answer, 0);
            }
        }
    }
    std::vector<std::string> boxes;
    for (const auto& s : sent_) {
        DWORD code = 1;
        // The thread may still be running in this case; the destructor waits for it again.
        if (!s->ENDED) s->BOXES += "[the command did not end within 120 s]";
        else if (s->THREAD && (!GetExitCodeThread(s->THREAD, &code) || code != 0)) s->BOXES += "[the command was not answered]";
        boxes.push_back(s->BOXES);
    }
    return boxes;
}

std::string BOXES_OF_MESSAGE(HWND to, UINT message, WPARAM wparam, LPARAM lparam, DWORD pid, WPARAM answer) {
    SENT_AT_ONCE sent;
    sent.SEND(to, message, wparam, lparam, pid);
    // One message was sent, so the result has exactly one element.
    return sent.WAIT(answer)[0];
}

std::string BOXES_OF_COMMAND(HWND main, DWORD pid, int id, WPARAM answer) {
    return BOXES_OF_MESSAGE(main, WM_COMMAND, MAKEWPARAM(id, 0), 0, pid, answer);
}

}  // namespace E2E
