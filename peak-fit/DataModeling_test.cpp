#include "peak-fit/DataModeling.h"

#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr float W1 = 1.540562f, W2 = 1.544390f;   // copper pair

// Independent 64-bit formulation of the profiles (area-normalised Lorentzian, 1/e
// Gaussian). The doublet's second position x2 is given: it is checked on its own.
double REF_PROFILE(int shape, int kind, const double p[4], double x, double x2) {
    const double pi = 3.14159265358979323846;
    auto one = [&](double centre) {
        if (shape == PEAK_SHAPE_GAUSS) return std::exp(-std::pow((x - centre) / p[1], 2));
        return (p[1] / (2.0 * pi)) / (0.25 * p[1] * p[1] + (x - centre) * (x - centre));
    };
    double y = p[0] * one(p[2]);
    if (kind == DOUBLET_KALPHA) y += 0.5 * p[0] * one(x2);
    return y + p[3];
}

struct Capture {
    std::vector<std::string> texts, titles;
    std::vector<FIT_MESSAGE> kinds;
    std::vector<bool> answers;   // replies to questions, in order; "No" when they run out
    void Install() {
        SET_FIT_MESSAGE_HANDLER([this](FIT_MESSAGE kind, const std::string& text, const std::string& title) {
            kinds.push_back(kind);
            texts.push_back(text);
            titles.push_back(title);
            const std::size_t q = static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), FIT_MESSAGE::QUESTION_YES_NO));
            return kind == FIT_MESSAGE::QUESTION_YES_NO && q <= answers.size() && answers[q - 1];
        });
    }
};

class DataModelingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = PREFERENCES;
        PREFERENCES.WAVELENGTH1 = W1;
        PREFERENCES.WAVELENGTH2 = W2;
        FREE_FIT_STATE();
        capture_.Install();
    }
    void TearDown() override {
        PREFERENCES = saved_;
        SET_FIT_MESSAGE_HANDLER(nullptr);
        FREE_FIT_STATE();
    }
    void Use(int shape, int kind) {
        PREFERENCES.PEAK_SHAPE = shape;
        PREFERENCES.DOUBLET_MODE = kind;
    }
    // Fits as the single-peak driver does: weights of 1, tolerance 1e-6, four parameters.
    bool Fit(const std::vector<float>& x, const std::vector<float>& y, float p[4], bool show = true) {
        const std::vector<float> sd(x.size(), 1.0f);
        LEVMARQ_FIT(1, x, y, sd, 1e-6f, std::span<float>(p, 4), 4, COMMON_PEAK_FIT_FUNCS, show);
        return LEVMARQ_FIT(2, x, y, sd, 1e-6f, std::span<float>(p, 4), 4, COMMON_PEAK_FIT_FUNCS, show);
    }
    PREFERENCES_RECORD saved_;
    Capture capture_;
};

float MODEL_AT(float x, const float p[4]) {
    float y = 0.0f, d[4];
    COMMON_PEAK_FIT_FUNCS(y, d, x, std::span<const float>(p, 4), 4);
    return y;
}

// Bragg's law in 64 bits: the K-alpha-2 position of a K-alpha-1 reflection at tt.
double BRAGG_SECOND_POSITION(double tt) {
    const double pi = 3.14159265358979323846;
    return 2.0 * std::asin(double(W2) * std::sin(tt * pi / 360.0) / double(W1)) * 180.0 / pi;
}

TEST_F(DataModelingTest, SecondPositionOfTheDoublet) {
    // The offset keeps its digits up to high angles, where the two lines part widely
    // and the cosine of the second one is small.
    const struct { float tt; double offset_tol; } cases[] = {
        {15.0f, 2e-8}, {28.44f, 2e-8}, {40.0f, 2e-8}, {62.3f, 5e-8}, {90.0f, 1e-7},
        {121.7f, 2e-7}, {150.0f, 1e-6}, {171.0f, 5e-5}};
    for (const auto& c : cases) {
        const double want = BRAGG_SECOND_POSITION(double(c.tt));
        EXPECT_NEAR(double(KALPHA2_OFFSET(c.tt, W1, W2)), want - double(c.tt), c.offset_tol) << c.tt;
        EXPECT_NEAR(double(KALPHA2_POSITION(c.tt, W1, W2)), want, c.offset_tol + 1e-5) << c.tt;
    }
    EXPECT_NEAR(KALPHA2_POSITION(40.0f, W1, W2), 40.1037f, 1e-4f);   // d = 2.25215 at 40 degrees
    EXPECT_TRUE(std::isnan(KALPHA2_POSITION(175.0f, W1, W2)));   // no K-alpha-2 reflection
    EXPECT_TRUE(std::isnan(KALPHA2_POSITION(40.0f, 0.0f, W2)));
}

