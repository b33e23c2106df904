// Single-peak profile fit: the profile model with its analytic derivatives, the
// chi-square with curvature and gradient, and the Levenberg-Marquardt iteration.
// All arithmetic is 32-bit on purpose (fits are compared with values users have seen);
// only the inversion works on 64-bit copies.
#include "peak-fit/DataModeling.h"

#include "shell/MatrixFncts.h"
#include "shell/Veldrimaxglobals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

FIT_STATE_RECORD FIT;                 // the program's one fit state
FIT_MESSAGE_HANDLER MESSAGE_HANDLER;  // installed by the GUI

constexpr float PI32 = 3.1415927f;
constexpr long long FIRST_CAP = 30000;

void SHOW_NO_SOLUTION(bool show) {
    if (show && MESSAGE_HANDLER) MESSAGE_HANDLER(FIT_MESSAGE::ERROR_OK, TXT_FIT_NO_SOLUTION, TTL_FIT_NO_SOLUTION);
}

bool ASK_KEEP_GOING(long long cap) {
    return MESSAGE_HANDLER && MESSAGE_HANDLER(FIT_MESSAGE::QUESTION_YES_NO, KEEP_GOING_TEXT(cap), TTL_KEEP_GOING);
}

bool ALL_FINITE(std::span<const float> v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

bool DATA_FITS(std::span<const float> x, std::span<const float> y, std::span<const float> sd) {
    return y.size() == x.size() && sd.size() == x.size();
}

bool WORKSPACE_FITS(int npar) {
    const auto n = static_cast<std::size_t>(npar);
    return FIT.MADE && FIT.NPAR == npar && FIT.BETA_VECTOR.size() == n && FIT.ALPHA_MATRIX.size() == n * n &&
           FIT.ALPHA_ADJUST.size() == n * n && FIT.ALPHA_INVERSE.size() == n * n;
}

}   // namespace

std::string KEEP_GOING_TEXT(long long cap) {
    return "No convergence after " + std::to_string(cap) + " iterations. Keep Going?";
}

void SET_FIT_MESSAGE_HANDLER(FIT_MESSAGE_HANDLER handler) { MESSAGE_HANDLER = std::move(handler); }

const FIT_STATE_RECORD& FIT_STATE() { return FIT; }

void FREE_FIT_STATE() { FIT = FIT_STATE_RECORD{}; }

float KALPHA2_OFFSET(float two_theta, float wave1, float wave2) {
    // A fit asks for the offsets of its lines at every point of its window, and the sine
    // and arc sine of the Windows build's library cost more than the rest of the profile:
    // the last few answers are kept, one per line of a fit of several (an answer is taken
    // only for the very same bits of the arguments, so it is the one computed).
    struct ANSWER {
        std::uint32_t two_theta = 0, wave1 = 0, wave2 = 0;
        float offset = 0.0f;
        bool made = false;
    };
    constexpr std::size_t KEPT = 4;
    thread_local std::array<ANSWER, KEPT> kept;
    thread_local std::size_t next = 0;
    ANSWER asked;
    asked.two_theta = std::bit_cast<std::uint32_t>(two_theta);
    asked.wave1 = std::bit_cast<std::uint32_t>(wave1);
    asked.wave2 = std::bit_cast<std::uint32_t>(wave2);
    for (const ANSWER& a : kept)
        if (a.made && a.two_theta == asked.two_theta && a.wave1 == asked.wave1 && a.wave2 == asked.wave2)
            return a.offset;
    // Bragg's law for both lines: sin(t2) = k sin(t1) with k = wave2 / wave1. Taking
    // x2 = (2/r) asin(wave2 / (2 d)) and subtracting a3 loses about 1e-6 degree to
    // rounding near 60 degrees, enough to move the fitted width of a narrow doublet in
    // its fifth digit (and differently in each build). The difference of the angles
    // comes without cancellation from
    //   sin(t2 - t1) = s (k c1 - c2) = s (k^2 - 1) / (k c1 + c2),   s = sin t1, c = cos t.
    const float r = PI32 / 180.0f;
    const float half = r * two_theta * 0.5f;
    const float s = std::sin(half), c1 = std::cos(half);
    const float k = wave2 / wave1;
    const float ks = k * s;
    const float c2 = std::sqrt(1.0f - ks * ks);   // NaN: no K-alpha-2 reflection
    const float k2m1 = (wave2 - wave1) * (wave2 + wave1) / (wave1 * wave1);
    asked.offset = (2.0f / r) * std::asin(s * k2m1 / (k * c1 + c2));
    asked.made = true;
    kept[next] = asked;
    next = (next + 1) % KEPT;
    return asked.offset;
}

