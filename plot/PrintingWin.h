// Printing the main plot on one landscape page, and the print setup dialog.
#pragma once
#include <string>

#include "plot/Printing.h"
#include "shell/VeldrimaxglobalsWin.h"

#include <commdlg.h>

// 1 prints through the Print dialog: on the printer and with the settings last chosen in
// Print Setup this run, else on the default printer in landscape; with no printer at all
// it says so (TXT_NO_PRINTER). 2 shows Print Setup.
void PRINTOUTMAINSCREEN(int mode);
inline constexpr const char* TXT_NO_PRINTER = "No printer is installed, so the plot cannot be printed.";
inline constexpr const char* TTL_NO_PRINTER = "PRINT";
// Drops the Print Setup choice and the device blocks (tests start afresh with it).
void FORGET_PRINT_SETUP();
// The x numbers with their ticks under the page's plot (no grid lines).
void PRINT_GRID_LABEL(HDC dc, const PLOT_RGN& rgn, HRGN label_rgn, float ymax, float ymin, float xmax, float xmin);
// The spectra as on screen, 2 pixels wide, each point carried through its screen pixel.
void PRINT_SPECRGNS(HDC dc, const PLOT_RGN& page_plot, HRGN page_frame);

// The page plot, the page frame and the label strip of the job being printed.
inline PLOT_RGN PRINT_RGNS[3];
