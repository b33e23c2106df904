/*
 * Inverts small column-major matrices in two independent ways. INVERT_MATRIX factors with LUDECOMP
 * in 32 bits, then solves for one column of the inverse at a time, and accepts or rejects by the
 * size of the determinant. INVERT_GAUSSJ widens to 64 bits, lets GAUSSJ eliminate in place with
 * full pivoting, and judges the result by multiplying it back. No state is kept between calls, and
 * row and column loops count from 1.
 */
#include "shell/MatrixFncts.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// sum + a*b with the product exact (a product of two floats fits a double) and the sum
// rounded to 32 bits after every term. Not std::fma: the Windows runtime's fmaf is not
// correctly rounded, and both builds must give the same bits.
inline float ADD_PRODUCT(float sum, float a, float b) {
    return static_cast<float>(static_cast<double>(sum) + static_cast<double>(a) * static_cast<double>(b));
}

}  // namespace

// Works column by column: each element needs only multipliers from earlier columns and entries
// higher up in its own. Rows (1,2), (3,4) give U = 1, 2, -2 with multiplier 3, so det is -2.
void LUDECOMP(const float* matrix, float* decomp, int n, float& det, bool& ok) {
    ok = false;
    if (n < 1) return;
    auto A = [&](int i, int j) { return matrix[MATRIX_AT(i, j, n)]; };
    auto D = [&](int i, int j) -> float& { return decomp[MATRIX_AT(i, j, n)]; };
    for (int j = 1; j <= n; ++j) {
        D(1, j) = A(1, j);
        for (int i = 2; i <= j; ++i) {
            float s = 0.0f;
            for (int k = 1; k <= i - 1; ++k) s = ADD_PRODUCT(s, D(i, k), D(k, j));
            D(i, j) = A(i, j) - s;
        }
        for (int i = j + 1; i <= n; ++i) {
            const float pivot = D(j, j);
            // The last column has no rows below it, so a zero there is not caught here: rows
            // (1,1), (1,1) reach the determinant, which is written as 0 and fails the limit.
            if (pivot == 0.0f) return;   // no pivoting: a zero pivot ends it
            float s = 0.0f;
            for (int k = 1; k <= j - 1; ++k) s = ADD_PRODUCT(s, D(i, k), D(k, j));
            const double diff = static_cast<double>(A(i, j)) - static_cast<double>(s);
            // Rounded to 32 bits only once, on storing; rounding the difference or the reciprocal
            // earlier could change the last bits.
            D(i, j) = static_cast<float>(diff * (1.0 / static_cast<double>(pivot)));
        }
    }
    float d = 1.0f;
    for (int i = 1; i <= n; ++i) d *= D(i, i);
    det = d;
    ok = std::fabs(d) > 1.0e-9f;   // NaN compares false and fails too
}

// For each unit vector e, solves L*y = e downwards, then U*x = y upwards; x is column t of the
// inverse.
void INVERT_MATRIX(const float* matrix, float* inverse, int n, float& det, bool& ok) {
    ok = false;
    if (n < 1) return;
    const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::vector<float> lu(nn, 0.0f);
    LUDECOMP(matrix, lu.data(), n, det, ok);
    if (!ok) return;
    auto L = [&](int i, int j) { return lu[MATRIX_AT(i, j, n)]; };
    const auto& U = L;   // both triangles share one array
    std::vector<float> result(nn, 0.0f), y(static_cast<std::size_t>(n) + 1), x(y.size());
    for (int t = 1; t <= n; ++t) {
        auto e = [t](int i) { return i == t ? 1.0f : 0.0f; };
        y[1] = e(1);
        for (int i = 2; i <= n; ++i) {
            float s = 0.0f;
            for (int k = 1; k <= i - 1; ++k) s = ADD_PRODUCT(s, y[static_cast<std::size_t>(k)], L(i, k));
            y[static_cast<std::size_t>(i)] = e(i) - s;
        }
        // Dividing by U's diagonal relies on ok: a zero there would have made the determinant 0 or
        // NaN.
        x[static_cast<std::size_t>(n)] = y[static_cast<std::size_t>(n)] / U(n, n);
        for (int i = n - 1; i >= 1; --i) {
            float s = 0.0f;
            for (int k = i + 1; k <= n; ++k) s = ADD_PRODUCT(s, x[static_cast<std::size_t>(k)], U(i, k));
            x[static_cast<std::size_t>(i)] = (y[static_cast<std::size_t>(i)] - s) * (1.0f / U(i, i));
        }
        for (int i = 1; i <= n; ++i) result[MATRIX_AT(i, t, n)] = x[static_cast<std::size_t>(i)];
    }
    // Copied only at the end, after the last read of matrix, so both pointers may name the same
    // array.
    for (std::size_t k = 0; k < nn; ++k) inverse[k] = result[k];
}