float KALPHA2_POSITION(float two_theta, float wave1, float wave2) {
    return two_theta + KALPHA2_OFFSET(two_theta, wave1, wave2);
}

void PEAK_PROFILE(int shape, int kind, float wave1, float wave2, float& y, std::span<float> dyda, float x,
                  std::span<const float> parms, int na) {
    for (int i = 0; i < na && static_cast<std::size_t>(i) < dyda.size(); ++i) dyda[static_cast<std::size_t>(i)] = 0.0f;
    y = 0.0f;
    if (na != 4 || dyda.size() < 4 || parms.size() < 4) return;
    if ((shape != PEAK_SHAPE_GAUSS && shape != PEAK_SHAPE_LORENTZ) ||
        (kind != DOUBLET_SINGLET && kind != DOUBLET_KALPHA))
        return;
    const float a1 = parms[0], a2 = parms[1], a3 = parms[2], a4 = parms[3];
    const float two_pi = PI32 + PI32;
    const float offset = kind == DOUBLET_KALPHA ? KALPHA2_OFFSET(a3, wave1, wave2) : 0.0f;

    if (shape == PEAK_SHAPE_GAUSS && kind == DOUBLET_SINGLET) {
        const float u = (x - a3) / a2;
        const float e = std::exp(-(u * u));
        const float g = a1 * e;
        y = g + a4;
        dyda[0] = e;
        dyda[1] = g * (u * u) * (2.0f / a2);
        dyda[2] = 2.0f * g * (x - a3) / (a2 * a2);
    } else if (shape == PEAK_SHAPE_GAUSS) {
        const float dx2 = (x - a3) - offset;   // x minus the second position
        const float u1 = (x - a3) / a2, u2 = dx2 / a2;
        const float e1 = std::exp(-(u1 * u1)), e2 = std::exp(-(u2 * u2));
        y = a1 * e1 + 0.5f * a1 * e2 + a4;
        dyda[0] = e1 + 0.5f * e2;
        dyda[1] = (2.0f / a2) * (u1 * u1) * a1 * e1 + (1.0f / a2) * (u2 * u2) * a1 * e2;
        // The second peak moves one for one with a3.
        dyda[2] = 2.0f * a1 * e1 * (x - a3) / (a2 * a2) + a1 * e2 * dx2 / (a2 * a2);
    } else if (kind == DOUBLET_SINGLET) {
        const float h = 0.5f * a2;
        const float q = h * h + (x - a3) * (x - a3);
        const float l = (a2 / two_pi) / q;
        y = a1 * l + a4;
        dyda[0] = l;
        dyda[1] = a1 * (l / a2 - h * l / q);
        dyda[2] = 2.0f * a1 * (x - a3) * l / q;
    } else {
        const float h = 0.5f * a2;
        const float q1 = h * h + (x - a3) * (x - a3);
        const float dx2 = (x - a3) - offset;
        const float q2 = h * h + dx2 * dx2;
        const float l1 = (a2 / two_pi) / q1, l2 = (a2 / two_pi) / q2;
        const float p = l1 + 0.5f * l2;
        y = a1 * p + a4;
        dyda[0] = p;
        dyda[1] = a1 * (p / a2 - h * (l1 / q1 + 0.5f * l2 / q2));
        dyda[2] = 2.0f * a1 * ((x - a3) * l1 / q1 + 0.5f * dx2 * l2 / q2);
    }
    dyda[3] = 1.0f;
}

void COMMON_PEAK_FIT_FUNCS(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na) {
    PEAK_PROFILE(PREFERENCES.PEAK_SHAPE, PREFERENCES.DOUBLET_MODE, PREFERENCES.WAVELENGTH1, PREFERENCES.WAVELENGTH2,
                 y, dyda, x, parms, na);
}

void PEAKS_FIT_FUNCS(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na) {
    LINES_SHARING_A_WIDTH(COMMON_PEAK_FIT_FUNCS, y, dyda, x, parms, na);
}

