// The X-Ray page of the main panel: the peak list, "Save Project" and the tab control of
// its four pages (refinement, peak editor, import, preferences).
#pragma once
#include "shell/VeldrimaxglobalsWin.h"   // windows.h before commctrl.h

#include <commctrl.h>

INT_PTR CALLBACK xray_dialog_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The peak list's key handler: Delete and Backspace delete the peaks of the selected rows
// from the store and the list, without a question; other keys do nothing.
void HANDLE_XRAY_KEYCHANGE_ITEM(HWND list, const NMLVKEYDOWN* key);

// Numbers of the X-ray pages in XRAY_PAGE_NO.
enum : int { XRAY_PAGE_REFINE = 1, XRAY_PAGE_PEAKED = 2, XRAY_PAGE_IMPORT = 3, XRAY_PAGE_PREF = 4 };
// Shows the X-ray page numbered page_no (1 to 4) over the tab control and hides the others.
void SHOW_XRAY_SUBPAGE(int page_no);
