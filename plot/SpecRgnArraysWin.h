// Per-spectrum display arrays and bands: the layout lives in the portable core.
#pragma once
#include "plot/SpecRgnArrays.h"
#include "shell/VeldrimaxglobalsWin.h"
