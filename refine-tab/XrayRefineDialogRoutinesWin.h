// The refinement page of the X-Ray page (dialog 102) and the page-taking forms of its
// routines, which the X-Ray page and the other X-ray pages call.
#pragma once
#include "refine-tab/XrayRefineDialogRoutines.h"
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xrayrefineproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Each acts on the given refinement page (HXRAY_REFINE_PAGE) through the portable
// routine of the same name.
void INITIALIZE_XRAY_REFINE(HWND page);
// Fills the crystal-system selector with XRAY_REFINE_SYM_TABLE and selects "Cubic".
void INITIALIZE_XRAY_REFINE_COMBO(HWND page);
// Fills the multiplet selector (IDC_XRR_MULTIPLET) when the page has one; it has none.
void INITIALIZE_MULTIPLET_COMBO(HWND page);
void UPDATE_XRAY_REFINE_TAB(HWND page);
void LIST_CELL_EDGES(HWND page);
// Stores the selector's chosen crystal system for the pattern column.
void GET_NEW_SYM(HWND page);
void FLIP_THROUGH_ACTIVE_DIFF_FILES(HWND page, int direction);
// 1 Refine; 2 the last refinement input file in Notepad (when it exists).
void ON_REFINE(int action, HWND page);

// "Fit Peak(s)" and the pending fit: 1 fits the peak in view and offers it on the peak
// editor page (or, with "Auto Find/Fit Peaks" ticked, runs the automatic search once);
// 3 paints the pending fit; 4 the pending fit no longer waits for an answer. Mode 2
// (copy the fit out) is the portable DEAL_WITH_FIT_PEAK(2, peak).
void DEAL_WITH_FIT_PEAK(int mode);
