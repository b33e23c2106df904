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

// Starts a program from a command line, shown normally, without waiting for it. Returns
// the new process's id, 0 when it could not be started.
DWORD START_COMMAND_LINE(const std::string& command_line);
