// Trimming at the cross-hair (RESET_XVALS, the x limits after a change of points, is in
// the portable half).
#pragma once
#include <string>

#include "edit/SpecEditTrimFuncs.h"
#include "shell/VeldrimaxglobalsWin.h"

// 1 cuts the points left of the cross-hair, 2 those right of it; the views follow.
void ORGANIZE_TRIMMING(int side);
