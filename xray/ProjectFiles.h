// X-ray project folders (portable half): the folder that "Save Project" makes from the
// name chosen in the spectrum save dialog, and making a folder.
#pragma once
#include <string>

// The project folder of a chosen file path: the path with its file name cut at the name's
// first "." ("C:\data\proj.zirvo" gives "C:\data\proj"); a name without "." is taken whole.
// Only the file name is cut, so a "." in a folder name never moves the project elsewhere.
// Empty when the name before its first "." is empty (nothing to make).
std::string PROJECT_FOLDER_OF(const std::string& chosen);

// True when a folder named folder (trailing blanks ignored) exists after the call; makes
// it when missing, without making its parent.
bool CREATE_A_FOLDER(const std::string& folder);

// "Save Project" once the name is chosen: nothing when a file or folder of that name
// exists, else the project folder is made. True when a project folder was made.
bool SAVE_XRAY_PROJECT_AS(const std::string& chosen);
