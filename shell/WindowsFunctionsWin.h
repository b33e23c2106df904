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
void CALLMESSAGEBOX(std::string_view text, std::string_view title, unsigned style, int& answer);

// The text of a window or control, and setting it.
std::string GET_WINDOW_TEXT(HWND window);
void SET_WINDOW_TEXT(HWND window, const std::string& text);

// Puts left-aligned columns into an empty list view, in order: each its header text and
// width in pixels.
struct LIST_COLUMN { const char* TEXT; int WIDTH; };
void ADD_LIST_COLUMNS(HWND list, std::initializer_list<LIST_COLUMN> columns);

// The platform's open (or save) file dialog, owned by the main window: while it is up the
// program's other windows are disabled and the main window takes no command, so nothing
// changes under it. Filter pairs separated by "|", the file name it starts with in file
// and the chosen path back in file, whole, as an ANSI path (its short name when its name
// has letters outside the code page). The current folder stays as it was. False when the
// user cancels, and after one message when the chosen name cannot be used or the dialog
// fails. A typed name whose whole path would pass what the dialog can take is refused
// with one message over the dialog, which stays up for another name.
struct FILE_DIALOG_REQUEST {
    bool SAVE = false;
    std::string FILTER, TITLE, FOLDER;
    const char* DEFAULT_EXTENSION = nullptr;
    DWORD FLAGS = OFN_HIDEREADONLY;
};
bool FILE_DIALOG(const FILE_DIALOG_REQUEST& request, std::string& file);
// True while a file dialog is up.
bool FILE_DIALOG_UP();
inline constexpr const char* TTL_FILE_DIALOG_FAILED = "FILE DIALOG";
inline constexpr const char* TTL_NAME_TOO_LONG = "NAME TOO LONG";
// The refusal of a typed name whose whole path, with the extension the dialog adds, would
// be `length` characters.
std::string NAME_TOO_LONG_TEXT(std::size_t length);

// How a path the platform gives in UTF-16 reaches the ANSI API: WHOLE as it is; SHORT_NAME
// through the file system's short name, since the long one has letters outside the code
// page; NOT_ANSI when neither can be written, ansi then holding the path as the code page
// writes it ('?' for what it lacks), for telling the user which file it was.
enum class ANSI_PATH { WHOLE, SHORT_NAME, NOT_ANSI };
ANSI_PATH ANSI_PATH_OF(const std::wstring& wide, std::string& ansi);
// The same, telling the user once (SAY_NAME_NOT_ANSI) when the path cannot be used; true
// with the usable path in ansi.
bool TAKE_WIDE_PATH(const std::wstring& wide, std::string& ansi);
// Tells the user that a file's name has letters the ANSI code page cannot write and that
// no short name stands in for it: "The name <name> has letters outside the code page and
// no short name.", the name as the code page writes it ('?' for what it lacks), shortened
// in its middle to fit the box.
void SAY_NAME_NOT_ANSI(const std::string& path);
inline constexpr const char* TTL_NAME_NOT_ANSI = "UNUSABLE FILE NAME";
// A message box with the text and title whole (no cut to 100 and 50 characters), owned by
// the main window, or by owner where one is given (a dialog over the main window).
int CALLMESSAGEBOX_WHOLE(const std::string& text, const std::string& title, unsigned style = MB_OK,
                         HWND owner = nullptr);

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
