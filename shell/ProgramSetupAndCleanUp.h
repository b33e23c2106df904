// Start-up services that need no window: paths beside the program, the program's
// pseudo-random generator, the colour table and the citation text. Portable half; the
// Win32 half (ProgramSetupAndCleanUpWin.h) finds the program folder, makes the working
// folders, writes and shows the citation file and loads and saves the preferences.
#pragma once
#include <string>
#include <vector>

// PROGRAM_FOLDER followed by sub ("RecentFiles\\RCNTFILE.rfl"). sub uses backslashes
// as the program's own names do; outside Windows they become '/'. Build every path
// beside the program here.
std::string PROGRAM_PATH(const std::string& sub);

// The program's one pseudo-random generator: seed' = 48271 * seed mod (2^31 - 1), each
// draw returning seed' / 2^31 as the nearest float (so 1.0 can come out). restart sets
// the seed back to 1 before drawing, so a restart also makes a draw (48271 / 2^31).
float PSEUDO_RANDOM(bool restart = false);

// Fills RAND_BRUSH: entries 1-6 fixed, 7-50 drawn after a restart whose draw is
// discarded, three draws (red, green, blue) per entry. Same colours at every start.
void FILL_RAND_BRUSH();

// Colour level 0-255 of a fraction: fraction * 255 rounded to the nearest whole number.
int BRUSH_LEVEL(float fraction);

// The five lines of "ForReference.txt".
const std::vector<std::string>& CITATION_LINES();
