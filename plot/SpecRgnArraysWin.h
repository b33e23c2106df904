// Per-spectrum display arrays and bands: the layout lives in the portable core; this
// half hands a band out with a platform region.
#pragma once
#include "plot/SpecRgnArrays.h"
#include "shell/VeldrimaxglobalsWin.h"

// The band record of slot s with its platform region (owned here, valid until the band
// next changes); the record is left as it was for a slot not loaded.
void SHARERGN(PLOT_RGN& rec, int s);
