// Slider arithmetic of the Scale dialog. Portable: the dialog itself is in
// SpecDataScaleDialogWin.
//
// Slider position p and scale factor s: s = e^(p/25), p = nearest integer to 25 ln s.
#pragma once

constexpr int SCALE_STEPS_PER_E = 25;
constexpr int SCALE_RANGE_START = 50;     // the first range of a run: -50 to 50
constexpr int SCALE_RANGE_MARGIN = 30;    // steps kept free beyond the position, and the widening step
// Every finite positive float lies within this many steps of 0 (25 ln FLT_MAX = 2218,
// 25 ln of the smallest subnormal = -2583); factors without a position are held here.
constexpr int SCALE_POSITION_LIMIT = 2600;

// The factor of a slider position, e^(p/25) rounded once to 32 bits.
float SCALE_FACTOR_AT(int position);
// The slider position of a factor, halves away from zero. A factor that has none (0,
// negative, infinite) is put at the nearer end of +-SCALE_POSITION_LIMIT; NaN at 0.
int SCALE_POSITION(float factor);
// Widens min..max on both sides in steps of 30 until position lies 30 steps inside each
// end. Ranges only ever widen; the position is bounded, so this always ends.
void WIDEN_SCALE_RANGE(int position, int& min, int& max);
// The factor that gives a spectrum of intensity range [low, high] the displayed range of
// the reference (slot 1 with its factor); nothing (false) when either range is not a
// finite positive number.
bool NORMALIZED_SCALE(float ref_factor, float ref_low, float ref_high, float low, float high, float& factor);