TEST_F(DataModelingTest, WorkedProfileValues) {
    const float p[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    Use(PEAK_SHAPE_GAUSS, DOUBLET_SINGLET);
    EXPECT_FLOAT_EQ(MODEL_AT(40.0f, p), 105.0f);
    EXPECT_NEAR(MODEL_AT(40.1f, p), 41.79f, 2e-3f);   // 5 + 100/e
    Use(PEAK_SHAPE_LORENTZ, DOUBLET_SINGLET);
    EXPECT_NEAR(MODEL_AT(40.0f, p), 641.6198f, 1e-3f);
    EXPECT_NEAR(MODEL_AT(40.05f, p) - 5.0f, 0.5f * (641.6198f - 5.0f), 2e-2f);   // FWHM 0.1
    EXPECT_NEAR(KALPHA2_POSITION(40.0f, W1, W2), 40.1037f, 1e-4f);
    EXPECT_TRUE(std::isnan(KALPHA2_POSITION(175.0f, W1, W2)));   // no K-alpha-2 reflection
    EXPECT_TRUE(std::isnan(KALPHA2_POSITION(40.0f, 0.0f, W2)));
}

TEST_F(DataModelingTest, ValuesAndDerivativesMatchIndependentFormulation) {
    const double p[4] = {250.0, 0.08, 40.0, 12.0};
    const float pf[4] = {250.0f, 0.08f, 40.0f, 12.0f};
    const float xs[] = {39.87f, 39.96f, 40.03f, 40.09f, 40.14f, 40.3f};
    const double x2 = BRAGG_SECOND_POSITION(40.0);
    for (int shape : {PEAK_SHAPE_GAUSS, PEAK_SHAPE_LORENTZ})
        for (int kind : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
            // Central differences of the 64-bit model by amplitude, width and background;
            // the location derivative moves both peaks together, so it equals -dy/dx.
            double fd[6][4], scale[4] = {0, 0, 0, 0};
            float got[6][4], y[6];
            for (int i = 0; i < 6; ++i) {
                const double x = double(xs[i]);
                PEAK_PROFILE(shape, kind, W1, W2, y[i], got[i], xs[i], pf, 4);
                EXPECT_NEAR(double(y[i]), REF_PROFILE(shape, kind, p, x, x2), 2e-5 * REF_PROFILE(shape, kind, p, 40.0, x2))
                    << shape << " " << kind << " " << x;
                for (int j = 0; j < 4; ++j) {
                    double hi[4] = {p[0], p[1], p[2], p[3]}, lo[4] = {p[0], p[1], p[2], p[3]};
                    const double h = 1e-7 * std::max(1.0, std::fabs(p[j]));
                    if (j == 2) {
                        fd[i][j] = -(REF_PROFILE(shape, kind, p, x + h, x2) - REF_PROFILE(shape, kind, p, x - h, x2)) / (2 * h);
                    } else {
                        hi[j] += h;
                        lo[j] -= h;
                        fd[i][j] = (REF_PROFILE(shape, kind, hi, x, x2) - REF_PROFILE(shape, kind, lo, x, x2)) / (2 * h);
                    }
                    scale[j] = std::max(scale[j], std::fabs(fd[i][j]));
                }
            }
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(double(got[i][j]), fd[i][j], 1e-4 * scale[j])
                        << "shape " << shape << " kind " << kind << " parameter " << j + 1 << " x " << xs[i];
        }
}

TEST_F(DataModelingTest, TwoLinesAreTheSumOfTwoProfilesSharingWidthAndBackground) {
    // Amplitude 1, width, location 1, background, amplitude 2, location 2: the value is the
    // two lines' own profiles plus one background; the derivatives are those of the
    // 64-bit sum by central differences (the shared width moves both lines).
    const double p[6] = {300.0, 0.07, 40.0, 15.0, 120.0, 40.21};
    const float pf[6] = {300.0f, 0.07f, 40.0f, 15.0f, 120.0f, 40.21f};
    const float xs[] = {39.9f, 39.98f, 40.05f, 40.12f, 40.2f, 40.26f, 40.4f};
    for (int shape : {PEAK_SHAPE_GAUSS, PEAK_SHAPE_LORENTZ})
        for (int kind : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
            Use(shape, kind);
            // each doublet's second line keeps its offset, as the model's derivative takes it
            const double off1 = BRAGG_SECOND_POSITION(p[2]) - p[2], off2 = BRAGG_SECOND_POSITION(p[5]) - p[5];
            const auto sum = [&](const double q[6], double x) {
                const double a[4] = {q[0], q[1], q[2], q[3]}, b[4] = {q[4], q[1], q[5], 0.0};
                return REF_PROFILE(shape, kind, a, x, q[2] + off1) + REF_PROFILE(shape, kind, b, x, q[5] + off2);
            };
            for (float xf : xs) {
                const double x = double(xf);
                float y = 0.0f, d[6] = {};
                PEAKS_FIT_FUNCS(y, d, xf, pf, 6);
                EXPECT_NEAR(double(y), sum(p, x), 2e-5 * sum(p, 40.0)) << shape << " " << kind << " " << x;
                for (int j = 0; j < 6; ++j) {
                    double hi[6], lo[6];
                    std::copy(p, p + 6, hi);
                    std::copy(p, p + 6, lo);
                    const double h = 1e-6 * std::max(1.0, std::fabs(p[j]));
                    hi[j] += h;
                    lo[j] -= h;
                    const double fd = (sum(hi, x) - sum(lo, x)) / (2 * h);
                    EXPECT_NEAR(double(d[j]), fd, 1e-3 * std::max(1.0, std::fabs(fd)))
                        << "shape " << shape << " kind " << kind << " parameter " << j + 1 << " x " << x;
                }
            }
        }
}

TEST_F(DataModelingTest, AnyNumberOfLinesAreTheSumOfTheirProfiles) {
    // Three lines: the first with the background, each further one's amplitude and location
    // after it; each term and its derivatives are those of the line alone, the width's
    // derivative their sum. An odd count or fewer than four gives 0.
    const float p[8] = {300.0f, 0.07f, 40.0f, 15.0f, 120.0f, 40.21f, 80.0f, 39.85f};
    Use(PEAK_SHAPE_GAUSS, DOUBLET_KALPHA);
    for (float x : {39.8f, 39.9f, 40.02f, 40.2f, 40.3f}) {
        float y = 0.0f, d[8] = {};
        PEAKS_FIT_FUNCS(y, d, x, p, 8);
        float sum = 0.0f, width = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float one[4] = {p[k == 0 ? 0 : 2 + 2 * k], p[1], p[k == 0 ? 2 : 3 + 2 * k], k == 0 ? p[3] : 0.0f};
            float yk = 0.0f, dk[4] = {};
            COMMON_PEAK_FIT_FUNCS(yk, dk, x, one, 4);
            sum += yk;
            width += dk[1];
            EXPECT_FLOAT_EQ(d[k == 0 ? 0 : 2 + 2 * k], dk[0]) << x << " line " << k;
            EXPECT_FLOAT_EQ(d[k == 0 ? 2 : 3 + 2 * k], dk[2]) << x << " line " << k;
        }
        EXPECT_NEAR(y, sum, 1e-4f * sum) << x;
        EXPECT_NEAR(d[1], width, 1e-4f * std::fabs(width) + 1e-3f) << x;
    }
    for (int na : {5, 2}) {
        float y = -1.0f, d[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        PEAKS_FIT_FUNCS(y, d, 40.0f, p, na);
        EXPECT_EQ(y, 0.0f) << na;
        for (int j = 0; j < na; ++j) EXPECT_EQ(d[j], 0.0f) << na;
    }
}

TEST_F(DataModelingTest, NoProfileGivesZeroDerivatives) {
    const float p[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    const struct { int shape, kind, na; } cases[] = {
        {PEAK_SHAPE_PSEUDO_VOIGT, 1, 4}, {PEAK_SHAPE_GAUSS, 0, 4}, {PEAK_SHAPE_LORENTZ, 3, 4}, {PEAK_SHAPE_GAUSS, 1, 3}};
    for (const auto& c : cases) {
        float y = -1.0f, d[4] = {9, 9, 9, 9};
        PEAK_PROFILE(c.shape, c.kind, W1, W2, y, std::span<float>(d, 4), 40.0f, p, c.na);
        for (int j = 0; j < c.na; ++j) EXPECT_EQ(d[j], 0.0f) << c.shape << " " << c.kind;
    }
}

std::vector<float> GRID(float from, float step, int n) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = from + step * static_cast<float>(i);
    return x;
}

TEST_F(DataModelingTest, ChiSquareCurvatureAndSigmaFloor) {
    Use(PEAK_SHAPE_GAUSS, DOUBLET_KALPHA);
    const std::vector<float> x = GRID(39.7f, 0.025f, 21);
    const float truth[4] = {80.0f, 0.07f, 40.0f, 3.0f};
    std::vector<float> y;
    for (float xi : x) y.push_back(MODEL_AT(xi, truth) + 0.5f);   // residual 0.5 everywhere
    const float p[4] = {82.0f, 0.075f, 40.01f, 2.0f};
    std::vector<float> sd(x.size(), 2.0f), alpha(16), beta(4);
    const float chi = CALC_CHI(x, y, sd, alpha, beta, p, 4, COMMON_PEAK_FIT_FUNCS);
    double want = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) want += std::pow(double(y[i]) - double(MODEL_AT(x[i], p)), 2) / 4.0;
    EXPECT_NEAR(double(chi), want, 1e-5 * want);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(alpha[j * 4 + k], alpha[k * 4 + j]);
    EXPECT_FLOAT_EQ(alpha[15], float(x.size()) / 4.0f);   // background against itself: sum of weights

    // A standard deviation that is zero, tiny, negative or not a number weighs 1e18.
    const std::vector<float> one_x = {40.0f}, one_y = {105.000008f};
    const float q[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    Use(PEAK_SHAPE_GAUSS, DOUBLET_SINGLET);
    for (float s : {0.0f, 1e-12f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const std::vector<float> one_sd = {s};
        const float c = CALC_CHI(one_x, one_y, one_sd, alpha, beta, q, 4, COMMON_PEAK_FIT_FUNCS);
        const float dy = one_y[0] - 105.0f;
        EXPECT_FLOAT_EQ(c, dy * dy * 1e18f) << s;
    }
}

TEST_F(DataModelingTest, NoiselessPeaksRecoveredFromDistantStart) {
    const struct { int shape, kind; float p[4]; } cases[] = {
        {PEAK_SHAPE_GAUSS, DOUBLET_SINGLET, {100.0f, 0.1f, 40.0f, 5.0f}},
        {PEAK_SHAPE_GAUSS, DOUBLET_KALPHA, {1500.0f, 0.06f, 28.44f, 40.0f}},
        {PEAK_SHAPE_LORENTZ, DOUBLET_SINGLET, {30.0f, 0.15f, 47.3f, 2.0f}},
        {PEAK_SHAPE_LORENTZ, DOUBLET_KALPHA, {12.0f, 0.08f, 56.12f, 10.0f}},
    };
    for (const auto& c : cases) {
        Use(c.shape, c.kind);
        const std::vector<float> x = GRID(c.p[2] - 0.4f, 0.02f, 41);
        std::vector<float> y;
        for (float xi : x) y.push_back(MODEL_AT(xi, c.p));
        // Amplitude, width and background 20% off, location off by a fifth of the width.
        float p[4] = {c.p[0] * 1.2f, c.p[1] * 0.8f, c.p[2] + 0.2f * c.p[1], c.p[3] * 1.2f};
        ASSERT_TRUE(Fit(x, y, p)) << c.shape << " " << c.kind;
        EXPECT_NEAR(p[0], c.p[0], 2e-4f * c.p[0]) << c.shape << c.kind;
        EXPECT_NEAR(p[1], c.p[1], 2e-4f * c.p[1]) << c.shape << c.kind;
        EXPECT_NEAR(p[2], c.p[2], 2e-5f) << c.shape << c.kind;
        EXPECT_NEAR(p[3], c.p[3], 2e-3f * c.p[3]) << c.shape << c.kind;
        EXPECT_TRUE(capture_.texts.empty());
    }
}

TEST_F(DataModelingTest, ExactStartEndsAtOnce) {
    Use(PEAK_SHAPE_GAUSS, DOUBLET_SINGLET);
    const float truth[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    const std::vector<float> x = GRID(39.6f, 0.02f, 41);
    std::vector<float> y;
    for (float xi : x) y.push_back(MODEL_AT(xi, truth));
    float p[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    ASSERT_TRUE(Fit(x, y, p));
    EXPECT_EQ(FIT_STATE().PASSES, 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(p[j], truth[j]);
}

TEST_F(DataModelingTest, FailuresEndCleanly) {
    const std::vector<float> x = GRID(39.6f, 0.02f, 41);
    std::vector<float> y(x.size(), 5.0f), sd(x.size(), 1.0f);
    float p[4] = {0.0f, 0.1f, 40.0f, 5.0f};   // no amplitude: width and location undetermined
    Use(PEAK_SHAPE_GAUSS, DOUBLET_SINGLET);
    EXPECT_FALSE(Fit(x, y, p, true));
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.1f);
    ASSERT_EQ(capture_.texts.size(), 1u);
    EXPECT_EQ(capture_.texts[0], "Unable To Converge To Solution. Please Resize Your Window And Retry.");
    EXPECT_EQ(capture_.titles[0], "Error");
    EXPECT_EQ(capture_.kinds[0], FIT_MESSAGE::ERROR_OK);
    EXPECT_FALSE(Fit(x, y, p, false));   // the same without show: nothing shown
    EXPECT_EQ(capture_.texts.size(), 1u);

    Use(PEAK_SHAPE_PSEUDO_VOIGT, DOUBLET_SINGLET);   // no profile: zero curvature
    float q[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    EXPECT_FALSE(Fit(x, y, q, true));
    EXPECT_EQ(capture_.texts.size(), 2u);

    // Mode 2 before any mode 1, a workspace of another size, other modes, npar 0.
    FREE_FIT_STATE();
    EXPECT_FALSE(LEVMARQ_FIT(2, x, y, sd, 1e-6f, q, 4, COMMON_PEAK_FIT_FUNCS, true));
    EXPECT_FALSE(LEVMARQ_FIT(1, x, y, sd, 1e-6f, q, 0, COMMON_PEAK_FIT_FUNCS, true));
    Use(PEAK_SHAPE_GAUSS, DOUBLET_SINGLET);
    EXPECT_TRUE(LEVMARQ_FIT(1, x, y, sd, 1e-6f, q, 3, COMMON_PEAK_FIT_FUNCS, true));
    EXPECT_FALSE(LEVMARQ_FIT(2, x, y, sd, 1e-6f, q, 4, COMMON_PEAK_FIT_FUNCS, true));
    EXPECT_FALSE(LEVMARQ_FIT(3, x, y, sd, 1e-6f, q, 4, COMMON_PEAK_FIT_FUNCS, true));
    const std::vector<float> short_y(3, 1.0f);
    EXPECT_FALSE(LEVMARQ_FIT(1, x, short_y, sd, 1e-6f, q, 4, COMMON_PEAK_FIT_FUNCS, true));
    EXPECT_FALSE(LEVMARQ_FIT(2, x, short_y, sd, 1e-6f, q, 4, COMMON_PEAK_FIT_FUNCS, true));
    EXPECT_EQ(capture_.texts.size(), 2u);
    EXPECT_EQ(q[0], 100.0f);
}

TEST_F(DataModelingTest, NotANumberIsAFailureNotASuccess) {
    // A doublet beyond the last K-alpha-2 reflection has no second position, and a data
    // point that is not a number spoils the chi-square: both used to end as "converged".
    Use(PEAK_SHAPE_GAUSS, DOUBLET_KALPHA);
    const std::vector<float> x = GRID(174.6f, 0.02f, 41);
    std::vector<float> y(x.size(), 5.0f);
    y[20] = 50.0f;
    float p[4] = {45.0f, 0.1f, 175.0f, 5.0f};
    EXPECT_FALSE(Fit(x, y, p, false));
    EXPECT_EQ(p[2], 175.0f);

    Use(PEAK_SHAPE_GAUSS, DOUBLET_SINGLET);
    const std::vector<float> x2 = GRID(39.6f, 0.02f, 41);
    const float truth[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    std::vector<float> y2;
    for (float xi : x2) y2.push_back(MODEL_AT(xi, truth));
    y2[7] = std::numeric_limits<float>::quiet_NaN();
    float q[4] = {90.0f, 0.11f, 40.01f, 4.0f};
    EXPECT_FALSE(Fit(x2, y2, q, true));
    EXPECT_EQ(capture_.texts.size(), 1u);   // told, with the error box
    for (float v : q) EXPECT_TRUE(std::isfinite(v));
}

// A level that has no value above 0.5, fitted to data at 1: every long step lands where
// the model gives no number and must be taken back with more damping, not end the fit.
void LEVEL_UP_TO_HALF(float& y, std::span<float> dyda, float, std::span<const float> parms, int) {
    y = parms[0] > 0.5f ? std::numeric_limits<float>::quiet_NaN() : parms[0];
    dyda[0] = 1.0f;
}

// A level whose derivative is overstated tenfold, so each step covers a tenth of the way
// to the data and some sixty steps are accepted in a row, below a step at 0.998 that no
// undamped step may cross. Only a damped step ends the fit below the step.
void CREEPING_LEVEL_BELOW_A_STEP(float& y, std::span<float> dyda, float, std::span<const float> parms, int) {
    y = parms[0] < 0.998f ? parms[0] : parms[0] + 1.0f;
    dyda[0] = 10.0f;
}

// Each model rejects its long steps, and only more damping brings the fit to its end:
// success, as close to the data as the model lets it come, and nothing shown.
TEST_F(DataModelingTest, RejectedStepsAreDampedUntilTheFitEnds) {
    const std::vector<float> x = {1.0f, 2.0f, 3.0f}, y = {1.0f, 1.0f, 1.0f}, sd = {1.0f, 1.0f, 1.0f};
    const struct { const char* name; FIT_MODEL model; float low, high; long long passes_min, passes_max; } cases[] = {
        {"a trial without a number is a rejected step", LEVEL_UP_TO_HALF, 0.499f, 0.5f, 3, 30000},
        {"a damping sunk by a long run of accepted steps still grows", CREEPING_LEVEL_BELOW_A_STEP, 0.99f,
         std::nextafter(0.998f, 0.0f), 60, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture_ = Capture{};
        capture_.Install();
        float p[1] = {0.0f};
        ASSERT_TRUE(LEVMARQ_FIT(1, x, y, sd, 1e-6f, p, 1, c.model, true));
        EXPECT_TRUE(LEVMARQ_FIT(2, x, y, sd, 1e-6f, p, 1, c.model, true));
        EXPECT_GE(FIT_STATE().PASSES, c.passes_min);
        EXPECT_LT(FIT_STATE().PASSES, c.passes_max);
        EXPECT_GE(p[0], c.low);
        EXPECT_LE(p[0], c.high);
        EXPECT_TRUE(std::isfinite(FIT_STATE().CHI_SQUARE));
        EXPECT_TRUE(capture_.texts.empty());
    }
}

// A model that ignores its parameter and never settles: every second evaluation is far
// off (rejected), the others creep down (accepted), so the damping stays bounded.
int FLIP_CALLS = 0;
void FLIPPING_MODEL(float& y, std::span<float> dyda, float, std::span<const float>, int) {
    const int eval = FLIP_CALLS++ / 3;   // 3 points per evaluation
    y = eval % 2 != 0 ? 1.0f - 1.0e4f : 1.0f - std::sqrt((1.0e6f - static_cast<float>(eval)) / 3.0f);
    dyda[0] = 1.0f;
}

TEST_F(DataModelingTest, IterationCapAsksKeepGoing) {
    const std::vector<float> x = {1.0f, 2.0f, 3.0f}, y = {1.0f, 1.0f, 1.0f}, sd = {1.0f, 1.0f, 1.0f};
    const struct { bool show; std::vector<bool> answers; std::vector<std::string> asked; long long passes; } cases[] = {
        {true, {false}, {"No convergence after 30000 iterations. Keep Going?"}, 30000},
        {true, {true, false},
         {"No convergence after 30000 iterations. Keep Going?", "No convergence after 60000 iterations. Keep Going?"},
         60000},
        {false, {true}, {}, 30000},
    };
    for (const auto& c : cases) {
        capture_ = Capture{};
        capture_.answers = c.answers;
        capture_.Install();
        FLIP_CALLS = 0;
        float p[1] = {0.0f};
        ASSERT_TRUE(LEVMARQ_FIT(1, x, y, sd, 1e-6f, p, 1, FLIPPING_MODEL, c.show));
        EXPECT_FALSE(LEVMARQ_FIT(2, x, y, sd, 1e-6f, p, 1, FLIPPING_MODEL, c.show));
        EXPECT_EQ(capture_.texts, c.asked);
        for (const auto& t : capture_.titles) EXPECT_EQ(t, "Keep Going?");
        EXPECT_EQ(FIT_STATE().PASSES, c.passes);
        EXPECT_TRUE(std::isfinite(p[0]));
    }
}

}   // namespace

namespace {

struct ReferenceCase {
    int shape = 0, kind = 0;
    float start[4] = {};
    double scipy[4] = {};
    std::vector<float> x, y;
};

// Cases written by testdata/make_scipy_reference.py: noisy peaks and scipy's 64-bit fit.
std::vector<ReferenceCase> READ_REFERENCE_CASES() {
    std::vector<std::string> lines;
    std::vector<ReferenceCase> cases;
    if (!READ_TEXT_LINES(VX_SOURCE_DIR "/peak-fit/testdata/scipy_reference.txt", lines)) return cases;
    for (const std::string& line : lines) {
        const auto f = SPLIT_FREE_FORM(line);
        if (f.empty() || f[0] == "#") continue;
        if (f[0] == "case" && f.size() == 4) {
            cases.emplace_back();
            cases.back().shape = PARSE_INT(f[1]).value_or(0);
            cases.back().kind = PARSE_INT(f[2]).value_or(0);
        } else if (f[0] == "start" && f.size() == 5 && !cases.empty()) {
            for (int j = 0; j < 4; ++j) cases.back().start[j] = PARSE_REAL(f[j + 1]).value_or(0.0f);
        } else if (f[0] == "scipy" && f.size() == 5 && !cases.empty()) {
            for (int j = 0; j < 4; ++j) cases.back().scipy[j] = PARSE_REAL64(f[j + 1]).value_or(0.0);
        } else if (f.size() == 2 && !cases.empty()) {
            cases.back().x.push_back(PARSE_REAL(f[0]).value_or(0.0f));
            cases.back().y.push_back(PARSE_REAL(f[1]).value_or(0.0f));
        }
    }
    return cases;
}

TEST_F(DataModelingTest, NoisyPeaksAgreeWithScipyToFiveDigits) {
    const std::vector<ReferenceCase> cases = READ_REFERENCE_CASES();
    ASSERT_EQ(cases.size(), 8u);
    for (const ReferenceCase& c : cases) {
        ASSERT_EQ(c.x.size(), 41u);
        Use(c.shape, c.kind);
        float p[4] = {c.start[0], c.start[1], c.start[2], c.start[3]};
        ASSERT_TRUE(Fit(c.x, c.y, p)) << c.shape << " " << c.kind;
        const double tol = 1e-5;   // five significant digits
        const char* names[3] = {"amplitude", "width", "centre"};
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(double(p[j]), c.scipy[j], tol * std::fabs(c.scipy[j]))
                << names[j] << " shape " << c.shape << " kind " << c.kind;
    }
}

}   // namespace

namespace {

// ---- Poor starts near the high-angle end ---------------------------------------------------
// An independent 64-bit Levenberg-Marquardt fit of the Gaussian K-alpha doublet with
// numeric derivatives; a trial that gives no number is a rejected step. True when it
// reached a relative change of chi-square below 1e-10 with a finite result.
double REF_DOUBLET(const double p[4], double x) {
    const double pi = 3.14159265358979323846;
    const double s2 = double(W2) / double(W1) * std::sin(p[2] * pi / 360.0);
    const double x2 = 360.0 / pi * std::asin(s2);   // NaN beyond the last K-alpha-2 reflection
    const double u1 = (x - p[2]) / p[1], u2 = (x - x2) / p[1];
    return p[0] * (std::exp(-u1 * u1) + 0.5 * std::exp(-u2 * u2)) + p[3];
}

double REF_CHI(const std::vector<float>& x, const std::vector<float>& y, const double p[4]) {
    double chi = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = double(y[i]) - REF_DOUBLET(p, double(x[i]));
        chi += r * r;
    }
    return chi;
}

bool REFERENCE_FIT(const std::vector<float>& x, const std::vector<float>& y, double p[4]) {
    double chi = REF_CHI(x, y, p), lambda = 1e-3;
    if (!std::isfinite(chi)) return false;
    for (int iter = 0; iter < 2000; ++iter) {
        double jt[4][64 * 16];   // derivatives, one row per parameter
        const std::size_t n = x.size();
        if (n > 64 * 16) return false;
        for (int j = 0; j < 4; ++j) {
            double hi[4] = {p[0], p[1], p[2], p[3]}, lo[4] = {p[0], p[1], p[2], p[3]};
            const double h = 1e-6 * std::max(std::fabs(p[j]), j == 1 ? 1e-3 : 1.0);
            hi[j] += h;
            lo[j] -= h;
            for (std::size_t i = 0; i < n; ++i)
                jt[j][i] = (REF_DOUBLET(hi, double(x[i])) - REF_DOUBLET(lo, double(x[i]))) / (2.0 * h);
        }
        double a[4][4] = {}, g[4] = {};
        for (std::size_t i = 0; i < n; ++i) {
            const double r = double(y[i]) - REF_DOUBLET(p, double(x[i]));
            for (int j = 0; j < 4; ++j) {
                g[j] += jt[j][i] * r;
                for (int k = 0; k < 4; ++k) a[j][k] += jt[j][i] * jt[k][i];
            }
        }
        bool stepped = false;
        while (lambda < 1e12) {
            // solve (A + lambda diag A) d = g by Gaussian elimination with partial pivoting
            double m[4][5];
            for (int j = 0; j < 4; ++j) {
                for (int k = 0; k < 4; ++k) m[j][k] = a[j][k] + (j == k ? lambda * a[j][j] : 0.0);
                m[j][4] = g[j];
            }
            bool singular = false;
            for (int c = 0; c < 4 && !singular; ++c) {
                int piv = c;
                for (int r = c + 1; r < 4; ++r)
                    if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
                if (!(std::fabs(m[piv][c]) > 0.0)) singular = true;
                for (int k = 0; k < 5 && !singular; ++k) std::swap(m[c][k], m[piv][k]);
                for (int r = 0; r < 4 && !singular; ++r) {
                    if (r == c) continue;
                    const double f = m[r][c] / m[c][c];
                    for (int k = c; k < 5; ++k) m[r][k] -= f * m[c][k];
                }
            }
            if (singular) return false;
            double trial[4];
            for (int j = 0; j < 4; ++j) trial[j] = p[j] + m[j][4] / m[j][j];
            const double chi_try = REF_CHI(x, y, trial);
            if (std::isfinite(chi_try) && chi_try < chi) {
                const bool done = (chi - chi_try) <= 1e-10 * chi;
                for (int j = 0; j < 4; ++j) p[j] = trial[j];
                chi = chi_try;
                lambda = std::max(lambda / 10.0, 1e-12);
                stepped = true;
                if (done) return true;
                break;
            }
            lambda *= 10.0;
        }
        if (!stepped) return std::isfinite(chi);   // no better step at any damping: a minimum
    }
    return false;
}

TEST_F(DataModelingTest, DoubletsFromPoorStartsNearTheHighAngleEndConverge) {
    // Wide lines between 160 and 171 degrees, where K-alpha-2 lies degrees away and a
    // long trial step can land beyond the last reflection (about 171.9 degrees).
    Use(PEAK_SHAPE_GAUSS, DOUBLET_KALPHA);
    std::mt19937 rng(20261214u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int reference_converged = 0, agreed = 0;
    std::vector<std::string> misses;
    for (int c = 0; c < 96; ++c) {
        const double loc = 160.0 + 11.0 * unit(rng), width = 0.15 + 0.3 * unit(rng);
        const double amp = 300.0 + 3000.0 * unit(rng), bg = 50.0 + 100.0 * unit(rng);
        const double truth[4] = {amp, width, loc, bg};
        // A window from a few widths below the line to the end of the data (172 degrees,
        // or the K-alpha-2 line's far side where it lies below that).
        const double x2 = BRAGG_SECOND_POSITION(loc);
        const double lo = loc - 4.0 * width, hi = std::min(172.0, x2 + 4.0 * width);
        const float step = 0.02f;
        std::vector<float> x, y;
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (float xv = float(lo); double(xv) <= hi; xv += step) {
            const double mean = REF_DOUBLET(truth, double(xv));
            x.push_back(xv);
            y.push_back(float(mean + std::sqrt(mean) * gauss(rng)));   // counting noise
        }
        const double fa = 0.4 + 1.6 * unit(rng), fw = 0.5 + 2.0 * unit(rng), dl = (2.0 * unit(rng) - 1.0) * 1.2;
        const double start[4] = {amp * fa, width * fw, loc + dl * width, bg};
        double ref[4] = {start[0], start[1], start[2], start[3]};
        if (!REFERENCE_FIT(x, y, ref) || std::fabs(ref[2] - loc) > width) continue;
        ++reference_converged;
        float p[4] = {float(start[0]), float(start[1]), float(start[2]), float(start[3])};
        const bool ok = Fit(x, y, p, false);
        const bool same = ok && std::fabs(double(p[2]) - ref[2]) < 0.01 * width &&
                          std::fabs(double(std::fabs(p[1])) - std::fabs(ref[1])) < 0.02 * width;
        if (same)
            ++agreed;
        else
            misses.push_back("case " + std::to_string(c) + " loc " + std::to_string(loc) + " ok " +
                             std::to_string(ok) + " got " + std::to_string(p[2]) + " ref " + std::to_string(ref[2]));
        if (ok) {
            for (float v : p) EXPECT_TRUE(std::isfinite(v)) << c;   // success is always a number
        }
    }
    EXPECT_GE(reference_converged, 90);
    EXPECT_GE(agreed, reference_converged - 1) << ::testing::PrintToString(misses);
    EXPECT_TRUE(capture_.texts.empty());
}

}   // namespace
