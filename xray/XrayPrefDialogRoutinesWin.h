// The X-ray preferences page of the X-Ray page (Win32 half). Every routine takes the page's
// handle, which may be null or name no window any more: the controls are then left alone
// and the options change all the same.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

INT_PTR CALLBACK xrayprefproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Sets options and page up for the primary spectrum's data type (energy-dispersive data:
// singlet, "Ed"/"2T"; other data: "Cu"/"Mo" and the wavelengths); nothing before a spectrum
// is loaded. Spectrum opening and the data-type change call it with HXRAY_PREF_PAGE.
void SET_UP_XRAY_PREF_BOX(HWND page);
void SET_UP_WAVEENERGYGR_FOR_TT(HWND page);
void SET_UP_PEAKPREF_FOR_TT(HWND page);
void SET_UP_WAVEENERGYGR_FOR_ENERGY(HWND page);
void SET_UP_PEAKPREF_FOR_ENERGY(HWND page);
// Range -85 to 60 and the position of the last peak search's tolerance.
void SET_UP_XRAY_PEAK_TOL(HWND page);
// The wavelength group's "Set".
void DEAL_WITH_XRAYSETWAVE(HWND page);
// Mode 1: the wavelengths from the page ("Cu", "Mo" or the typed values); mode 2: the typed
// wavelengths read again (no page needed); other modes nothing.
void GET_INPUT_XRAY_WAVELENGTHS(int mode, HWND page);
// The "Set" for energy-dispersive data ("Ed" or "2T"); an Ed that gives no detector angle
// is refused with a message and the old angle stays.
void DEAL_WITH_SET_ED_TT(HWND page);
// Stores the peak-option buttons' state into DOUBLET_MODE and PEAK_SHAPE.
void ADJUST_PEAK_OPTIONS(HWND page);
// The hkl tolerance's "Set".
void SET_REFINE_PEAK_OPTIONS(HWND page);
// The peak-search slider's position (-85 to 60); without the page, that of PEAK_SEARCH_TOL.
int XRAY_PEAK_TOL_POSITION(HWND page);
