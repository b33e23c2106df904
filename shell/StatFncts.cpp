#include "shell/StatFncts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <vector>

#include "shell/Veldrimaxglobals.h"

namespace {

// Exact decimal digits of a finite real: value = 0.d1d2d3... * 10^exp10, digits
// without leading zeros (empty for zero). A float converts to double exactly, and
// to_chars with enough precision gives every digit that rounding can reach.
struct DECIMAL {
    bool negative = false;
    std::string digits;
    int exp10 = 0;
};

DECIMAL EXACT_DECIMAL(double value) {
    DECIMAL d;
    d.negative = std::signbit(value);
    const double v = std::fabs(value);
    if (v == 0.0) return d;
    char buf[200];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 160);
    std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, e);
    mant.erase(1, 1);   // drop the point: d.ddd -> dddd
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    d.digits = mant;
    d.exp10 = exponent + 1;
    return d;
}

// Keeps the first n digits (n >= 0), rounding halves away from zero; may carry into a
// new leading digit, which raises exp10.
void ROUND_DIGITS(DECIMAL& d, int n) {
    if (n < 0) { d.digits.clear(); return; }
    if (static_cast<int>(d.digits.size()) <= n) return;
    const bool up = d.digits[static_cast<std::size_t>(n)] >= '5';
    d.digits.resize(static_cast<std::size_t>(n));
    if (up) {
        int i = n - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            d.exp10 += 1;
        } else {
            d.digits[static_cast<std::size_t>(i)]++;
        }
        if (n == 0) d.digits.assign(1, '1');   // not = "1": GCC 12 warns falsely on it
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

char DIGIT_AT(const DECIMAL& d, int i) {   // i from 0
    return (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[static_cast<std::size_t>(i)] : '0';
}

std::string NON_FINITE_TEXT(float value) {
    if (std::isnan(value)) return "NaN";
    return value < 0.0f ? "-Infinity" : "Infinity";
}

}  // namespace

std::string FREE_FORM_TEXT(float value) {
    if (!std::isfinite(value)) return NON_FINITE_TEXT(value);
    DECIMAL d = EXACT_DECIMAL(static_cast<double>(value));
    ROUND_DIGITS(d, 7);
    std::string s = d.negative && !d.digits.empty() ? "-" : (d.negative ? "-" : "");
    if (d.digits.empty()) return "0.0000000E+00";   // zero, also negative zero
    // rounded magnitude m = 0.d1..d7 * 10^exp10: fixed form for 0.1 <= m < 10^7
    if (d.exp10 >= 0 && d.exp10 <= 7) {
        const int int_digits = d.exp10;
        if (int_digits == 0) s += "0";
        for (int i = 0; i < int_digits; ++i) s += DIGIT_AT(d, i);
        s += '.';
        for (int i = int_digits; i < 7; ++i) s += DIGIT_AT(d, i);
        return s;
    }
    s += "0.";
    for (int i = 0; i < 7; ++i) s += DIGIT_AT(d, i);
    const int e = d.exp10;
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    s += buf;
    return s;
}

std::string FREE_FORM_REAL(float value) {
    const std::string t = FREE_FORM_TEXT(value);
    const bool fixed = t.find('E') == std::string::npos && std::isfinite(value);
    if (fixed) {
        std::string f = t.size() < 11 ? std::string(11 - t.size(), ' ') + t : t;
        return f + "    ";
    }
    return t.size() < 15 ? std::string(15 - t.size(), ' ') + t : t;
}

std::string FREE_FORM_INT(long long value) {
    std::string t = std::to_string(value);
    return t.size() < 12 ? std::string(12 - t.size(), ' ') + t : t;
}

std::string FREE_FORM_FLAG(bool value) { return value ? " T" : " F"; }

FLOAT_SIZE GET_FLOAT_SIZE(float value, int max_decimals) {
    const std::string t = FREE_FORM_TEXT(value);
    int L = static_cast<int>(t.size());
    if (L > 25) L = 25;
    const std::size_t dot = t.find('.');
    const int P = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
    if (max_decimals != -1 && L - P > max_decimals) L = P + (max_decimals < 0 ? 0 : max_decimals);
    return FLOAT_SIZE{L, L - P};
}

namespace {

// Fixed-point text of exact decimal digits (see FORMAT_FIXED).
std::string FIXED_FROM_DECIMAL(DECIMAL d, int width, int decimals) {
    // keep the digits down to 10^-decimals: that is exp10 + decimals digits
    ROUND_DIGITS(d, d.exp10 + decimals);
    std::string s;
    if (d.negative && !d.digits.empty()) s += '-';
    if (d.digits.empty() || d.exp10 <= 0) {
        s += '0';
    } else {
        for (int i = 0; i < d.exp10; ++i) s += DIGIT_AT(d, i);
    }
    s += '.';
    for (int k = 1; k <= decimals; ++k) {
        // the digit worth 10^-k is digit index exp10 + k - 1
        s += d.digits.empty() ? '0' : DIGIT_AT(d, d.exp10 + k - 1);
    }
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

}  // namespace

std::string FORMAT_FIXED(float value, int width, int decimals) {
    if (width <= 0) return {};
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
    return FIXED_FROM_DECIMAL(EXACT_DECIMAL(static_cast<double>(value)), width, decimals);
}

std::string FORMAT_FIXED64(double value, int width, int decimals) {
    if (width <= 0) return {};
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
    return FIXED_FROM_DECIMAL(EXACT_DECIMAL(value), width, decimals);
}

std::string FLOAT_TEXT(float value, int max_decimals) {
    const FLOAT_SIZE f = GET_FLOAT_SIZE(value, max_decimals);
    if (!std::isfinite(value)) return FREE_FORM_TEXT(value);
    return FORMAT_FIXED(value, f.width, f.decimals);
}

// ---- Statistics and the noise level ----------------------------------------------------

namespace {
// sum + a*b: exact product, the sum rounded to 32 bits (not std::fma, whose Windows
// runtime version is not correctly rounded).
inline float ADD_PRODUCT(float sum, float a, float b) {
    return static_cast<float>(static_cast<double>(sum) + static_cast<double>(a) * static_cast<double>(b));
}
}  // namespace

void GET_AVG_AND_STDDEV(const float* values, int n, float& mean, float& stddev) {
    if (n < 1) return;
    const float count = static_cast<float>(n);
    float s1 = 0.0f, s2 = 0.0f;
    for (int i = 0; i < n; ++i) s1 += values[i];
    const float avg = s1 / count;
    for (int i = 0; i < n; ++i) s2 = ADD_PRODUCT(s2, values[i], values[i]);
    const float m2 = s2 / count;
    mean = avg;
    stddev = std::sqrt(std::fabs(m2 - avg * avg));
}

void CALCULATE_LST_SQRS(const float* points, int n, float& slope, float& intercept) {
    if (n < 1) return;
    const float* x = points;
    const float* y = points + n;
    float sx = 0.0f, sy = 0.0f, sxy = 0.0f, sxx = 0.0f;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy = ADD_PRODUCT(sxy, x[i], y[i]);
        sxx = ADD_PRODUCT(sxx, x[i], x[i]);
    }
    // Each expression is formed from exact products and rounded to 32 bits once.
    const double dn = static_cast<double>(n);
    const float d = static_cast<float>(dn * static_cast<double>(sxx) - static_cast<double>(sx) * static_cast<double>(sx));
    if (d == 0.0f) return;
    const float num_slope =
        static_cast<float>(dn * static_cast<double>(sxy) - static_cast<double>(sx) * static_cast<double>(sy));
    const float num_icpt = static_cast<float>(static_cast<double>(sy) * static_cast<double>(sxx) -
                                              static_cast<double>(sx) * static_cast<double>(sxy));
    slope = num_slope / d;
    intercept = num_icpt / d;
}

void FIND_NOISE_STDDEV(float& noise, float& mean_intensity) {
    if (NUM_SPECTRA < 1 || PRIMARY_SPEC < 1 || PRIMARY_SPEC > NUM_SPECTRA) return;
    const std::size_t p = SLOT(PRIMARY_SPEC);
    const auto& S = SPECDATA;
    if (p >= S.X.size() || p >= S.Y.size() || p >= S.NUMDATA.size()) return;
    // Never trust the count beyond the points that are really there.
    const std::size_t have = std::min(S.X[p].size(), S.Y[p].size());
    const int n = static_cast<int>(std::min<std::size_t>(have, static_cast<std::size_t>(std::max(S.NUMDATA[p], 0))));
    // With 2 points or fewer no segment length above 2 exists: halving would never end.
    if (n <= 2) return;
    const float* xs = S.X[p].data();
    const float* ys = S.Y[p].data();

    auto seg_len = [n] { return static_cast<int>(std::lround(static_cast<float>(n) / static_cast<float>(NOISE_SEGMENTS))); };
    int len = seg_len();
    while (len <= 2) {
        NOISE_SEGMENTS = static_cast<int>(std::lround(static_cast<float>(NOISE_SEGMENTS) / 2.0f));
        len = seg_len();
    }

    std::vector<float> table(2 * static_cast<std::size_t>(len));
    float sum = 0.0f;
    for (int s = 0; s < NOISE_SEGMENTS; ++s) {
        const int first = len * s;
        const int count = std::min(len, n - first);   // the last segments are cut at point n
        if (count <= 0) continue;
        float* tx = table.data();
        float* ty = table.data() + count;
        for (int k = 0; k < count; ++k) {
            tx[k] = xs[first + k];
            ty[k] = ys[first + k];
        }
        float slope = 0.0f, intercept = 0.0f;
        CALCULATE_LST_SQRS(table.data(), count, slope, intercept);
        for (int k = 0; k < count; ++k) {
            const float fitted = static_cast<float>(static_cast<double>(intercept) +
                                                    static_cast<double>(tx[k]) * static_cast<double>(slope));
            ty[k] = ty[k] - fitted;
        }
        float avg = 0.0f, sd = 0.0f;
        GET_AVG_AND_STDDEV(ty, count, avg, sd);
        sum += sd;
    }
    float total = 0.0f;
    for (int i = 0; i < n; ++i) total += ys[i];
    mean_intensity = total / static_cast<float>(n);
    noise = sum / static_cast<float>(NOISE_SEGMENTS);
}
