// A band's spectrum file opened in a second copy of the program.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

#include <string>

// Starts the program again with the file of the spectrum of a slot (both paths quoted),
// without waiting for it; one message, naming the file, when it cannot be started.
void OPEN_NEW_SPECRGN(int slot);
inline constexpr const char* TXT_NEW_COPY_FAILED = "A new copy of the program could not be started for ";
inline constexpr const char* TTL_NEW_COPY_FAILED = "New Copy";
// The command line last built, and whether it is started (tests build it only).
inline std::string NEW_COPY_LAST_COMMAND;
inline bool NEW_COPY_STARTS = true;
