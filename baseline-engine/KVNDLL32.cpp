// Array operations and error texts of KVNDLL32. Each loop runs in ascending index order
// so that in-place use (r aliasing a or b) and the 32-bit running sums behave the same
// on every build.
#include "baseline-engine/KVNDLL32.h"

#include <cstring>

extern "C" {

// Ascending order matters when the two ranges overlap. With dst equal to src + 1, each step reads
// the value just written, so src[first] spreads over the whole range.
KVN_API void kvacop(const float* src, float* dst, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) dst[i] = src[i];
}

KVN_API void kvamax(const float* a, double* result, int32_t first, int32_t last) {
    // An element that is NaN compares false and is passed over, so it neither becomes the maximum
    // nor disturbs the one found so far.
    float m = -1.0e30f;
    for (int32_t i = first; i <= last; ++i)
        if (a[i] > m) m = a[i];
    *result = static_cast<double>(m);
}

KVN_API void kvamin(const float* a, double* result, int32_t first, int32_t last) {
    float m = 1.0e30f;
    for (int32_t i = first; i <= last; ++i)
        if (a[i] < m) m = a[i];
    *result = static_cast<double>(m);
}

KVN_API void kvaset(float* a, double value, int32_t first, int32_t last) {
    const float v = static_cast<float>(value);
    for (int32_t i = first; i <= last; ++i) a[i] = v;
}

KVN_API void kvasub(const float* a, const float* b, float* r, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) r[i] = a[i] - b[i];
}

KVN_API void kvasum(const float* a, double* result, int32_t first, int32_t last) {
    // kvparm derives the half area of a shape from this sum. A 64-bit accumulator could round
    // differently there and move the reported centre.
    float s = 0.0f;
    for (int32_t i = first; i <= last; ++i) s += a[i];
    *result = static_cast<double>(s);
}

// With a factor of -1 only the signs change, without rounding. kvparm relies on this: it negates a
// dip with one call and restores it with a second.
KVN_API void kvmcon(float* a, double factor, int32_t first, int32_t last) {
    const float f = static_cast<float>(factor);
    for (int32_t i = first; i <= last; ++i) a[i] = f * a[i];
}

// Index 0 identifies the library; 20 is the catch-all for codes beyond the table.
static const char* const KVN_ERROR_TEXTS[21] = {
    "KOVIN LIBRARY for Spectral Analysis, KVNDLL32 version 1.0, KovinSoft",
    "Array sizes are not big enough for Fourier transforms.",
    "Requested transform size > previous size.  Set newpk=1.",
    "Newpk must contain size of trans array.",
    "Baseline function error. (kmax<1)",
    "Peak shape too narrow.  Use finer data/peakshape sampling.",
    "# variables exceeds # datapoints.",
    "# variables exceeds matrix dimensions.",
    "Error in peak type input.",
    "Peak type not yet implemented.",
    "Unable to achieve better chisq.",
    "Unstable. Try different shapes. Did you miss a peak?",
    "Degenerate. Did you place two peaks too close together?",
    "Covariance matrix has negative diagonals. Unreliable RMS errors.",
    "Peak shape too wide for this function.",
    "Too many negative data points.  Need positive data.",
    "Unable to establish RMS noise value.  Peakshape too narrow?",
    "Solution did not converge.",
    "Only File-based baseline (background) permitted in bunch mode.",
    "One or more input array size(s) = 0.",
    "Function error. Please contact KovinSoft, Maribor, Slovenia.",
};

KVN_API void kvrerr(int32_t code, char* buffer) {
    // Widened first: negating INT32_MIN in 32 bits would overflow.
    int64_t k = code;
    // Both signs of a code select the same text. KVN_ERR_ARRAY_SIZE, which is -19, becomes 19 and
    // picks the text on input array sizes.
    if (k <= 0) k = -k;
    // The cap must come before the table is indexed. INT32_MIN, for instance, has become
    // 2147483648 by now and ends at entry 20.
    if (k > 20) k = 20;
    const char* text = KVN_ERROR_TEXTS[k];
    // The buffer size is not passed in, so a longer text in the table would also need
    // KVN_MESSAGE_BYTES to be large enough for it and its zero byte.
    std::memcpy(buffer, text, std::strlen(text) + 1);
}
}
