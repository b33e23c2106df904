// Resampling of a spectrum onto the whole-number search grid and its normalisation to
// a Euclidean norm of 10. Portable core (no windows.h).
#pragma once
#include <vector>

// A spectrum on the search grid: X the grid values, Y the intensities (rows 0..N-1).
struct INT_TABLE {
    std::vector<float> X, Y;
};

// Row capacity of a grid table for data from x_first to x_last:
// INT(factor * (x_last - x_first) + 10.0) with the sum a 32-bit real, cut towards zero.
// 0 when that is below 1, not finite or beyond MAX_GRID_ROWS (data without a usable span).
constexpr int MAX_GRID_ROWS = 4000000;
int GRID_CAPACITY(float x_first, float x_last, float factor);

// FILL_INT_DATA: resamples the numdata points (x[i], y[i]) onto the grid of step `step`
// (1.0 or 2.0). in: x, y (x expected ascending), numdata >= 1, step.
// in/out: n, the row capacity of `interp` on entry (the table is resized to it), the
// number of grid points on return. The grid starts at the first whole number (even for
// step 2.0) not below x[0] and stays below x[numdata-1]; each grid point takes the line
// through the data interval [x_i, x_i+1) that holds it, anchored on the right point.
// Grid points that no interval covers get 0. Never writes beyond the capacity; n is 0
// when the capacity is below 1 or the end x values are not finite.
void FILL_INT_DATA(const float* x, const float* y, int numdata, INT_TABLE& interp, int& n,
                   float step);

// NORMALIZE_INT_DATA: scales Y[0..n-1] so that the squares sum to 100 (32-bit sums).
// A column whose squares sum to 0 stays a column of zeros. n <= 0 changes nothing.
void NORMALIZE_INT_DATA(INT_TABLE& interp, int n);
