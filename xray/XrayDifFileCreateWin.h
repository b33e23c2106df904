// "Open Adjusted...": the refined pattern file of the current pattern, shown in Notepad.
#pragma once
#include "shell/VeldrimaxglobalsWin.h"

// Writes the refined pattern file of the current pattern beside its copy and shows it in
// Notepad; nothing without a current pattern or its copy, or when it cannot be written.
// Returns the Notepad process id, 0 when none was started.
DWORD OPEN_CREATED_DIF_FILE();