void LINES_SHARING_A_WIDTH(FIT_MODEL line, float& y, std::span<float> dyda, float x, std::span<const float> parms,
                           int na) {
    for (int i = 0; i < na && static_cast<std::size_t>(i) < dyda.size(); ++i) dyda[static_cast<std::size_t>(i)] = 0.0f;
    y = 0.0f;
    const auto n = static_cast<std::size_t>(na);
    if (na < 4 || na % 2 != 0 || dyda.size() < n || parms.size() < n) return;
    const float first[4] = {parms[0], parms[1], parms[2], parms[3]};
    float d[4] = {};
    line(y, std::span<float>(d), x, std::span<const float>(first), 4);
    dyda[0] = d[0];
    dyda[1] = d[1];
    dyda[2] = d[2];
    dyda[3] = d[3];
    for (std::size_t k = 4; k + 1 < n; k += 2) {
        const float more[4] = {parms[k], parms[1], parms[k + 1], 0.0f};
        float yk = 0.0f;
        line(yk, std::span<float>(d), x, std::span<const float>(more), 4);
        y += yk;
        dyda[1] += d[1];
        dyda[k] = d[0];
        dyda[k + 1] = d[2];
    }
}

float CALC_CHI(std::span<const float> x, std::span<const float> y, std::span<const float> std_dev,
               std::span<float> alpha, std::span<float> beta, std::span<const float> parms, int npar,
               FIT_MODEL model) {
    const auto np = static_cast<std::size_t>(npar > 0 ? npar : 0);
    if (alpha.size() < np * np || beta.size() < np || parms.size() < np || !DATA_FITS(x, y, std_dev))
        return std::nanf("");
    for (std::size_t k = 0; k < np * np; ++k) alpha[k] = 0.0f;
    for (std::size_t k = 0; k < np; ++k) beta[k] = 0.0f;
    float chi = 0.0f;
    float dyda_small[8];
    std::vector<float> dyda_big;
    std::span<float> dyda(dyda_small, np);
    if (np > 8) {
        dyda_big.assign(np, 0.0f);
        dyda = dyda_big;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        float ymod = 0.0f;
        model(ymod, dyda, x[i], parms.first(np), npar);
        const float dy = y[i] - ymod;
        const float sigma = std_dev[i] > 1.0e-9f ? std_dev[i] : 1.0e-9f;   // NaN lands on the floor too
        const float w = 1.0f / (sigma * sigma);
        for (std::size_t j = 0; j < np; ++j) {
            const float t = dyda[j] * w;
            for (std::size_t k = 0; k <= j; ++k) alpha[k * np + j] += t * dyda[k];
            beta[j] += dy * t;
        }
        chi += dy * dy * w;
    }
    for (std::size_t j = 0; j < np; ++j)
        for (std::size_t k = 0; k < j; ++k) alpha[j * np + k] = alpha[k * np + j];
    return chi;
}

