// Array search helpers and the exchange of a spectrum into slot 1. Portable core.
// Indexes count from 1.
#pragma once
#include "shell/Veldrimaxglobals.h"

// Index (1..n) and distance of the element of data[0..n-1] nearest to value; the lower
// index wins a tie. Needs n >= 1 (index 1 and the distance to data[0] for n = 1).
void GET_NEAREST_INT_VALUE(const float* data, int n, float value, int& index, float& distance);

// Smallest and largest element with their indexes (the first of equal values); for
// n < 1 the four outputs keep what they held.
void GET_MAX_AND_MIN_VALS(const float* data, int n, float& min, float& max, int& index_min,
                          int& index_max);

// Kept for its callers; it has no effect.
void GET_SPEC_STATS_FOR_PAINTING(int mode);

// The data part of moving spectrum n into slot 1: slots 1 and n trade name, path,
// points, type, scale factors, extremes and stack offset (each keeps its WAVE_INFO, slot n
// its ACTIVE), slot 1 becomes visible, then NEGATIVE_PRIMARY_STACK. PRIMARY_SPEC is not
// changed. False, with nothing done, unless 1 <= n <= NUM_SPECTRA and the collection
// exists. The caller then does the undo record, the title and the library list.
bool EXCHANGE_INTO_SLOT_1(int n);

// When slot 1's stack offset is negative, shifts every loaded spectrum up by the same
// displayed amount so that slot 1's offset becomes 0.
void NEGATIVE_PRIMARY_STACK();
