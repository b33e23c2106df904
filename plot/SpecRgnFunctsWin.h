// A band's spectrum file opened in a second copy of the program.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

#include <string>

// Starts the program again with the file of the spectrum of a slot (both paths quoted).
void OPEN_NEW_SPECRGN(int slot);
// The command line last built, and whether it is started (tests build it only).
inline std::string NEW_COPY_LAST_COMMAND;
inline bool NEW_COPY_STARTS = true;
