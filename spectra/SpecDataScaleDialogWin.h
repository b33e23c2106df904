// The Scale dialog (modeless, owned by the main window, at most one at a time).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// The slider range: -50 to 50 at the start of a run, widened (never narrowed) for the rest
// of the run whenever a factor needs it.
inline int SCALE_SLIDER_MIN = -50, SCALE_SLIDER_MAX = 50;

INT_PTR CALLBACK scale_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The slot of the spectrum the open Scale dialog acts on, followed through deletions and
// exchanges; 0 when no dialog is open or its spectrum is gone.
int SCALE_DLG_SPEC();

void SET_UP_SCALE_DLG(HWND dialog, int slot, int& min, int& max);
void DEAL_WITH_SCALE_SLIDE(HWND dialog, int slot, int& min, int& max);
void ON_SCALE_MOVE(int direction, HWND dialog, int slot, int& min, int& max);
void ON_SCALETRUE(HWND dialog, int slot, int& min, int& max);
void ON_SCALENORM(HWND dialog, int slot, int& min, int& max);

// How often an open dialog that acts on one spectrum looks whether its spectrum is still
// loaded (it closes when not).
constexpr UINT SPECTRUM_FOLLOW_MS = 200;
