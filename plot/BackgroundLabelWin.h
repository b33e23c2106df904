// Background grid and x-axis numbers of the main plot (and the printed page's labels).
#pragma once
#include "plot/BackgroundLabel.h"
#include "plot/Region_FunctsWin.h"

// Grid lines at every half step and every second x line labelled under it in the label
// region; nothing with no spectrum or an empty x window.
void BACKGROUND_GRID_LABEL(HRGN rgn, HRGN label_rgn, float ymax, float ymin, float xmax, float xmin);
// One vertical (horizontal) line across the box of a region at a pixel column (row).
void ADD_VERT_GRID(HDC dc, const RGN_VIEW& rec, int px, HPEN pen);
void ADD_HORZ_GRID(HDC dc, const RGN_VIEW& rec, int py, HPEN pen);
// One tick mark and one number under column px at the top of the label region.
void GRID_LABEL(HDC dc, HRGN label_rgn, float value, float step, int px, HFONT font, HPEN pen);
// The font of the plot's labels: ARIAL with the height, width and weight given.
HFONT MAKE_PLOT_FONT(int height, int width, int weight);
