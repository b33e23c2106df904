// The peak editor page of the X-Ray page: accepting or refusing a freshly fitted peak,
// and inspecting a stored peak with its hkl, hold flag and association.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"
#include "xray-peaks/XrayPeakDataManager.h"

INT_PTR CALLBACK xraypeakedproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Mode 2: the page shows the fitted peak with every decimal and offers "Accept" and
// "Don't Accept" (the caller shows the page and disables the X-Ray page's tabs).
void SETUP_PEAKED_DLG(int mode, const PEAK_RECORD& fit);
// 1037 "Accept" stores the pending fit (replacing the nearest stored peak within 0.1 of
// it) and holds the stored peak; 1044 "Don't Accept" repaints the plot without it; both
// refresh and go back to the refinement page with tab 0. Other ids do nothing.
void ON_ACCEPT_PEAK(int id);
// Shows stored peak i for editing and holds it for "OK" (nothing for a peak outside the
// store). A fit still awaiting "Accept" is dropped and the tabs are enabled again.
void SET_UP_PEAKED_TAB_TO_ADJUST_PEAK(int i);
// Applies the page's association, h, k, l and hold flag to peak i in the phase column.
// "OK" passes the peak the page holds (HELD_PEAK), not the selected row; when that peak
// is gone it says so and changes nothing.
void ON_ACCEPT_XRAY_PEAK_CHANGES(int i);
// The page shows no peak: no stored peak held, no fit offered (the X-Ray page's tabs
// usable again), every value, h, k, l and tick blank and the fields locked.
void CLEAR_PEAK_EDITOR();
