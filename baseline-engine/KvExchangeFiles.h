// Exchange spectrum files of the console driver kvshell: the reader and writer of the
// three ASCII layouts (portable core; works on bytes and lines, no file access).
//
// Type 1 ("kvOut.kov", "kvIn.kov", "PeakProfile.txt"), first x and x interval, then y values:
//     100.000000 2.000000
//     5.000000
//     6.000000
// Type 0: y values only (x = 1, 2, 3, ...). Type -1: x y pairs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum : int { KV_FILE_XY = -1, KV_FILE_Y = 0, KV_FILE_Y_HEADER = 1 };

enum class KV_PARSE { OK, NO_DATA, TOO_MANY };

struct KV_SPECTRUM_TEXT {
    std::vector<float> x, y;
    double first_x = 1.0, x_interval = 1.0;   // 1.0 unless a type-1 header gives them
};

// Tokens of a line: separated by any mix of blanks, tabs and commas (never empty).
std::vector<std::string_view> KV_TOKENS(std::string_view line);

// The number at the start of a token: the longest leading part of the form
// [sign] digits [. digits] [E|e [sign] digits]; 0.0 when there is none ("12abc" is 12,
// "abc" is 0). Out-of-range magnitudes give an infinity or zero.
double KV_TOKEN_VALUE(std::string_view token);

// Reads a whole file in the given type. NO_DATA: a type-1 file whose header holds no
// number or lacks the x interval (also on the next line). TOO_MANY: more than max_values
// values (nothing past the limit is kept). A file without values is OK with no points.
KV_PARSE PARSE_KV_FILE(std::string_view bytes, int file_type, int max_values, KV_SPECTRUM_TEXT& out);

// "%f": fixed point, six decimals, no exponent (the same text in every build).
std::string KV_FIXED6(double value);

// The lines of a saved file, without line ends (the writer adds CR LF): type 1 the header
// "first interval " and one "y " per value; type -1 one "x  y " per value; type 0 one
// "y " per value.
std::vector<std::string> KV_FILE_LINES(const float* x, const float* y, int count, double first_x,
                                       double x_interval, int file_type);