namespace {

enum class TRIAL { MADE, NOT_A_NUMBER, NO_INVERSE };

// Damps the curvature matrix, inverts it, steps and evaluates the trial. NO_INVERSE ends
// the fit. NOT_A_NUMBER is a trial whose model or chi-square is no finite number (a doublet
// stepped beyond the last K-alpha-2 reflection, a width of zero): the caller rejects it,
// and the gradient it would have left is put back, so the next, more damped step goes the
// same way from the accepted set.
TRIAL TRIAL_STEP(std::span<const float> x, std::span<const float> y, std::span<const float> sd,
                 std::span<const float> parms, std::vector<float>& parms_itr, std::vector<float>& beta_kept,
                 int npar, FIT_MODEL model, bool show) {
    const auto np = static_cast<std::size_t>(npar);
    for (std::size_t i = 0; i < np; ++i)
        FIT.ALPHA_ADJUST[i * np + i] = (1.0f + FIT.FIT_LAMBDA) * FIT.ALPHA_MATRIX[i * np + i];
    if (!INVERT_GAUSSJ(FIT.ALPHA_ADJUST.data(), FIT.ALPHA_INVERSE.data(), npar)) {
        SHOW_NO_SOLUTION(show);
        return TRIAL::NO_INVERSE;
    }
    for (std::size_t i = 0; i < np; ++i) {
        float da = 0.0f;
        for (std::size_t j = 0; j < np; ++j) da += FIT.ALPHA_INVERSE[j * np + i] * FIT.BETA_VECTOR[j];
        parms_itr[i] = parms[i] + da;
    }
    beta_kept = FIT.BETA_VECTOR;
    FIT.CHI_SQUARE_TRY = CALC_CHI(x, y, sd, FIT.ALPHA_ADJUST, FIT.BETA_VECTOR, parms_itr, npar, model);
    if (!std::isfinite(FIT.CHI_SQUARE_TRY) || !ALL_FINITE(parms_itr)) {
        FIT.BETA_VECTOR = beta_kept;
        return TRIAL::NOT_A_NUMBER;
    }
    return TRIAL::MADE;
}

bool START_FIT(std::span<const float> x, std::span<const float> y, std::span<const float> sd,
               std::span<const float> parms, int npar, FIT_MODEL model) {
    if (npar <= 0) return false;
    const auto np = static_cast<std::size_t>(npar);
    FIT = FIT_STATE_RECORD{};
    FIT.NPAR = npar;
    FIT.ALPHA_MATRIX.assign(np * np, 0.0f);
    FIT.ALPHA_ADJUST.assign(np * np, 0.0f);
    FIT.ALPHA_INVERSE.assign(np * np, 0.0f);
    FIT.BETA_VECTOR.assign(np, 0.0f);
    FIT.MADE = true;
    if (parms.size() < np || !DATA_FITS(x, y, sd)) {
        FIT.MADE = false;   // nothing to iterate on
        return false;
    }
    FIT.CHI_SQUARE = CALC_CHI(x, y, sd, FIT.ALPHA_MATRIX, FIT.BETA_VECTOR, parms, npar, model);
    FIT.ALPHA_ADJUST = FIT.ALPHA_MATRIX;
    FIT.FIT_LAMBDA = 0.001f;
    return true;
}

bool ITERATE_FIT(std::span<const float> x, std::span<const float> y, std::span<const float> sd, float tol,
                 std::span<float> parms, int npar, FIT_MODEL model, bool show) {
    if (npar <= 0 || !WORKSPACE_FITS(npar) || parms.size() < static_cast<std::size_t>(npar) || !DATA_FITS(x, y, sd))
        return false;
    const auto np = static_cast<std::size_t>(npar);
    FIT.PASSES = 0;
    long long cap = FIRST_CAP;
    if (!std::isfinite(FIT.CHI_SQUARE) || !ALL_FINITE(parms.first(np))) {   // start values give no number
        SHOW_NO_SOLUTION(show);
        return false;
    }
    std::vector<float> parms_itr(np), beta_kept(np);
    TRIAL trial = TRIAL_STEP(x, y, sd, parms, parms_itr, beta_kept, npar, model, show);
    for (;;) {
        // A trial without a number never ends the loop as if converged: it is rejected.
        while (trial != TRIAL::NO_INVERSE &&
               (trial == TRIAL::NOT_A_NUMBER || std::fabs(FIT.CHI_SQUARE_TRY - FIT.CHI_SQUARE) > tol) &&
               FIT.PASSES < cap) {
            ++FIT.PASSES;
            if (trial == TRIAL::MADE && FIT.CHI_SQUARE_TRY < FIT.CHI_SQUARE) {   // accept
                FIT.CHI_SQUARE = FIT.CHI_SQUARE_TRY;
                // Sunk to zero, the damping could never grow again: a step rejected after a
                // long run of accepted ones would be tried undamped until the cap.
                FIT.FIT_LAMBDA = std::max(FIT.FIT_LAMBDA / 10.0f, std::numeric_limits<float>::denorm_min());
                for (std::size_t i = 0; i < np; ++i) parms[i] = parms_itr[i];
                FIT.ALPHA_MATRIX = FIT.ALPHA_ADJUST;
            } else {   // reject; the gradient of a rejected finite trial stays, as it always has
                FIT.FIT_LAMBDA = FIT.FIT_LAMBDA * 10.0f;
                FIT.ALPHA_ADJUST = FIT.ALPHA_MATRIX;
            }
            trial = TRIAL_STEP(x, y, sd, parms, parms_itr, beta_kept, npar, model, show);
        }
        if (trial == TRIAL::NO_INVERSE) return false;
        if (FIT.PASSES < cap) return std::isfinite(FIT.CHI_SQUARE) && ALL_FINITE(parms.first(np));
        if (!show || !ASK_KEEP_GOING(cap)) return false;
        cap *= 2;
    }
}

}   // namespace

bool LEVMARQ_FIT(int mode, std::span<const float> x, std::span<const float> y, std::span<const float> std_dev,
                 float tol, std::span<float> parms, int npar, FIT_MODEL model, bool show) {
    if (model == nullptr) return false;
    if (mode == 1) return START_FIT(x, y, std_dev, parms, npar, model);
    if (mode == 2) return ITERATE_FIT(x, y, std_dev, tol, parms, npar, model, show);
    return false;
}
