// The SpecEdit page of the main panel: automatic or manual removal of cosmic-ray events,
// the manual removal's Noise Level and Slope Adjust, Apply and Clear.
#pragma once
#include "edit/SpecEditDialog.h"
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK specedit_dlg_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Both up-down controls to the range -100..100 at position 0, then UPDATE_SPECEDIT_DLG.
void INI_SPECEDIT_DLG(HWND page, bool auto_cre_mode);
// Radio buttons as the mode says; the up-down controls enabled only in manual removal.
void UPDATE_SPECEDIT_DLG(HWND page, bool auto_cre_mode);
// The data step of Apply: the removal whose radio button is checked (whatever focus or
// push state it also has), then the whole main window repainted. Each removal records
// its own undo state, and only when it changed a point.
void DEAL_WITH_ACCEPT_CRE(HWND page);
