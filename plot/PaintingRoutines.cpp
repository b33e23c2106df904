/*
 * Cuts trailing blanks and everything from the first NUL off two paths, then joins them quoted
 * with one space; an all-blank path becomes an empty pair of quotes.
 */
#include "plot/PaintingRoutines.h"

namespace {
std::string QUOTED(const std::string& s) {
    const auto end = s.find_last_not_of(' ');
    std::string t = end == std::string::npos ? std::string() : s.substr(0, end + 1);
    const auto nul = t.find('\0');
    if (nul != std::string::npos) t.resize(nul);
    return "\"" + t + "\"";
}
}  // namespace

std::string NEW_COPY_COMMAND_LINE(const std::string& program, const std::string& spectrum) {
    return QUOTED(program) + " " + QUOTED(spectrum);
}
