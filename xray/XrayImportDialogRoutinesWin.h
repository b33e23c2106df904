// The import page (imported diffraction files) of the X-Ray page, its list of patterns
// with the popup menu, and the Theoretical Spectrum dialog made from that menu.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"   // windows.h before commctrl.h
#include <commctrl.h>

INT_PTR CALLBACK xrayimpproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The import list's two columns "Active:" and "File Name:"; "All Peaks" checked and ".2"
// as the search tolerance.
void SET_UP_XRAY_IMP_LISTVIEW(HWND page);
// Rebuilds the rows from the diffraction file store (clearing every selected flag).
void LIST_XRAY_IMP_DIFFRACTION_FILES(HWND list);
// Rewrites the state column of every row from the pattern flags.
void UPDATE_XRAY_IMP_ITEM_STATES(HWND list);
// Up and down arrows move the selected flag; Delete and Backspace delete the patterns
// of the selected rows without a question. Other keys do nothing.
void HANDLE_XRAY_IMP_KEYCHANGE_ITEM(HWND list, const NMLVKEYDOWN* key);
// Mode 1: the popup menu of a pattern at the owner's client origin; its command comes to
// the owner. Other modes do nothing.
void HANDLE_IMP_POPUP_MENU(int mode, HWND owner);
// The 1-based row the popup menu was last opened on (0: no row was hit).
inline int IMPORT_POPUP_ROW = 0;

// The structure-database search for all peaks or, with "Selected Peaks" and rows selected
// in the peak list, for those; started through the command interpreter. Nothing without
// peaks or a primary spectrum.
void SEARCH_VORNE_BY_PEAKS();
// The command SEARCH_VORNE_BY_PEAKS starts; empty when it starts none.
std::string VORNE_COMMAND_FOR_PAGE();

// The open dialog "Diffraction Data File"; true with the confirmed path in path.
bool GET_DIFFRACTION_FILE_NAME(std::string& path);

// Texts of the import page's only message.
inline constexpr const char* TXT_DIFF_READ_FAILED = "The Diffraction File Could Not Be Read!";
inline constexpr const char* TTL_DIFF_READ_FAILED = "File Read Problem";

// The Theoretical Spectrum dialog (117), modeless, owned by the import page.
INT_PTR CALLBACK theodiffdlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// "Save": reads the fields, computes the spectrum of the pattern of the first selected row
// of the owner's import list, asks for the file name, writes it and opens it as an added
// spectrum.
void DEAL_WITH_SAVE_THEO_DIFF(HWND owner, HWND dialog);
inline constexpr const char* TXT_THEO_WRITE_FAILED = "The Spectrum File Could Not Be Written!";
inline constexpr const char* TTL_THEO_WRITE_FAILED = "File Write Problem";
inline constexpr const char* TXT_COPY_WRITE_FAILED = "The pattern is imported, but its copy could not be written:";
inline constexpr const char* TXT_REFINED_PATTERN_WRITE_FAILED = "The refined pattern file could not be written:";
