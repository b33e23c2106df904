// Background removal through the console driver.
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

void PERFORM_KOVIN();
