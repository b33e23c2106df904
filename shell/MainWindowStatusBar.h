// The status bar's X-ray readout (portable half): the d-spacing at the mouse and the hkl
// of a diffraction line of the current pattern near it.
#pragma once
#include <string>

#include "shell/Veldrimaxglobals.h"

// The X-ray readout applies: spectra are loaded and the primary one holds X-ray data
// (DTYPE 2 or 3).
bool XRAY_READOUT_APPLIES();
// Whether a line of the current pattern lies less than `tolerance` pixels across from the
// point, measured in the primary spectrum's band; `reflection` (from 1) gets the nearest
// line, the first of equally near ones. False without a current pattern or its lines.
bool CLOSEHKL(const PIXEL_POINT& point, int& reflection, int tolerance);
// "d-space: " and the d-spacing at the point (at most 4 decimals), followed by five
// blanks and "(hkl): " with h, k and l (each a blank and 3 characters, "***" when too
// wide) when a line lies within 5 pixels. "" when no d-spacing can be had there (no
// wavelength, no detector angle, a band too narrow to convert).
std::string XRAY_STATUS_TEXT(const PIXEL_POINT& point);
