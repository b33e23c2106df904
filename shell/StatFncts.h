// Number formatting shared by the whole program, and the statistics helpers.
// Portable core (no windows.h).
#pragma once
#include <string>

// --- Free-form output (the program's one numeric writer) -----------------------------
// Text of a real rounded to 7 significant digits: fixed form "123.4560" for rounded
// magnitudes from 0.1 to below 10^7, else "0.1234568E+08" (zero: "0.0000000E+00").
// Halves round away from zero. Not-a-number and infinities give "NaN", "Infinity".
std::string FREE_FORM_TEXT(float value);
// 15-character free-form field: fixed form right-aligned in 11 plus 4 blanks,
// exponent form right-aligned in 15.
std::string FREE_FORM_REAL(float value);
// 12-character integer field, right-aligned.
std::string FREE_FORM_INT(long long value);
// " T" or " F".
std::string FREE_FORM_FLAG(bool value);

// --- Fixed-point output ----------------------------------------------------------------
struct FLOAT_SIZE { int width; int decimals; };
// Width and decimals of a fixed-point field derived from the value's free-form text;
// max_decimals -1 keeps them all.
FLOAT_SIZE GET_FLOAT_SIZE(float value, int max_decimals);
// The value in fixed point, rounded (halves away from zero) to decimals digits,
// right-aligned in width; the point always present; all '*' when it does not fit.
std::string FORMAT_FIXED(float value, int width, int decimals);
// GET_FLOAT_SIZE applied at once: the printed text every caller shows.
std::string FLOAT_TEXT(float value, int max_decimals);
