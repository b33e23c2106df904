// Limits of the main view: the routines live in the portable core.
#pragma once
#include "plot/MainRgnViewer.h"
#include "shell/VeldrimaxglobalsWin.h"
