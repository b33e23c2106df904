// Trimming at the cross-hair.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 1 cuts the points left of the cross-hair, 2 those right of it.
void ORGANIZE_TRIMMING(int side);
