#include "shell/WindowsFunctionsWin.h"

#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "shell/FilePaths.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"

std::string MESSAGE_BOX_FIELD(std::string_view text, std::size_t width) {
    return TRIM(text.substr(0, text.size() > width ? LETTER_START(text, width) : text.size()));   // whole letters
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
    return folder + (SPLIT_PROGRAM_NAME(folder).FILE.empty() ? "" : "\\") + name;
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

namespace {
int DIALOGS_UP = 0;   // file dialogs on the stack of the main thread

// Disables the program's other top-level windows (panel, pages, modeless dialogs) while a
// file dialog is up, and enables them again afterwards: with the main window as the
// dialog's owner this makes the dialog modal for the whole program.
class OtherWindowsDisabled {
  public:
    OtherWindowsDisabled() {
        COLLECTED found;
        EnumThreadWindows(GetCurrentThreadId(), COLLECT, reinterpret_cast<LPARAM>(&found));
        if (found.failure) std::rethrow_exception(found.failure);   // nothing disabled yet
        windows_ = std::move(found.windows);
        for (HWND w : windows_) EnableWindow(w, FALSE);
        ++DIALOGS_UP;
    }
    ~OtherWindowsDisabled() {
        --DIALOGS_UP;
        for (HWND w : windows_)
            if (IsWindow(w)) EnableWindow(w, TRUE);
    }
    OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
    OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

  private:
    struct COLLECTED {
        std::vector<HWND> windows;
        std::exception_ptr failure;
    };
    // Called by the system: no exception may pass its frames, so a failure (no memory for
    // the list) ends the listing and is thrown again once the system has returned.
    static BOOL CALLBACK COLLECT(HWND w, LPARAM list) noexcept {
        COLLECTED& found = *reinterpret_cast<COLLECTED*>(list);
        try {
            if (w != WINDOW_HANDLES.HWND_MAIN && IsWindowEnabled(w)) found.windows.push_back(w);
            return TRUE;
        } catch (...) {
            found.failure = std::current_exception();
            return FALSE;
        }
    }
    std::vector<HWND> windows_;
};
}  // namespace

bool FILE_DIALOG_UP() { return DIALOGS_UP > 0; }

ANSI_PATH ANSI_PATH_OF(const std::wstring& wide, std::string& ansi) {
    if (auto whole = CODE_PAGE_TEXT(wide)) {
        ansi = std::move(*whole);
        return ANSI_PATH::WHOLE;
    }
    if (auto shorter = SHORT_PROGRAM_PATH(std::filesystem::path(wide))) {
        ansi = *shorter;
        return ANSI_PATH::SHORT_NAME;
    }
    // A new file (Save As) has no short name yet, but its folder may: the folder's short
    // name with the file's own name, when the code page holds that.
    if (auto for_new = PROGRAM_NAME_FOR_NEW_FILE(std::filesystem::path(wide))) {
        ansi = *for_new;
        return ANSI_PATH::SHORT_NAME;
    }
    ansi = NAME_FOR_MESSAGE(std::filesystem::path(wide));
    return ANSI_PATH::NOT_ANSI;
}

int CALLMESSAGEBOX_WHOLE(const std::string& text, const std::string& title, unsigned style, HWND owner) {
    if (CALLMESSAGEBOX_HOOK) return CALLMESSAGEBOX_HOOK(text, title, style);
    return MessageBoxA(owner ? owner : WINDOW_HANDLES.HWND_MAIN, text.c_str(), title.c_str(), style);
}

void SAY_NAME_NOT_ANSI(const std::string& path) {
    CALLMESSAGEBOX(SENTENCE_NAMING_FILE("The name ", path, " has letters outside the code page and no short name."),
                   TTL_NAME_NOT_ANSI);
}

bool TAKE_WIDE_PATH(const std::wstring& wide, std::string& ansi) {
    if (ANSI_PATH_OF(wide, ansi) != ANSI_PATH::NOT_ANSI) return true;
    SAY_NAME_NOT_ANSI(ansi);
    return false;
}

namespace {
// The longest whole path the dialog takes: it builds the path of a typed name, with the
// extension it adds, in room for MAX_PATH letters and their end, and under Wine a longer
// one overruns that room and ends the program, or leaves it hanging.
constexpr std::size_t DIALOG_PATH_ROOM = MAX_PATH - 1;

// The length of the whole path the dialog makes of the name typed while it shows folder:
// the name itself when it has a drive, the drive and the name when it starts with "\",
// else the folder, a "\" and the name; and, when the name's last part has no extension
// (a "." with no blank after it), room for the "." and the longest extension it may add.
std::size_t DIALOG_PATH_LENGTH(std::wstring_view folder, std::wstring_view typed, std::size_t longest_extension) {
    std::size_t length = typed.size();
    if (typed.size() >= 2 && typed[1] == L':') {
    } else if (!typed.empty() && typed[0] == L'\\') {
        length += 2;
    } else {
        length += folder.size() + (!folder.empty() && folder.back() == L'\\' ? 0 : 1);
    }
    bool extension = false;
    for (const wchar_t c : typed) {
        if (c == L'\\' || c == L'/' || c == L' ') extension = false;
        else if (c == L'.') extension = true;
    }
    return extension ? length : length + 1 + longest_extension;
}

// The longest extension the dialog may add to a name without one: its default extension
// or that of a filter ("*.zirvo"; a pattern with a wildcard after its dot gives none).
std::size_t LONGEST_ADDED_EXTENSION(const FILE_DIALOG_REQUEST& request) {
    if (!request.DEFAULT_EXTENSION) return 0;
    std::size_t longest = std::char_traits<char>::length(request.DEFAULT_EXTENSION);
    std::string_view filter = request.FILTER;
    for (bool pattern = false; !filter.empty(); pattern = !pattern) {   // description|pattern|...
        const std::size_t bar = filter.find('|');
        const std::string_view item = filter.substr(0, bar);
        filter = bar == std::string_view::npos ? std::string_view() : filter.substr(bar + 1);
        const std::size_t dot = item.find('.');
        if (!pattern || dot == std::string_view::npos) continue;
        const std::string_view extension = item.substr(dot + 1, item.find(';') - std::min(item.find(';'), dot + 1));
        if (extension.find_first_of("*?") == std::string_view::npos) longest = std::max(longest, extension.size());
    }
    return longest;
}

struct DIALOG_WATCH {
    WNDPROC before = nullptr;         // the dialog's own procedure
    std::size_t longest_extension = 0;
};
constexpr const wchar_t* DIALOG_WATCH_PROPERTY = L"VeldrimaxFileDialogWatch";

// The text of a control of the dialog (the file name field: an edit or a combo box).
std::wstring CONTROL_TEXT_W(HWND control) {
    const int n = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(std::max(n, 0)) + 1, L'\0');
    const int got = n > 0 ? GetWindowTextW(control, text.data(), n + 1) : 0;
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// The dialog's own window, seen before it: a typed name too long for it is refused here,
// so that the dialog never builds its path.
LRESULT CALLBACK FILE_DIALOG_WATCH(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* watch = static_cast<DIALOG_WATCH*>(GetPropW(dialog, DIALOG_WATCH_PROPERTY));
    if (!watch) return DefWindowProcW(dialog, message, wparam, lparam);
    const WNDPROC before = watch->before;
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        try {
            HWND field = GetDlgItem(dialog, cmb13);
            if (!field) field = GetDlgItem(dialog, edt1);
            std::wstring folder(32768, L'\0');
            const LRESULT n = SendMessageW(dialog, CDM_GETFOLDERPATH, folder.size(), reinterpret_cast<LPARAM>(folder.data()));
            folder.resize(n > 0 && static_cast<std::size_t>(n) <= folder.size() ? static_cast<std::size_t>(n) - 1 : 0);
            const std::size_t length = DIALOG_PATH_LENGTH(folder, field ? CONTROL_TEXT_W(field) : std::wstring(), watch->longest_extension);
            if (length > DIALOG_PATH_ROOM) {
                CALLMESSAGEBOX_WHOLE(NAME_TOO_LONG_TEXT(length), TTL_NAME_TOO_LONG, MB_OK | MB_ICONEXCLAMATION, dialog);
                if (field) SetFocus(field);
                return 0;
            }
        } catch (...) {   // no memory to judge the name: the dialog takes it as it would
        }
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(before));
        RemovePropW(dialog, DIALOG_WATCH_PROPERTY);
    }
    return CallWindowProcW(before, dialog, message, wparam, lparam);
}

