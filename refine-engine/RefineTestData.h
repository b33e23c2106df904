// Synthetic reflections for the refinement tests and benchmark: d-spacings computed from
// a direct cell through Cartesian basis vectors (independently of the engine's metric),
// and input texts built from them.
#pragma once
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace refine_test {

struct CELL { double a, b, c, alpha, beta, gamma; };
struct HKL3 { int h, k, l; };

inline constexpr double PI = 3.14159265358979323846;

// d of h k l: the reciprocal vector h a* + k b* + l c* from the cross products of the
// direct basis vectors.
inline double D_OF(const CELL& cell, HKL3 r) {
    const double al = cell.alpha * PI / 180.0, be = cell.beta * PI / 180.0, ga = cell.gamma * PI / 180.0;
    const double A[3] = {cell.a, 0.0, 0.0};
    const double B[3] = {cell.b * std::cos(ga), cell.b * std::sin(ga), 0.0};
    const double cx = cell.c * std::cos(be);
    const double cy = cell.c * (std::cos(al) - std::cos(be) * std::cos(ga)) / std::sin(ga);
    const double C[3] = {cx, cy, std::sqrt(cell.c * cell.c - cx * cx - cy * cy)};
    auto cross = [](const double* u, const double* v, double* w) {
        w[0] = u[1] * v[2] - u[2] * v[1];
        w[1] = u[2] * v[0] - u[0] * v[2];
        w[2] = u[0] * v[1] - u[1] * v[0];
    };
    double bc[3], ca[3], ab[3];
    cross(B, C, bc);
    cross(C, A, ca);
    cross(A, B, ab);
    const double volume = A[0] * bc[0] + A[1] * bc[1] + A[2] * bc[2];
    double g[3];
    for (int i = 0; i < 3; ++i) g[i] = (r.h * bc[i] + r.k * ca[i] + r.l * ab[i]) / volume;
    return 1.0 / std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
}

inline double TWO_THETA_OF(double d, double wavelength) {
    return 2.0 * std::asin(wavelength / (2.0 * d)) * 180.0 / PI;
}

// Shortest text that reads back to the same double, cut to the engine's 16 characters.
inline std::string NUMBER_TEXT(double v, int decimals = -1) {
    char buf[64];
    if (decimals < 0) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 12);
        std::string s(buf, r.ptr);
        return s.substr(0, 16);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

// The n lowest-angle reflections below max_tt at the wavelength, h, k, l in -range..range,
// one of each +/- pair, in order of rising 2-theta (ties in a fixed order).
inline std::vector<HKL3> INDICES(const CELL& cell, int range, double wavelength, double max_tt, std::size_t n) {
    std::vector<HKL3> out;
    for (int l = 0; l <= range; ++l)
        for (int k = -range; k <= range; ++k)
            for (int h = -range; h <= range; ++h) {
                if (l == 0 && (k < 0 || (k == 0 && h <= 0))) continue;
                const double d = D_OF(cell, {h, k, l});
                if (wavelength / (2.0 * d) >= std::sin(max_tt / 2.0 * PI / 180.0)) continue;
                out.push_back({h, k, l});
            }
    std::stable_sort(out.begin(), out.end(),
                     [&](const HKL3& x, const HKL3& y) { return D_OF(cell, x) > D_OF(cell, y); });
    if (out.size() > n) out.resize(n);
    return out;
}

// A 2-theta input file: three wavelengths as the refinement tab writes them, every line
// on wavelength 2, observed 2-theta = true 2-theta - zero_offset.
inline std::string TWO_THETA_FILE(const std::string& title, const std::string& system, const CELL& cell,
                                  const std::vector<HKL3>& refl, double zero_offset, int decimals = -1) {
    const double w1 = 1.540562, w2 = 1.544390;
    std::string s = title + "\r\n" + system + "\r\n1.541838 1.540562 1.544390\r\n";
    for (const HKL3& r : refl) {
        const double tt = TWO_THETA_OF(D_OF(cell, r), w1) - zero_offset;
        s += NUMBER_TEXT(tt, decimals) + " " + std::to_string(r.h) + " " + std::to_string(r.k) + " " +
             std::to_string(r.l) + " 2\r\n";
    }
    (void)w2;
    return s;
}

inline std::string D_FILE(const std::string& title, const std::string& system, const CELL& cell,
                          const std::vector<HKL3>& refl, int decimals = -1) {
    std::string s = title + "\r\n" + system + "\r\n";
    for (const HKL3& r : refl)
        s += NUMBER_TEXT(D_OF(cell, r), decimals) + " " + std::to_string(r.h) + " " + std::to_string(r.k) + " " +
             std::to_string(r.l) + "\r\n";
    return s;
}

}  // namespace refine_test
