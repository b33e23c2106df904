// The SpecEdit page's own state and arithmetic (portable half; the window is
// SpecEditDialogWin).
#pragma once

// Kept for the whole run, so a reopened panel shows the last choice.
struct SPECEDIT_PAGE_RECORD {
    bool AUTO_CRE_MODE = false;   // true: automatic removal chosen; a fresh run starts manual
    float BASE_NOISE = 0.0f;      // B, fixed each time the page is created
    int LAST_NOISE_POS = 0;       // Noise Level position at the last repaint request
    int LAST_SLOPE_POS = 0;       // Slope Adjust position at the last repaint request
};
inline SPECEDIT_PAGE_RECORD SPECEDIT_PAGE;

// Range of both up-down controls.
inline constexpr int SPECEDIT_POS_MIN = -100, SPECEDIT_POS_MAX = 100;

// Noise amplitude for the Noise Level position p with base amplitude b:
// b + p (b / 10) from 0 upwards, 2b / (|p| + 1) below 0.
float SPECEDIT_NOISE_AMPLITUDE(float b, int p);

// The page being created: B from the primary spectrum's noise level divided by 1.8, left
// in MANCRE_NOISE too (without a spectrum the old MANCRE_NOISE divided by 1.8); both
// last positions back to 0.
void SPECEDIT_START_PAGE();

// A Noise Level notification at position p: sets MANCRE_NOISE afresh from B; true when
// the position changed since the last repaint request (which it then becomes).
bool SPECEDIT_NOISE_MOVED(int p);
// A Slope Adjust notification at position p: refits the manual curve with p; true when
// the position changed since the last repaint request (which it then becomes).
bool SPECEDIT_SLOPE_MOVED(int p);

// After Apply, and when the page goes: the zone is dropped and both last positions reset
// (MANCRE_NOISE keeps the amplitude last set).
void SPECEDIT_AFTER_APPLY();
