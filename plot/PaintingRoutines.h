// Command line of a new copy of the program for a band's spectrum file. Portable core.
#pragma once
#include <string>

// The program's path and the spectrum's path, each without trailing blanks and each
// in double quotes, so that blanks in either reach the new copy as one argument.
std::string NEW_COPY_COMMAND_LINE(const std::string& program, const std::string& spectrum);
