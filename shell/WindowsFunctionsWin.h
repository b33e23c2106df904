// Message boxes and moving text in and out of controls (Win32 half of WindowsFunctions).
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/MainWindowStatusBarWin.h"   // DISPLAY_SBMSG, the one writer of the status bar
#include "shell/VeldrimaxglobalsWin.h"

#include <commdlg.h>   // after windows.h

// The text a message box shows for a fixed-length field: its first `width` characters,
// without leading and trailing blanks.
std::string MESSAGE_BOX_FIELD(std::string_view text, std::size_t width);

// Shows a message box owned by the main window: the text (first 100 characters) and the
// title (first 50), both freed of surrounding blanks, with the platform's style flags
// passed on unchanged. Returns the platform's code of the button pressed (IDYES 6, ...),
// also when the box could not be shown.
int CALLMESSAGEBOX(std::string_view text, std::string_view title, unsigned style = MB_OK);
// When set, CALLMESSAGEBOX hands the trimmed text, title and style here instead of showing a
// box and returns its answer (tests answer the program's questions this way).
using MESSAGE_BOX_ANSWER = int (*)(const std::string& text, const std::string& title, unsigned style);
inline MESSAGE_BOX_ANSWER CALLMESSAGEBOX_HOOK = nullptr;
void CALLMESSAGEBOX(std::string_view text, std::string_view title, unsigned style, int& answer);

// The text of a window or control, and setting it.
std::string GET_WINDOW_TEXT(HWND window);
void SET_WINDOW_TEXT(HWND window, const std::string& text);

// Puts left-aligned columns into an empty list view, in order: each its header text and
// width in pixels.
struct LIST_COLUMN { const char* TEXT; int WIDTH; };
void ADD_LIST_COLUMNS(HWND list, std::initializer_list<LIST_COLUMN> columns);

// The platform's open (or save) file dialog, owned by nobody so that the main window stays
// usable: filter pairs separated by "|", the file name it starts with in file (at most 255
// characters) and the chosen path back in file. False when the user cancels.
struct FILE_DIALOG_REQUEST {
    bool SAVE = false;
    std::string FILTER, TITLE, FOLDER;
    const char* DEFAULT_EXTENSION = nullptr;
    DWORD FLAGS = OFN_HIDEREADONLY;
};
bool FILE_DIALOG(const FILE_DIALOG_REQUEST& request, std::string& file);

// The full path of a program in the system folder ("cmd.exe", "notepad.exe"); empty when
// the folder cannot be had.
std::string SYSTEM_PROGRAM_PATH(const char* name);
// Starts the system folder's program name by its full path with command_line (whose first
// word names the program, as programs expect), shown as show says, without waiting for it.
// It runs in the system folder: neither it nor what a command interpreter starts by name
// is looked for in the program's current folder, where a data folder may have planted a
// program of that name. The new process's id; 0 when it could not be started or the line
// is empty.
DWORD START_SYSTEM_PROGRAM(const char* name, const std::string& command_line, int show = SW_SHOWNORMAL);
