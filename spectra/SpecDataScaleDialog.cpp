/*
 * Maps slider positions to scale factors and back on a logarithmic scale, grows a slider range
 * around a position, and finds the factor that makes two intensity ranges display equally high.
 * The functions share no state, so they work without a window.
 */
#include "spectra/SpecDataScaleDialog.h"

#include <algorithm>
#include <cmath>

float SCALE_FACTOR_AT(int position) {
    return static_cast<float>(std::exp(static_cast<double>(position) / SCALE_STEPS_PER_E));
}

int SCALE_POSITION(float factor) {
    const double s = static_cast<double>(factor);
    if (std::isnan(s)) return 0;
    if (!(s > 0.0)) return -SCALE_POSITION_LIMIT;
    if (std::isinf(s)) return SCALE_POSITION_LIMIT;
    const double p = std::round(SCALE_STEPS_PER_E * std::log(s));   // std::round: halves away from zero
    return static_cast<int>(std::clamp(p, -double{SCALE_POSITION_LIMIT}, double{SCALE_POSITION_LIMIT}));
}

void WIDEN_SCALE_RANGE(int position, int& min, int& max) {
    // Bounding the position first keeps the sums below from overflowing.
    position = std::clamp(position, -SCALE_POSITION_LIMIT, SCALE_POSITION_LIMIT);
    if (min > max) std::swap(min, max);
    // From -50..50, position 173 needs an end of at least 203: five widenings give 200, the sixth
    // 230.
    while (!(position + SCALE_RANGE_MARGIN <= max && min <= position - SCALE_RANGE_MARGIN)) {
        max += SCALE_RANGE_MARGIN;
        min -= SCALE_RANGE_MARGIN;
    }
}

bool NORMALIZED_SCALE(float ref_factor, float ref_low, float ref_high, float low, float high, float& factor) {
    const double ref = static_cast<double>(ref_high) - static_cast<double>(ref_low);
    const double own = static_cast<double>(high) - static_cast<double>(low);
    // Written as a negated test so that NaN is refused too.
    if (!(ref > 0.0 && own > 0.0 && std::isfinite(ref) && std::isfinite(own))) return false;
    const double f = static_cast<double>(ref_factor) * ref / own;
    if (!(f > 0.0 && std::isfinite(f) && f <= double{3.4e38})) return false;
    factor = static_cast<float>(f);
    return true;
}