bool GAUSSJ(double* a, int n, double* b, int m) {
    if (n < 1) return false;
    auto A = [&](int i, int j) -> double& { return a[MATRIX_AT(i, j, n)]; };
    auto B = [&](int i, int j) -> double& { return b[MATRIX_AT(i, j, n)]; };
    const std::size_t sz = static_cast<std::size_t>(n) + 1;
    std::vector<int> ipiv(sz, 0), indxr(sz, 0), indxc(sz, 0);
    for (int s = 1; s <= n; ++s) {
        double big = 0.0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            // The row exchange puts each pivot on the diagonal, so one flag marks both its row and
            // its column as used.
            if (ipiv[static_cast<std::size_t>(j)] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[static_cast<std::size_t>(k)] != 0) continue;
                // With big starting at 0, >= also accepts a zero, so an all-zero remainder still
                // yields a position and ends at the zero-pivot test.
                if (std::fabs(A(j, k)) >= big) {   // equal values: the later one wins
                    big = std::fabs(A(j, k));
                    irow = j;
                    icol = k;
                }
            }
        }
        if (icol == 0) return false;   // every candidate was not a number
        ++ipiv[static_cast<std::size_t>(icol)];
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) std::swap(A(irow, l), A(icol, l));
            for (int l = 1; l <= m; ++l) std::swap(B(irow, l), B(icol, l));
        }
        indxr[static_cast<std::size_t>(s)] = irow;
        indxc[static_cast<std::size_t>(s)] = icol;
        if (A(icol, icol) == 0.0) return false;
        const double p = 1.0 / A(icol, icol);
        // The pivot's cell is reused for the inverse: set to 1, then scaled, it becomes p (pivot 4
        // leaves 0.25).
        A(icol, icol) = 1.0;
        for (int l = 1; l <= n; ++l) A(icol, l) *= p;
        for (int l = 1; l <= m; ++l) B(icol, l) *= p;
        for (int r = 1; r <= n; ++r) {
            if (r == icol) continue;
            const double f = A(r, icol);
            // Cleared after f is saved, so the subtraction leaves -p*f here: with p = 0.25 and f =
            // 2, -0.5.
            A(r, icol) = 0.0;
            for (int l = 1; l <= n; ++l) A(r, l) -= A(icol, l) * f;
            for (int l = 1; l <= m; ++l) B(r, l) -= B(icol, l) * f;
        }
    }
    // Row exchanges made on the way become column exchanges of the inverse, undone last to first.
    // b needs none, as its rows were exchanged along with a's.
    for (int s = n; s >= 1; --s) {
        const int r = indxr[static_cast<std::size_t>(s)], c = indxc[static_cast<std::size_t>(s)];
        if (r != c)
            for (int k = 1; k <= n; ++k) std::swap(A(k, r), A(k, c));
    }
    return true;
}

bool INVERT_GAUSSJ(const float* matrix, float* inverse, int n) {
    if (n < 1) return false;
    const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::vector<double> work(nn), kept(nn), rhs(nn, 0.0);
    // GAUSSJ overwrites work, so kept holds the input for the check below.
    for (std::size_t k = 0; k < nn; ++k) work[k] = kept[k] = static_cast<double>(matrix[k]);
    for (int i = 1; i <= n; ++i) rhs[MATRIX_AT(i, i, n)] = 1.0;
    const bool finished = GAUSSJ(work.data(), n, rhs.data(), n);
    for (std::size_t k = 0; k < nn; ++k) inverse[k] = static_cast<float>(work[k]);
    if (!finished) return false;
    // The limit is absolute for each element: 1.000002 on the diagonal fails, 0.0000005 off it
    // passes.
    const double tol = static_cast<double>(1.0e-6f);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            double p = 0.0;
            for (int k = 1; k <= n; ++k) p += kept[MATRIX_AT(i, k, n)] * work[MATRIX_AT(k, j, n)];
            const double off = i == j ? p - 1.0 : p;
            // Written so that a product that is not a number (or infinite) fails.
            if (!(std::fabs(off) <= tol)) return false;
        }
    }
    return true;
}
