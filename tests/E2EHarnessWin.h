// Drives the real dist\Veldrimax.exe from another process under Wine: start it (with a
// start-up file if wanted), find its main window, send commands, wait for its end.
// Later end-to-end tests add their cases beside VeldrimaxE2EWin_test.cpp with these.
#pragma once
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The install tree the cases run: a copy of the build's dist\ in a scratch folder, with a
// copy of examples\ beside it as in the repository, so that nothing a case does reaches
// dist\ or files a user keeps there. A Windows path with a trailing backslash; valid after
// MAKE_INSTALL_COPY.
std::string DIST_FOLDER();
// The build's own dist\ (a Windows path with a trailing backslash); the cases never use it.
std::string BUILT_DIST_FOLDER();
// Copies the build's dist\ (without what the program writes beside itself) and examples\
// into a fresh scratch folder that DIST_FOLDER then names. False, with the reason, when
// that fails.
bool MAKE_INSTALL_COPY(std::string* error);
// Removes the scratch folder again.
void REMOVE_INSTALL_COPY();
// Every file under the folder with its size and a hash of its content, one line each in
// name order: two listings differ when a file was added, removed or changed.
std::vector<std::string> FOLDER_LISTING(const std::string& folder);

struct RUNNING_PROGRAM {
    PROCESS_INFORMATION process{};
    HWND main = nullptr;          // the window of class "Veldrimax" of that process
};

// Starts dist\Veldrimax.exe with the given command-line arguments (nothing added around
// them) and the given current folder (the program folder when empty), then waits up to
// timeout_ms for its main window to be visible. False when it did not start or show.
bool START_VELDRIMAX(RUNNING_PROGRAM& program, const std::string& arguments = {},
                     const std::string& current_folder = {}, int timeout_ms = 30000);
// The same for the program file exe, a system path that any folder may hold, in its own
// folder.
bool START_PROGRAM_FILE(RUNNING_PROGRAM& program, const std::filesystem::path& exe, const std::string& arguments = {},
                        int timeout_ms = 30000);
// The visible top-level window of class "Veldrimax" that belongs to the process.
HWND FIND_MAIN_WINDOW(DWORD process_id);
// Posts a command as the menu would.
void SEND_COMMAND(HWND main, int command);
// Waits for the process to end and returns its exit code; after timeout_ms the process
// is ended by force and -1 is returned.
long WAIT_FOR_EXIT(RUNNING_PROGRAM& program, int timeout_ms = 30000);

// Removes what the program writes beside itself (preferences, citation, working
// folders), so that a test sees only what its own run made.
void CLEAN_PROGRAM_FOLDER(const std::string& folder);
// The lines of a text file (empty when it cannot be read), and whether every line of it
// ends with CR LF.
std::vector<std::string> FILE_LINES(const std::string& path, bool* all_crlf = nullptr);

// Watching and answering a running copy from this process: its windows, its message boxes,
// its controls' texts. In a namespace of their own, apart from the cases' own helpers.
namespace E2E {
// The top-level windows of the process, in the system's order.
std::vector<HWND> PROCESS_TOP_WINDOWS(DWORD pid);
// The visible message boxes of the process (a dialog with the box's text control; the
// panel's pages are dialogs too).
std::vector<HWND> PROCESS_MESSAGE_BOXES(DWORD pid);
// Waits up to 60 s for the condition, checking every 50 ms.
bool WAIT_UNTIL(const std::function<bool()>& done);
// The control of the process with the id (a child of any of its windows), a visible one
// unless `hidden_too`.
HWND PROCESS_CONTROL(DWORD pid, int id, bool hidden_too = false);
// A cell of a list control of another process: the item and its text buffer live in that
// process, where the control reads and writes them.
std::string LIST_CELL(HANDLE process, HWND list, int row, int column);
// The text of a control of another process.
std::string CONTROL_TEXT(HWND control);

// Messages sent to running copies at once, each from a thread of its own, as commands a
// user gives them: WAIT answers the message boxes they put up meanwhile (with `answer`)
// and gives, once every handler has returned, each send's boxes as "[title: text]" (a
// send that did not end within 120 s, or was not answered, says so). Sent, not posted: a
// posted command could still wait in the queue when a later message was answered, and its
// boxes would then go unseen.
class SENT_AT_ONCE {
  public:
    SENT_AT_ONCE();
    ~SENT_AT_ONCE();
    SENT_AT_ONCE(const SENT_AT_ONCE&) = delete;
    SENT_AT_ONCE& operator=(const SENT_AT_ONCE&) = delete;
    void SEND(HWND to, UINT message, WPARAM wparam, LPARAM lparam, DWORD pid);
    void COMMAND(HWND main, int id, DWORD pid) { SEND(main, WM_COMMAND, MAKEWPARAM(id, 0), 0, pid); }
    std::vector<std::string> WAIT(WPARAM answer = IDOK);

  private:
    struct SENT;
    std::vector<std::unique_ptr<SENT>> sent_;
};
// One such message, or a command as the menu gives it.
std::string BOXES_OF_MESSAGE(HWND to, UINT message, WPARAM wparam, LPARAM lparam, DWORD pid, WPARAM answer = IDOK);
std::string BOXES_OF_COMMAND(HWND main, DWORD pid, int id, WPARAM answer = IDOK);
}  // namespace E2E
