// Trimming a spectrum at the cross-hair and the data x range reset after points change.
// Portable half; the Win32 half (SpecEditTrimFuncsWin.h) refreshes the plot.
#pragma once

// DATA_XMIN, DATA_XMAX from all loaded spectra; the main view's x window narrowed to them,
// or the full data window when what is left of it no longer meets the data; per slot the
// band's bounds and Y_EXTREMES from all its intensities.
void RESET_XVALS();

// Cuts the spectrum under the cross-hair: mode 1 drops what lies left of the cursor point
// on the screen, mode 2 what lies right of it (the point itself stays). Records the cut
// spectrum's new state in the undo store (registering it first, so every cut can be
// undone) and resets the x range. False when nothing ran (cross-hair off or on no valid
// point, another mode, or "left" on the first point with x growing to the right); the
// caller then does not refresh.
bool TRIM_AT_CROSSHAIR(int mode);
