// The manual cosmic-ray preview in the main plot.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

// Blue marks on the points the zone marks stand for and, with both set, the red curve
// with its noise between them; drawn at once on a device context of its own.
void PAINTMANCRE();
