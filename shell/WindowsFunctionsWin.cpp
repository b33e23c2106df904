#include "shell/WindowsFunctionsWin.h"

#include <commctrl.h>

#include <algorithm>

#include "shell/TextFiles.h"

std::string MESSAGE_BOX_FIELD(std::string_view text, std::size_t width) {
    return TRIM(text.substr(0, std::min(text.size(), width)));
}

int CALLMESSAGEBOX(std::string_view text, std::string_view title, unsigned style) {
    const std::string t = MESSAGE_BOX_FIELD(text, 100);
    const std::string c = MESSAGE_BOX_FIELD(title, 50);
    if (CALLMESSAGEBOX_HOOK) return CALLMESSAGEBOX_HOOK(t, c, style);
    return MessageBoxA(WINDOW_HANDLES.HWND_MAIN, t.c_str(), c.c_str(), style);
}

void CALLMESSAGEBOX(std::string_view text, std::string_view title, unsigned style, int& answer) {
    answer = CALLMESSAGEBOX(text, title, style);
}

std::string GET_WINDOW_TEXT(HWND window) {
    const int n = GetWindowTextLengthA(window);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    const int got = GetWindowTextA(window, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(got, 0)));
    return s;
}

void SET_WINDOW_TEXT(HWND window, const std::string& text) { SetWindowTextA(window, text.c_str()); }

static std::string SYSTEM_FOLDER() {
    char folder[MAX_PATH] = "";
    const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return std::string(folder, n);
}

std::string SYSTEM_PROGRAM_PATH(const char* name) {
    const std::string folder = SYSTEM_FOLDER();
    if (folder.empty()) return {};
    return folder + (folder.back() == '\\' ? "" : "\\") + name;
}

DWORD START_SYSTEM_PROGRAM(const char* name, const std::string& command_line, int show) {
    const std::string folder = SYSTEM_FOLDER(), program = SYSTEM_PROGRAM_PATH(name);
    if (command_line.empty() || program.empty()) return 0;
    std::string line = command_line;   // the launcher may write into its command line
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return 0;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
}

void ADD_LIST_COLUMNS(HWND list, std::initializer_list<LIST_COLUMN> columns) {
    int i = 0;
    for (const LIST_COLUMN& column : columns) {
        LVCOLUMNA c{};
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM | LVCF_ORDER;
        c.fmt = LVCFMT_LEFT;
        c.cx = column.WIDTH;
        c.pszText = const_cast<char*>(column.TEXT);
        c.iSubItem = i;
        c.iOrder = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
        ++i;
    }
}

bool FILE_DIALOG(const FILE_DIALOG_REQUEST& request, std::string& file) {
    char name[256] = "";
    file.copy(name, sizeof name - 1);
    std::string filter = request.FILTER;
    std::replace(filter.begin(), filter.end(), '|', '\0');
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = request.FOLDER.empty() ? nullptr : request.FOLDER.c_str();
    ofn.lpstrTitle = request.TITLE.c_str();
    ofn.lpstrDefExt = request.DEFAULT_EXTENSION;
    ofn.Flags = request.FLAGS;
    if (!(request.SAVE ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return false;
    file = name;
    return true;
}
