// The per-slot bands of the spectra (SPEC_DISPLAY_ARRAYS): making and growing the
// arrays, laying out the stack, rebuilding the band rectangles after every change of
// the view or the data, and handing a band out as a RGN_VIEW. Portable core.
#pragma once
#include "shell/Veldrimaxglobals.h"

enum : int { SPECRGN_MAKE = 0, SPECRGN_ADD = 1 };
// Mode 0 makes the arrays (capacity the larger of NUM_SPECTRA and 15); mode 1 makes room
// for the spectrum just counted in slot NUM_SPECTRA (capacity NUM_SPECTRA + 10 when it
// no longer fits, contents kept) and sets up its band. Other modes do nothing.
bool HOLD_SPECRGN_ARRAYS(int mode);
void SETUP_SPECRGNS();
void ADD_SPECRGN();
// Stack bands of the visible spectra laid out again in the current main view.
void RESETSTACK();
// Intensity ranges and band rectangles of all loaded slots for the current main view.
void ADJUST_SPECRGNS();
// The band record of slot s; the record is left as it was for a slot not loaded.
void SHARERGN(RGN_VIEW& rec, int s);
// Point (x, y) of slot s's band to the main view's world point; nothing written for a
// slot not loaded.
void CONVERTRGNVALSTOSP(float x, float y, float& main_x, float& main_y, int s);
// Stack ranges INMS of the visible slots laid out in the rows of work's box, converted
// to world y through work. Nothing happens with no visible spectrum.
void LAY_OUT_STACK_BANDS(const RGN_VIEW& work);
