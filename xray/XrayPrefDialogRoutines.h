// The X-ray options of the X-ray preferences page (portable half): the wavelength pairs,
// the typed wavelengths and their fallback to copper, the detector angle of energy-dispersive
// data, the hkl tolerance and the peak-search slider's position. These work with or without
// the page; the Win32 half moves the page's controls.
#pragma once
#include <string>
#include <string_view>

inline constexpr float CU_KALPHA1 = 1.540562f, CU_KALPHA2 = 1.54439f;
inline constexpr float MO_KALPHA1 = 0.70927f, MO_KALPHA2 = 0.71359f;
enum : int { WAVE_CHOICE_CU = 1, WAVE_CHOICE_MO = 2, WAVE_CHOICE_TYPED = 3 };

// The last typed K-alpha-1 and K-alpha-2 texts (left-adjusted), for the run only: with
// WAVE_CHOICE 3 they are where the wavelengths come from.
inline std::string WAVE_BUFF1, WAVE_BUFF2;

// The first free-form value of a field's text, from at most max_chars characters; false
// for a text holding no number (empty or blank too).
bool READ_TYPED_REAL(std::string_view text, std::size_t max_chars, float& value);

// Text of a value as the page's fields show it: fixed point from its free-form text, with
// at most max_decimals decimals (-1: all), no blanks.
std::string XRAY_FIELD_TEXT(float value, int max_decimals);

// WAVE_CHOICE 1 or 2 puts the copper or molybdenum pair into the wavelengths; any other
// choice leaves them.
void LOAD_CHOSEN_WAVELENGTHS();

// Typed wavelengths from the page's two field texts (the wavelength Set with neither "Cu"
// nor "Mo" selected): keeps them in WAVE_BUFF1/2 and reads them (the second only with the
// doublet). A text that does not read, or a wavelength of 0, gives the copper pair (texts,
// wavelengths and WAVE_CHOICE 1) and true. The caller then sets WAVE_CHOICE 3.
bool TAKE_TYPED_WAVELENGTHS(std::string_view text1, std::string_view text2);
// With WAVE_CHOICE 3, reads the wavelengths again from WAVE_BUFF1/2 (empty at the start of
// a run: then first filled from the stored wavelengths); when that fails, the copper pair
// with WAVE_CHOICE 1, and true (the caller sets the page up again).
bool REREAD_TYPED_WAVELENGTHS();

// Detector angle (2-theta, degrees) of a reflection whose energy times d-spacing is ed
// (keV angstrom): 2 asin(12.39842 / (2 ed)). False, angle unchanged, when the arcsine has
// no value (|ed| below 6.19921).
bool CALCULATE_TT_FROM_ED(float ed, float& angle);

// The energy Set: with "Ed" selected the detector angle from the Ed text, else the angle
// text itself; a text that does not read, 0, or (angle) the present value changes nothing,
// and so does an angle that is not strictly between 0 and 180 degrees: an Ed that gives
// none (NO_ANGLE_FOR_ED, Ed not above 6.19921) or a typed one (ANGLE_OUT_OF_RANGE), for the
// page to say so. A new angle goes into WAVE_INFO of the primary spectrum, the peaks'
// d-spacings are computed again and the peak list refilled (STORED).
enum class DETECTOR_ANGLE_SET { STORED, UNCHANGED, NO_ANGLE_FOR_ED, ANGLE_OUT_OF_RANGE };
DETECTOR_ANGLE_SET SET_DETECTOR_ANGLE(bool ed_selected, std::string_view ed_text, std::string_view angle_text);
// The smallest size of Ed that gives a detector angle: 12.39842 / 2.
inline constexpr float MIN_ED_FOR_ANGLE = 6.19921f;

// Every imported pattern's reflections again from its column's cell and zero shift in the
// peak store (after new wavelengths); only pattern f when f > 0.
void RECOMPUTE_PATTERN_POSITIONS(int f = 0);

// The hkl tolerance Set: HKL_TOL from the text (1.0 when it does not read, no range check),
// then the peaks not held in the current pattern are assigned again and the list refilled.
void SET_HKL_TOLERANCE(std::string_view text);

// The slider position for a peak-search tolerance: the nearest integer to 100 tol, within
// -100 to 100 (0 for NaN).
int XRAY_TOL_POSITION(float tol);
