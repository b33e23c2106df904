/*
 * Searches arrays for nearest and extreme values, and moves a spectrum into slot 1 by trading it
 * with the one there. The exchange ends by lifting the whole stack if the new slot 1 has a
 * negative offset.
 */
#include "spectra/SpecDataSortingFncts.h"

#include "spectra/SpecDataManager.h"

#include <cmath>
#include <utility>

void GET_NEAREST_INT_VALUE(const float* data, int n, float value, int& index, float& distance) {
    distance = std::fabs(data[0] - value);
    index = 1;
    for (int k = 2; k <= n; ++k) {
        const float d = std::fabs(data[k - 1] - value);
        // The strict comparison lets the first of equally near elements win.
        if (d < distance) { distance = d; index = k; }
    }
}

void GET_MAX_AND_MIN_VALS(const float* data, int n, float& min, float& max, int& index_min,
                          int& index_max) {
    if (n < 1) return;
    index_min = index_max = 1;
    min = max = data[0];
    for (int k = 2; k <= n; ++k) {
        // For 3, 1, 3 the maximum stays at index 1, because an equal value does not replace it.
        if (data[k - 1] > max) { max = data[k - 1]; index_max = k; }
        if (data[k - 1] < min) { min = data[k - 1]; index_min = k; }
    }
}

void GET_SPEC_STATS_FOR_PAINTING(int) {}

bool EXCHANGE_INTO_SLOT_1(int n) {
    if (!SPECDATA_MADE() || n < 1 || n > NUM_SPECTRA) return false;
    auto& S = SPECDATA;
    const std::size_t a = 0, b = SLOT(n);
    if (a != b) {
        // The points beyond each slot's count are left-overs nobody reads, so whole
        // columns can trade places.
        std::swap(S.NAME[a], S.NAME[b]);
        std::swap(S.PATH[a], S.PATH[b]);
        std::swap(S.NUMDATA[a], S.NUMDATA[b]);
        std::swap(S.X[a], S.X[b]);
        std::swap(S.Y[a], S.Y[b]);
        std::swap(S.SCALE_FACT[a], S.SCALE_FACT[b]);
        std::swap(S.ABS_SCALE[a], S.ABS_SCALE[b]);
        std::swap(S.DTYPE[a], S.DTYPE[b]);
        std::swap(S.Y_EXTREMES[a], S.Y_EXTREMES[b]);
        std::swap(S.STACK_BUFF[a], S.STACK_BUFF[b]);
        // The serial travels with its spectrum, so whatever follows a spectrum by serial finds it
        // in its new slot.
        if (b < S.SERIAL.size()) std::swap(S.SERIAL[a], S.SERIAL[b]);
    }
    S.ACTIVE[a] = 1;
    NEGATIVE_PRIMARY_STACK();
    return true;
}

void NEGATIVE_PRIMARY_STACK() {
    if (!SPECDATA_MADE() || NUM_SPECTRA < 1) return;
    auto& S = SPECDATA;
    if (!(S.STACK_BUFF[0] < 0.0f)) return;
    // Taken before the loop, whose first pass changes slot 1's offset. With offset -2 and scale 3,
    // p is -6: slot 1 gains 2 and becomes 0, and a slot of scale 2 gains 3.
    const float p = S.STACK_BUFF[0] * S.ABS_SCALE[0];
    for (int i = 1; i <= NUM_SPECTRA; ++i) {
        const std::size_t k = SLOT(i);
        if (S.ABS_SCALE[k] != 0.0f) S.STACK_BUFF[k] = S.STACK_BUFF[k] - p / S.ABS_SCALE[k];
    }
}
