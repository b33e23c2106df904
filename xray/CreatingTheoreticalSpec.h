// Theoretical spectrum of an imported diffraction pattern (portable half): one Gaussian
// per reflection, summed and sampled every step over a range, written as a spectrum file
// of "x,intensity" lines. The Win32 half opens the written file as an added spectrum.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

enum : int { THEO_COMPUTE = 1, THEO_WRITE = 2 };

// Defaults of the Theoretical Spectrum dialog's fields and the fixed step.
constexpr float THEO_DEFAULT_WIDTH = 0.02f, THEO_DEFAULT_LOWER = 5.0f, THEO_DEFAULT_UPPER = 90.0f;
constexpr float THEO_STEP = 0.01f;
// More points than this are not computed: the table could not be held or written sensibly.
constexpr int THEO_MAX_POINTS = 2000000;

// The last computation: rows of x and intensity, kept until the next one.
inline std::vector<std::array<float, 2>> PROFILE;
inline int NUM_PROFILE_PTS = 0;
inline std::array<float, 2> THEO_RANGE{THEO_DEFAULT_LOWER, THEO_DEFAULT_UPPER};
inline std::string THEO_FILE_NAME;

// Mode 1 computes PROFILE for pattern f over range (lower, upper) with the step and the
// 1/e half width: x(i) = lower + step (i - 1) for i = 1 .. round((upper - lower) / step),
// y(i) = sum of INTENS exp(-(x - T1)^2 / width^2) over the reflections, plus half that at
// the second wavelength's position in doublet mode. True when computed; false, PROFILE
// untouched, without the store's positions or for f outside the patterns, and false with
// an empty table when the range gives more than THEO_MAX_POINTS points.
// Mode 2 writes PROFILE to file (trailing blanks dropped); true when written, false with
// fewer than 2 points or when the file cannot be written. Other modes do nothing.
bool CREATE_THEORETICAL_WITH_DIFF(int mode, const std::array<float, 2>& range, float step, float width, int f,
                                  const std::string& file);

// The lines of the spectrum file for PROFILE: x, a comma and the intensity, each in the
// fixed-point form of its own free-form text.
std::vector<std::string> THEO_SPECTRUM_LINES();

// A number typed into a dialog field: the first free-form value of the text, or the
// fallback when there is none or it does not read.
float FIELD_REAL_OR(std::string_view text, float fallback);
