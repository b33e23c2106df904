// Limits of the main plot's world window: the x range of all loaded data, the pile and
// stack y limits, the reset to the full data window, and one spectrum's intensity range
// inside an x interval. Portable core.
#pragma once

// Smallest first x over all loaded spectra; 1.0E9 with none loaded.
float FIND_ALL_SPEC_MINX();
// Largest last x over all loaded spectra, starting from the first spectrum's own last
// x (so data lying wholly at negative x gets its true maximum); 0.0 with none loaded.
float FIND_ALL_SPEC_MAXX();
// DATA_XMIN, DATA_XMAX anew and the main view on the full data window of the display mode.
void MAINRGNRESET();
// Stack limits 0 to 9999; pile limits from INMP of the visible spectra (kept when none is
// visible). Nothing changes with no spectrum loaded.
void RESET_YVALS();
// Smallest and largest Y of slot s over the points with X1 <= x < X2 (0.0, 0.0 when the
// spectrum does not reach the interval). Writes nothing for a slot that is not loaded.
void MINMAXININTERVAL(float X1, float X2, float& YMIN, float& YMAX, int s);
// Smallest and largest Y over every point of slot s, the last one included (0.0, 0.0
// when it holds no point). Writes nothing for a slot that is not loaded. The one source
// of a spectrum's own intensity range: Y_EXTREMES, the band's MIN_VERT and MAX_VERT.
void SPEC_Y_EXTREMES(int s, float& YMIN, float& YMAX);
// True while the collection's per-slot arrays hold slot s with its points.
bool SLOT_HAS_DATA(int s);
