// The edge-baseline operation kvredg and the peak-shape measurement kvparm of KVNDLL32.
// All arithmetic is 32-bit and in the order written: the baselines that callers compare
// depend on each rounding.
#include "baseline-engine/KVNDLL32.h"

#include <algorithm>

namespace {

// Clamps an index into first..last, so a shape of fewer than three points still finds
// its end level among its own points.
int32_t INSIDE(int32_t i, int32_t first, int32_t last) { return std::min(std::max(i, first), last); }

// One moving-average pass over b[0..n] with half width min(j, m, n - j) at point j, kept
// as one running sum walked upward. With a clipping bound, out[j] is the smaller of the
// average and bound[j]; without one, the average itself. The end points are copied.
// Requires 1 <= n and 0 <= m <= n / 2, so that every window lies inside 0..n.
void MOVING_AVERAGE_PASS(const float* b, const float* bound, float* out, int32_t n, int32_t m) {
    out[0] = b[0];
    out[n] = b[n];
    float sum = b[0];
    auto put = [&](int32_t j, int32_t h) {
        const float a = sum / static_cast<float>(2 * h + 1);
        out[j] = (bound != nullptr && !(bound[j] > a)) ? bound[j] : a;
    };
    for (int32_t j = 1; j <= m && j <= n - 1; ++j) {   // window 0..2j
        sum += b[2 * j];
        sum += b[2 * j - 1];
        put(j, j);
    }
    for (int32_t j = m + 1; j <= n - m; ++j) {          // window j-m..j+m
        if (j > n - 1) break;
        sum += b[j + m];
        sum -= b[j - m - 1];
        put(j, m);
    }
    for (int32_t j = std::max(n - m + 1, m + 1); j <= n - 1; ++j) {   // window 2j-n..n
        sum -= b[2 * j - n - 1];
        sum -= b[2 * j - n - 2];
        put(j, n - j);
    }
}

}  // namespace

extern "C" {

KVN_API void kvparm(float* s, int32_t* centre, int32_t* peak, double* height, int32_t* fwhm,
                    int32_t* width, int32_t first, int32_t last, int32_t flag) {
    if (flag > 1 || last < first) return;
    double dmin = 0.0, dmax = 0.0;
    kvamin(s, &dmin, first, last);
    kvamax(s, &dmax, first, last);
    const float smin = static_cast<float>(dmin), smax = static_cast<float>(dmax);

    // A shape whose ends lie nearer its maximum than its minimum is a dip: measure -s.
    const float d1 = std::abs(s[first] + s[last] - 2.0f * smin);
    const float d2 = std::abs(2.0f * smax - s[first] - s[last]);
    const float sign = d1 > d2 ? -1.0f : 1.0f;
    if (sign < 0.0f) kvmcon(s, -1.0, first, last);

    double dtotal = 0.0;
    kvasum(s, &dtotal, first, last);
    float total = static_cast<float>(dtotal);
    const float end_level = (s[first] + s[INSIDE(first + 1, first, last)] + s[INSIDE(first + 2, first, last)] +
                             s[INSIDE(last - 2, first, last)] + s[INSIDE(last - 1, first, last)] + s[last]) /
                            6.0f;
    const int32_t count = last - first + 1;
    const bool use_end = static_cast<float>(count) * end_level < total;
    if (use_end) total = total - static_cast<float>(count) * end_level;
    const float half = total / 2.0f;
    const float level = use_end ? end_level : 0.0f;

    // Start in the middle of the range (of the array, when first is 0).
    int32_t c = first + count / 2, p = first + count / 2;
    float peak_value = 0.0f, acc = 0.0f;
    for (int32_t j = first; j <= last; ++j) {
        const float v = s[j] - level;
        if (v >= peak_value) {
            peak_value = v;
            p = j;
        }
        acc = acc + v;
        if (acc < half) c = j + 1;
    }
    if (c == last + 1) c = p;

    const float hm = peak_value / 2.0f + level;
    int32_t left = first;
    for (int32_t j = first; j < last && s[j] <= hm; ++j) left = j;
    int32_t right = p + 1;
    for (int32_t j = p + 1; j < last && s[j] > hm; ++j) right = j;

    *width = (c - left < right - c) ? 2 * (c - left) : 2 * (right - c);
    *fwhm = std::max(right - left, 1);
    *centre = c;
    *peak = p;
    *height = static_cast<double>(sign) * static_cast<double>(peak_value);
    if (sign < 0.0f) kvmcon(s, -1.0, first, last);
}

KVN_API int32_t kvredg(const float* spectrum, int32_t n, float* shape, int32_t ns, float* baseline,
                       float* residual, float* scratch, int32_t nbsens, int32_t* fwhm) {
    // A single point has no edge to fit; an empty array (last index < 0) likewise.
    if (n < 1 || ns < 1) return KVN_ERR_ARRAY_SIZE;
    int32_t centre = 0, peak = 0, width = 0, w = 1;
    double height = 0.0;
    kvparm(shape, &centre, &peak, &height, &w, &width, 0, ns, 1);
    *fwhm = w;
    // The window never needs to be wider than half the spectrum (min(j, n - j) <= n / 2
    // caps it anyway); capping here also keeps the running sum inside 0..n for odd n.
    const int32_t m = std::min(w, n / 2);

    kvacop(spectrum, baseline, 0, n);
    kvacop(spectrum, residual, 0, n);
    for (int32_t cycle = 0; cycle < nbsens; ++cycle) {
        for (int pass = 0; pass < 20; ++pass) {
            MOVING_AVERAGE_PASS(baseline, residual, scratch, n, m);
            kvacop(scratch, baseline, 0, n);
        }
        MOVING_AVERAGE_PASS(baseline, nullptr, scratch, n, m);
        kvasub(residual, scratch, residual, 0, n);
        kvacop(residual, baseline, 0, n);
    }
    kvasub(spectrum, residual, baseline, 0, n);
    return KVN_OK;
}
}
