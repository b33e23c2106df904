// Linked into every in-process window test: the program takes its start-up file from its
// command line, and a test program's command line holds test options, not a spectrum
// file. The application made by a test is started as if with no argument.
#include "shell/TestHooks.h"

namespace {
const bool NO_START_UP_FILE = (COMMAND_LINE_HOOK = L"Veldrimax.exe", true);
}
