#include "tests/E2EHarnessWin.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::string DIST_FOLDER() {
    std::string path = VX_DIST_DIR;   // a Unix path; Wine shows the Unix root as Z:
    for (char& c : path)
        if (c == '/') c = '\\';
    if (path.size() > 1 && path[1] != ':') path = "Z:" + path;
    if (path.back() != '\\') path += '\\';
    return path;
}

namespace {
struct FIND_STATE { DWORD pid; HWND found; };

BOOL CALLBACK MATCH_MAIN_WINDOW(HWND window, LPARAM state_ptr) {
    auto* state = reinterpret_cast<FIND_STATE*>(state_ptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid == state->pid && std::string(cls) == "Veldrimax" && IsWindowVisible(window)) {
        state->found = window;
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

bool START_VELDRIMAX(RUNNING_PROGRAM& program, const std::string& arguments, const std::string& current_folder,
                     int timeout_ms) {
    const std::string folder = DIST_FOLDER();
    std::string command = "\"" + folder + "Veldrimax.exe\"";
    if (!arguments.empty()) command += " " + arguments;
    const std::string cwd = current_folder.empty() ? folder : current_folder;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si,
                        &program.process))
        return false;
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if ((program.main = FIND_MAIN_WINDOW(program.process.dwProcessId))) return true;
        if (WaitForSingleObject(program.process.hProcess, 100) == WAIT_OBJECT_0) return false;
    }
    return false;
}

void SEND_COMMAND(HWND main, int command) { PostMessageA(main, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

long WAIT_FOR_EXIT(RUNNING_PROGRAM& program, int timeout_ms) {
    if (!program.process.hProcess) return -1;
    long result = -1;
    if (WaitForSingleObject(program.process.hProcess, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(program.process.hProcess, &code);
        result = static_cast<long>(code);
    } else {
        TerminateProcess(program.process.hProcess, 1);
        WaitForSingleObject(program.process.hProcess, 5000);
    }
    CloseHandle(program.process.hThread);
    CloseHandle(program.process.hProcess);
    program.process = {};
    program.main = nullptr;
    return result;
}

void CLEAN_PROGRAM_FOLDER(const std::string& folder) {
    std::error_code ec;
    for (const char* name : {"VX.ini", "ForReference.txt"}) std::filesystem::remove(folder + name, ec);
    for (const char* sub : {"UndoRecords", "SearchRecords", "RecentFiles", "TempFold"})
        std::filesystem::remove_all(folder + sub, ec);
}

std::vector<std::string> FILE_LINES(const std::string& path, bool* all_crlf) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    bool crlf = !bytes.empty() && bytes.back() == '\n';
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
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
