/*
 * Puts a spectrum on an evenly spaced grid and scales it, in three steps joined by one number. The
 * capacity from GRID_CAPACITY goes into FILL_INT_DATA as n, comes back as the rows in use, and
 * then bounds NORMALIZE_INT_DATA. A capacity of 0 passes through both later steps and leaves the
 * table untouched.
 */
#include "raman-search/InterpAndNorm.h"

#include <cmath>

int GRID_CAPACITY(float x_first, float x_last, float factor) {
    const float rows = factor * (x_last - x_first) + 10.0f;
    // Both tests are negated so that a NaN fails them; they precede the cast because converting a
    // float outside the range of int is undefined.
    if (!(rows >= 1.0f) || !(rows <= static_cast<float>(MAX_GRID_ROWS))) return 0;
    return static_cast<int>(rows);
}

void FILL_INT_DATA(const float* x, const float* y, int numdata, INT_TABLE& interp, int& n,
                   float step) {
    const int capacity = n;
    n = 0;
    if (capacity < 1 || numdata < 1 || !(step > 0.0f)) return;
    const float x1 = x[0];
    const float xlast = x[numdata - 1];
    if (!std::isfinite(x1) || !std::isfinite(xlast)) return;
    interp.X.assign(static_cast<std::size_t>(capacity), 0.0f);
    interp.Y.assign(static_cast<std::size_t>(capacity), 0.0f);

    float g = std::floor(x1);
    if (step == 2.0f) {
        while (std::fmod(g, 2.0f) != 0.0f) g = g + 1.0f;
    }
    while (g < x1) g = g + step;
    // The first point is stored without a test against xlast, so a single data point still yields
    // one row.
    interp.X[0] = g;
    n = 1;
    while (n < capacity) {
        const float next = interp.X[static_cast<std::size_t>(n - 1)] + step;
        if (!(next < xlast)) break;
        interp.X[static_cast<std::size_t>(n)] = next;
        ++n;
    }

    // j only moves forward, which is why x must ascend; rows never reached keep the 0 from assign.
    int j = 0;
    for (int i = 0; i + 1 < numdata && j < n; ++i) {
        const float xa = x[i], xb = x[i + 1];
        const float gj = interp.X[static_cast<std::size_t>(j)];
        if (!(xa <= gj && gj < xb)) continue;   // also an interval of zero width
        const float s = (y[i + 1] - y[i]) / (xb - xa);
        const float b = y[i + 1] - s * xb;      // anchored on the right-hand point
        while (j < n) {
            const float g2 = interp.X[static_cast<std::size_t>(j)];
            if (!(xa <= g2 && g2 < xb)) break;
            interp.Y[static_cast<std::size_t>(j)] = s * g2 + b;
            ++j;
        }
    }
}

void NORMALIZE_INT_DATA(INT_TABLE& interp, int n) {
    if (n <= 0) return;
    float sum = 0.0f;
    for (int j = 0; j < n; ++j) {
        const float v = interp.Y[static_cast<std::size_t>(j)];
        sum = sum + v * v;
    }
    const float len = std::sqrt(sum);
    if (len == 0.0f) return;   // a zero vector stays zero rather than 0/0
    for (int j = 0; j < n; ++j) {
        float& v = interp.Y[static_cast<std::size_t>(j)];
        v = (10.0f * v) / len;
    }
}
