// The spectral-analysis library KVNDLL32: the edge baseline and the small array
// operations it is built from. Plain C functions, exported by their plain names from
// KVNDLL32.dll (Windows) and linked statically in the native build.
//
// Conventions of every function here:
// - arrays are 32-bit reals indexed from 0 and owned by the caller; a range is given as
//   inclusive first and last index, and last < first is an empty range;
// - scalar inputs come as 64-bit reals and are rounded to 32 bits before use; scalar
//   results go out through pointers to 64-bit reals but are accumulated in 32 bits;
// - nothing is allocated and no state is kept between calls.
#pragma once
#include <cstdint>

#if defined(_WIN32)
#if defined(KVNDLL32_BUILD)
#define KVN_API __declspec(dllexport)
#else
#define KVN_API __declspec(dllimport)
#endif
#else
#define KVN_API
#endif

extern "C" {

// Error codes of the library's operations.
enum : int32_t { KVN_OK = 0, KVN_ERR_ARRAY_SIZE = -19 };
// The longest error text with its terminating zero fits this many bytes.
enum : int32_t { KVN_MESSAGE_BYTES = 84 };

// dst[i] = src[i] over first..last.
KVN_API void kvacop(const float* src, float* dst, int32_t first, int32_t last);
// *result = largest element (running maximum from -1e30, replaced only when strictly greater).
KVN_API void kvamax(const float* a, double* result, int32_t first, int32_t last);
// *result = smallest element (running minimum from +1e30, replaced only when strictly smaller).
KVN_API void kvamin(const float* a, double* result, int32_t first, int32_t last);
// a[i] = value (rounded to 32 bits).
KVN_API void kvaset(float* a, double value, int32_t first, int32_t last);
// r[i] = a[i] - b[i]; r may be a or b itself.
KVN_API void kvasub(const float* a, const float* b, float* r, int32_t first, int32_t last);
// *result = sum in a 32-bit running sum, ascending order.
KVN_API void kvasum(const float* a, double* result, int32_t first, int32_t last);
// a[i] = factor (rounded to 32 bits) * a[i], in place.
KVN_API void kvmcon(float* a, double factor, int32_t first, int32_t last);
// Copies the text for code into buffer (at least KVN_MESSAGE_BYTES bytes), zero byte
// included: codes <= 0 are negated, then capped at 20.
KVN_API void kvrerr(int32_t code, char* buffer);

// Measures the peak shape s over first..last (flag <= 1; flag > 1 returns at once and
// writes nothing; an empty range writes nothing either).
//   out centre  half-area index        out peak   index of the maximum (last equal wins)
//   out height  peak value above the end level when that is used, with the shape's sign
//   out fwhm    full width at half maximum in points, at least 1
//   out width   twice the smaller distance from centre to the half-maximum crossings
// An inverted shape is negated in place while it is measured and restored exactly.
KVN_API void kvparm(float* s, int32_t* centre, int32_t* peak, double* height, int32_t* fwhm,
                    int32_t* width, int32_t first, int32_t last, int32_t flag);

// Edge baseline of spectrum[0..n] for the peak shape[0..ns]: nbsens cycles of 20 clipped
// moving averages and one plain one, each with the shape's FWHM as half width.
//   in   spectrum[0..n] (only read)      in/work shape[0..ns] (restored on return)
//   out  baseline[0..n]                  out residual[0..n] = spectrum - baseline
//   work scratch[0..n]                   out *fwhm, the shape's FWHM in points
// Returns KVN_OK, or KVN_ERR_ARRAY_SIZE when n < 1 or ns < 1 (then nothing is written).
// The four arrays other than the shape must be distinct.
KVN_API int32_t kvredg(const float* spectrum, int32_t n, float* shape, int32_t ns, float* baseline,
                       float* residual, float* scratch, int32_t nbsens, int32_t* fwhm);
}
