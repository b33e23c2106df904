// Printing the main plot on one landscape page, and the print setup dialog.
#pragma once
#include <string>

#include "plot/Printing.h"
#include "shell/VeldrimaxglobalsWin.h"

// 1 prints (default printer in landscape, through the Print dialog), 2 print setup.
void PRINTOUTMAINSCREEN(int mode);
// The x numbers with their ticks under the page's plot (no grid lines).
void PRINT_GRID_LABEL(HDC dc, const PLOT_RGN& rgn, HRGN label_rgn, float ymax, float ymin, float xmax, float xmin);
// The spectra as on screen, 2 pixels wide, each point carried through its screen pixel.
void PRINT_SPECRGNS(HDC dc, const PLOT_RGN& page_plot, HRGN page_frame);

// The page plot, the page frame and the label strip of the job being printed.
inline PLOT_RGN PRINT_RGNS[3];
// For tests: print to this file and take the default printer's settings without
// showing the Print dialog.
inline std::string PRINT_TEST_OUTPUT;
