// The spectra painter of the main plot and the program's name on an empty plot.
#pragma once
#include "plot/SpecRgnPainter.h"
#include "shell/VeldrimaxglobalsWin.h"

// Every visible spectrum through its band (stack: black; pile: colours, primary black
// on top), clipped to MAIN_FRAME_RGN; "Veldrimax" when nothing is loaded.
void PAINT_SPECRGNS();
// The same spectra on a device context of the caller's (clip region set by the caller).
long long PAINT_SPECRGNS_ON(HDC dc, const PIXEL_BOX& box);
void INI_DISP();
// Draws spectrum s through its band as polylines with the pen selected in dc, limited
// to the area of box; returns the number of line segments handed to the platform.
long long DRAW_SPEC_POLYLINE(HDC dc, int s, const PIXEL_BOX& box);
// Segments handed to the platform by the last PAINT_SPECRGNS (for the benchmark).
inline long long PAINT_SEGMENTS_LAST = 0;
// True while the collection holds the arrays the painters read for every loaded slot.
bool COLLECTION_READY();
