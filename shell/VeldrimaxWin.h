// The main module: WinMain, the message loop, the main window procedure and its command
// dispatch, the loading window, window placement, the About box and help.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

inline constexpr const char* MAIN_CLASS_NAME = "Veldrimax";
inline constexpr const char* MAIN_TITLE = "Veldrimax";
// Posted by the first paint: opens the start-up file.
inline constexpr UINT WM_OPEN_STARTUP_FILE = WM_APP + 1;
inline constexpr const char* TXT_INIT_FAILED = "Error initializing application Veldrimax";
inline constexpr const char* TTL_INIT_FAILED = "Error";
inline constexpr const char* TXT_CONSISTENCY_ASK = "Run Consistency Exam? The Process Can Take Several Hours!";
inline constexpr const char* TTL_CONSISTENCY_ASK = "Raman Library Consistency Exam";
inline constexpr const char* TXT_HELP_FAILED = "Unable to activate help";
inline constexpr const char* TTL_HELP_FAILED = "Veldrimax";

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Start-up up to the message loop: registers the class, loads menu and accelerators,
// creates the main window, cursors, loading window, tool bar, status bar, working
// folders, undo store, library paths, recent files and citation file, then shows the
// main window. False when the class, the menu, the accelerators or the main window
// cannot be made (nothing after that step is done). WinMain and the tests call it.
bool START_APPLICATION(HINSTANCE instance, int show);
// The one message loop: runs until the quit message and returns its value.
int RUN_MESSAGE_LOOP();
// The accelerator table loaded by START_APPLICATION.
HACCEL MAIN_ACCELERATORS();
// The message loop's shortcut step: true when `msg` was a shortcut, whose command has then
// been sent to the window the key was addressed to (not to be dispatched).
bool TRANSLATE_SHORTCUT(MSG& msg);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Routes a left double click in the plot area.
void DEAL_WITH_MOUSE(UINT message, const PIXEL_POINT& mouse, const PIXEL_POINT& click);

INT_PTR CALLBACK init_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Centres a window on its owner and keeps it on the screen; size and stacking order kept.
void CENTERWINDOW(HWND window, HWND owner);

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The help commands: contents (F1), search, help on help. A help call that fails is said
// through CALLMESSAGEBOX.
void SHOW_HELP_CONTENTS();
void SHOW_HELP_SEARCH();
void SHOW_HELP_ON_HELP();
