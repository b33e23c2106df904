// Inversion of small square matrices (orders 1 to about 10). Portable core.
//
// Storage: a matrix of order n is n*n values stored COLUMN BY COLUMN without gaps:
// element (i, j), counted from 1, is m[(j - 1) * n + (i - 1)]. MATRIX_AT below does the
// shift. Right-hand sides of GAUSSJ are n by m in the same layout.
//
// Usage:
//   float a[9] = {...}, inv[9], det = 0.0f;  bool ok = false;
//   INVERT_MATRIX(a, inv, 3, det, ok);            // LU, 32-bit, no pivoting
//   if (ok) { ... inv holds the inverse ... }     // untouched when !ok
//
//   float c[16] = {...}, cinv[16];
//   bool good = INVERT_GAUSSJ(c, cinv, 4);        // full pivoting, 64-bit working copies
//   // cinv is always written (zeros/partial result for singular input); good says
//   // whether c * cinv lies within 1e-6 of the identity in every element.
#pragma once
#include <cstddef>

// Index of element (i, j), both counted from 1, in a column-major matrix of order n.
constexpr std::size_t MATRIX_AT(int i, int j, int n) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i - 1);
}

// LU decomposition without pivoting in 32-bit arithmetic.
//   matrix  in:  n*n
//   decomp  out: n*n, U on and above the diagonal, L's multipliers below it (unit
//                diagonal of L not stored); written as far as the decomposition got
//   det     out: product of U's diagonal; not written when a pivot is exactly zero
//   ok      out: true when |det| > 1e-9 (32-bit); false for a zero pivot, a small or
//                not-a-number determinant
// Running sums are rounded to 32 bits after every exactly formed product.
void LUDECOMP(const float* matrix, float* decomp, int n, float& det, bool& ok);

// Inverse through LUDECOMP.
//   matrix  in:  n*n
//   inverse out: n*n, written only when ok comes back true
//   det, ok out: as LUDECOMP
void INVERT_MATRIX(const float* matrix, float* inverse, int n, float& det, bool& ok);

// Gauss-Jordan elimination with full pivoting, all in 64 bits.
//   a  in/out: n*n, replaced by its inverse
//   b  in/out: n*m, replaced by inverse * b
// Returns false when it stopped at a zero pivot (or found no pivot at all because every
// candidate is not a number); a and b then hold the state of that moment.
bool GAUSSJ(double* a, int n, double* b, int m);

// Inverse through GAUSSJ on 64-bit copies.
//   matrix  in:  n*n
//   inverse out: n*n, ALWAYS written with the 32-bit rounding of the elimination's result
// Returns true only when the elimination finished and every element of matrix times the
// 64-bit inverse lies within 1e-6 of the identity; an element that is not a number or
// infinite fails.
bool INVERT_GAUSSJ(const float* matrix, float* inverse, int n);
