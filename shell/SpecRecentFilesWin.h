// The recent-files list (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"

// 1 load the list, 2 add a file (name, path), 3 rebuild the menu items, 4 open entry n.
void RECENT_FILES(int action, const std::string& name = {}, const std::string& path = {}, int n = 0);
