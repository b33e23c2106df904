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
// The same for a 64-bit value, whose digits beyond a float's are kept (listings of
// 64-bit results, such as the refinement's).
std::string FORMAT_FIXED64(double value, int width, int decimals);
// GET_FLOAT_SIZE applied at once: the printed text every caller shows.
std::string FLOAT_TEXT(float value, int max_decimals);

// --- Statistics and the noise level ----------------------------------------------------
// All in 32-bit reals; running sums are rounded to 32 bits after every term, products
// being formed exactly before they are added.

// Mean and population standard deviation (divided by n) of n values:
// sqrt(|mean of squares - mean^2|). With n < 1 neither output is written.
void GET_AVG_AND_STDDEV(const float* values, int n, float& mean, float& stddev);

// Straight-line least squares y = intercept + slope * x over n points stored column by
// column: points[0..n-1] are the x values, points[n..2n-1] the y values. When the fit is
// undetermined (n * Sxx - Sx^2 is exactly zero, e.g. all x equal) nothing is written.
void CALCULATE_LST_SQRS(const float* points, int n, float& slope, float& intercept);

// Segment count of FIND_NOISE_STDDEV: 32 at start, halved by any call that meets a
// spectrum too short for it, and never set back during the run.
inline int NOISE_SEGMENTS = 32;

// Noise level of the primary spectrum: the mean, over NOISE_SEGMENTS segments, of the
// standard deviations of the residuals of a straight-line fit to each segment; mean_intensity
// is the mean of all its Y values. Leaves both outputs unchanged when there is no usable
// primary spectrum or it has 2 points or fewer. A segment without points adds 0 (the
// divisor stays NOISE_SEGMENTS); one whose fit is undetermined is measured about y = 0,
// which gives the spread of its y values.
void FIND_NOISE_STDDEV(float& noise, float& mean_intensity);
