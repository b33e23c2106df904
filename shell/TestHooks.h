// The stand-ins the tests put in place of what the program would otherwise need a user, a
// printer, a help program or a failing machine for. Each is empty in the program, which
// then does what it always does; a test sets one and empties it again. Nothing but these
// belongs here, and the program never sets them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;   // the platform's window handle (HWND), named without the platform headers
struct tagPDA;   // the Print dialog's record (PRINTDLGA)
struct FOLDER_ENTRY;   // an entry of a folder's listing (shell/FilePaths.h)

// CALLMESSAGEBOX and CALLMESSAGEBOX_WHOLE hand the box's text, title (as the box would
// show them) and style here in place of showing a box, and return its answer.
inline int (*CALLMESSAGEBOX_HOOK)(const std::string& text, const std::string& title, unsigned style) = nullptr;

// The help commands hand their calls here in place of the help program (which would wait
// for a user); its result stands for the call's.
inline bool (*WINHELP_HOOK)(HWND__* window, const char* file, unsigned command, std::uintptr_t data) = nullptr;

// The command line the program takes its start-up file from, in place of its own (a test
// program's command line holds test options).
inline const wchar_t* COMMAND_LINE_HOOK = nullptr;

// Called each time a large open has shown its progress.
inline void (*OPEN_PROGRESS_SHOWN_HOOK)() = nullptr;

// Save As asks this in place of showing its dialog: true with the chosen path in name.
inline bool (*SAVEAS_DIALOG_HOOK)(std::string& name) = nullptr;

// Called once the background-removal driver has started, before the wait (the cursor is
// the wait cursor then).
inline void (*KOVIN_STARTED_HOOK)() = nullptr;

// Called on the consistency exam's worker thread before a block of subjects (from
// `first`) is scored; an exception it throws stands for one of the scoring (memory that
// cannot be had).
inline void (*EXAM_BLOCK_HOOK)(int first) = nullptr;

// Printing stands in this for the Print dialog (no printer, a Print Setup choice), and
// when it returns false, PRINT_DIALOG_ERROR_HOOK for what the platform would then give
// as the dialog's error (0: Cancel).
inline int (*PRINT_DIALOG_HOOK)(tagPDA* dialog) = nullptr;
inline unsigned long PRINT_DIALOG_ERROR_HOOK = 0;

// Printing writes the page into this file on the default printer, without the Print
// dialog.
inline std::string PRINT_OUTPUT_HOOK;

// The next this many writes of a file fail after their temporary file was made, as on a
// full disk.
inline int FAIL_TEXT_WRITES_HOOK = 0;

// The next this many cuts of a file back to a length fail.
inline int FAIL_FILE_CUTS_HOOK = 0;

// The commit of the k-th of the new library files (1 name list, 2 name info, 3 fast,
// 4 slow, 5 the stamp) fails as on a full disk; back to 0 once the files are put.
inline int FAIL_LIBRARY_COMMIT_HOOK = 0;

// The Raman library's compile lists its folder through this in place of LIST_FOLDER (same
// arguments and result): a stand-in for a folder that cannot be listed, or whose listing
// fails part-way (a network folder).
inline bool (*LIST_LIBRARY_FOLDER_HOOK)(const std::string& folder, std::vector<FOLDER_ENTRY>& entries,
                                        std::vector<std::string>* unusable) = nullptr;

// Called when the Raman library work of this copy finds another copy's lock on the
// library and has said so on the page, just before it waits for that lock.
inline void (*LIBRARY_WAIT_HOOK)() = nullptr;

// A file read in blocks of whole lines (READ_LINE_BLOCKS) fails once this many of its
// bytes were read, as a disk or a network folder that fails part-way; -1: never.
inline long long FAIL_BLOCK_READS_AFTER_HOOK = -1;

// The search's reads of single records of the slow library file fail, as on a disk that
// fails after the file was indexed.
inline bool FAIL_RECORD_READS_HOOK = false;

// True: the consistency exam scores with its four-lane kernel also where the eight-lane
// one could run.
inline bool NO_EXAM_AVX2_HOOK = false;
