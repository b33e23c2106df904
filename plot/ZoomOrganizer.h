// The zoom history of the main view and the y range of the visible data in an x window
// (the glimpse's fit). Portable core; the refreshes that follow are the Win32 half's.
#pragma once

enum : int { ZOOM_RECORD = 1, ZOOM_BACK = 2, ZOOM_CLEAR = 4 };
// Action 1 records the view given; action 2 goes back one view and returns it (the full
// data window below depth 2, which also sets ZOOMED_OUT); action 4 clears the history.
void GET_ZOOM_RGN(int action, float& XMIN, float& XMAX, float& YMIN, float& YMAX);
// y range (YMIN, YMAX) of the visible data in XMIN..XMAX as drawn, in the main view's
// world units; left as it was when no visible spectrum has a point in the window.
void TOTMINMAX(float XMIN, float XMAX, float& YMIN, float& YMAX);