// The hook of the dialog's inner page: it puts the watch before the dialog's own window.
UINT_PTR CALLBACK FILE_DIALOG_HOOK(HWND page, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_INITDIALOG) return 0;
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lparam);
    HWND dialog = GetParent(page);
    auto* watch = reinterpret_cast<DIALOG_WATCH*>(ofn->lCustData);
    if (!dialog || !watch || !SetPropW(dialog, DIALOG_WATCH_PROPERTY, watch)) return 0;
    watch->before = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FILE_DIALOG_WATCH)));
    if (!watch->before) RemovePropW(dialog, DIALOG_WATCH_PROPERTY);
    return 0;
}
}  // namespace

std::string NAME_TOO_LONG_TEXT(std::size_t length) {
    return "This name makes a path of " + std::to_string(length) + " characters with its extension; the file dialog takes " +
           std::to_string(DIALOG_PATH_ROOM) + " at most. Choose a shorter name or folder.";
}

bool FILE_DIALOG(const FILE_DIALOG_REQUEST& request, std::string& file) {
    // Room for the longest path the platform has, so that a chosen path is never cut.
    constexpr std::size_t ROOM = 32768;
    std::wstring name = WIDE_TEXT(file);
    name.resize(std::max(ROOM, name.size() + 1), L'\0');
    std::string filter = request.FILTER;
    std::replace(filter.begin(), filter.end(), '|', '\0');
    const std::wstring wide_filter = WIDE_TEXT(filter + '\0');   // the list ends in two NULs
    const std::wstring folder = WIDE_TEXT(request.FOLDER), title = WIDE_TEXT(request.TITLE);
    const std::wstring extension = request.DEFAULT_EXTENSION ? WIDE_TEXT(request.DEFAULT_EXTENSION) : std::wstring();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = WINDOW_HANDLES.HWND_MAIN;
    ofn.lpstrFilter = wide_filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = request.DEFAULT_EXTENSION ? extension.c_str() : nullptr;
    // A data folder never becomes the current one. The hook watches what is typed.
    ofn.Flags = request.FLAGS | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    DIALOG_WATCH watch;
    watch.longest_extension = LONGEST_ADDED_EXTENSION(request);
    ofn.lpfnHook = FILE_DIALOG_HOOK;
    ofn.lCustData = reinterpret_cast<LPARAM>(&watch);
    BOOL chosen = FALSE;
    {
        OtherWindowsDisabled modal;
        chosen = request.SAVE ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    }
    if (!chosen) {
        if (const DWORD error = CommDlgExtendedError())
            CALLMESSAGEBOX("The file dialog failed (error " + std::to_string(error) + ").", TTL_FILE_DIALOG_FAILED);
        return false;
    }
    std::string path;
    if (!TAKE_WIDE_PATH(name.c_str(), path)) return false;
    file = path;
    return true;
}
