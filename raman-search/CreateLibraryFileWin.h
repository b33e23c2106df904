// The Raman library driver (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 1 set the library paths, 2 compile, 3 compile if needed and search, 7 load the name
// list and refill the list, 99 consistency exam.
void CREATE_SEARCH_LIB(int mode);
