// Shared state that holds Win32 handles. Portable records are in Veldrimaxglobals.h;
// each record here names the subsystem that changes it. Add your subsystem's records
// at the place marked for them.
#pragma once
#include <windows.h>

#include "shell/Veldrimaxglobals.h"

// ---- Windows and cursors of the program (shell/, panel pages by their owners) ---------
struct WINDOW_HANDLES_RECORD {
    HINSTANCE HINSTANCE_MAIN = nullptr;   // instance passed to WinMain; dialogs come from it
    HWND HWND_MAIN = nullptr;             // main window; owner of every message box
    HCURSOR HCURSOR_ARROW = nullptr, HCURSOR_WAIT = nullptr;
    HCURSOR HCURSOR_ZOOM = nullptr;       // over the main plot and while zooming
    HCURSOR HCURSOR_MOVE = nullptr;       // hand: over a spectrum and while dragging it
    HWND HPANEL = nullptr, HPANEL_TAB = nullptr;   // main panel and its tab control
    HWND HFILEMANAGER_PAGE = nullptr, HSPECEDIT_PAGE = nullptr, HSEARCH_PAGE = nullptr,
         HXRAY_PAGE = nullptr;
    HWND HXRAY_TAB = nullptr, HXRAY_PEAK_LIST = nullptr, HXRAY_REFINE_PAGE = nullptr,
         HXRAY_PREF_PAGE = nullptr, HXRAY_PEAKED_PAGE = nullptr, HXRAY_IMPORT_PAGE = nullptr;
    HWND HXRAY_IMPORT_LIST = nullptr;     // list 1040 of the import page (xray/)
    HWND HTHEO_SPECTRUM_DLG = nullptr;    // the last Theoretical Spectrum dialog made (xray/)
    int XRAY_PAGE_NO = 0;
};
inline WINDOW_HANDLES_RECORD WINDOW_HANDLES;

inline HWND HTOOLBAR = nullptr;           // tool bar, made at start-up (shell/)
inline HWND HSTATUS_BAR = nullptr;        // status bar with four parts (shell/)

// ---- Mouse positions kept by MainWndProc (client pixels of the main window) ----------
inline PIXEL_POINT MOUSE_POINT;           // last move, left double click or right press
inline PIXEL_POINT CLICK_POINT;           // last left press

// ---- Plot regions (region handles made by the layout of shell/; world windows of
// MAIN_RGN and SEC_RGN are MAIN_RGN_WINDOW and SEC_RGN_WINDOW in Veldrimaxglobals.h) --
struct PLOT_RGN {                         // a region and the world window it shows
    HRGN RGN = nullptr;
    float XMIN = 0.0f, XMAX = 0.0f, YMIN = 0.0f, YMAX = 0.0f;
};
inline HRGN MAIN_RGN = nullptr, MAIN_FRAME_RGN = nullptr, SEC_RGN = nullptr,
            SEC_FRAME_RGN = nullptr, GAP_RGN = nullptr;

// ---- Per-spectrum display arrays (plot/): SPEC_DISPLAY_ARRAYS is portable (its bands are
// pixel boxes, in Veldrimaxglobals.h); the platform regions of the bands, made from
// those boxes when SHARERGN hands a band out, are owned by plot/SpecRgnArraysWin.cpp. ------

// ---- Panel and page state holding handles (spectra/, edit/, raman-search/, xray/) -----
