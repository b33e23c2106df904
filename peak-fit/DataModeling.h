// Levenberg-Marquardt fit of one peak profile (Gaussian or Lorentzian, singlet or K-alpha
// doublet) on a constant background. Portable core (no windows.h): the fit's error box
// and its "Keep Going?" question go through a handler that the GUI installs.
//
// Parameters (32-bit, in this order): amplitude, width, location, background.
//   Gaussian:   a1 exp(-((x - a3)/a2)^2) + a4   (a2 is the 1/e half-width)
//   Lorentzian: a1 (a2/2pi) / ((a2/2)^2 + (x - a3)^2) + a4   (unit area, a2 the FWHM)
// A doublet adds a second peak of half the amplitude where WAVELENGTH2 puts the
// reflection that WAVELENGTH1 puts at a3 (degrees 2-theta).
//
// Usage (the single-peak fit driver):
//   std::vector<float> sd(n, 1.0f);  float p[4] = {amp, width, loc, bg};
//   LEVMARQ_FIT(1, x, y, sd, 1e-6f, p, 4, COMMON_PEAK_FIT_FUNCS, show);
//   bool ok = LEVMARQ_FIT(2, x, y, sd, 1e-6f, p, 4, COMMON_PEAK_FIT_FUNCS, show);
#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

// A fit model: from the abscissa x and the na parameters, the value y and the na
// derivatives dyda (which the model sets; callers pass na elements).
using FIT_MODEL = void (*)(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na);

// The profile of the preferences: reads PEAK_SHAPE, DOUBLET_MODE, WAVELENGTH1 and
// WAVELENGTH2 of PREFERENCES at every call. For a shape other than Gaussian/Lorentzian,
// a kind other than singlet/doublet, or na other than 4, every derivative is zero and
// y is 0.
void COMMON_PEAK_FIT_FUNCS(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na);

// The same profile with its options passed in (shape 100 Gaussian, 1000 Lorentzian; kind
// 1 singlet, 2 K-alpha doublet; wavelengths in angstrom).
void PEAK_PROFILE(int shape, int kind, float wave1, float wave2, float& y, std::span<float> dyda, float x,
                  std::span<const float> parms, int na);

// Peaks of the preferences' profile sharing one width and one background: parameters
// amplitude 1, width, location 1, background, then amplitude and location of each further
// peak (na = 2 + 2 per peak, at least 4; any other na gives 0 and zero derivatives). The
// fit of two lines that share one run (na 6), and of lines that stand close enough to bend
// each other's fits.
void PEAKS_FIT_FUNCS(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na);

// The same sum with each peak drawn by line (a model of amplitude, width, location and
// background, na 4).
void LINES_SHARING_A_WIDTH(FIT_MODEL line, float& y, std::span<float> dyda, float x, std::span<const float> parms,
                           int na);

// 2-theta (degrees) of the K-alpha-2 reflection whose K-alpha-1 lies at two_theta, and
// its offset from two_theta (formed without cancellation, so narrow doublets keep their
// digits). Not a number when no such reflection exists (zero wavelength, sine beyond 1).
float KALPHA2_POSITION(float two_theta, float wave1, float wave2);
float KALPHA2_OFFSET(float two_theta, float wave1, float wave2);

// Chi-square of parms over the points (x, y, std_dev; sigma floored at 1e-9), with the
// curvature matrix alpha (npar x npar, column-major, symmetric) and the gradient beta
// (npar), both overwritten. Sums in 32 bits. Returns NaN when the lists are too short.
float CALC_CHI(std::span<const float> x, std::span<const float> y, std::span<const float> std_dev,
               std::span<float> alpha, std::span<float> beta, std::span<const float> parms, int npar,
               FIT_MODEL model);

// One fit in two modes on the program's one fit state:
//   mode 1: makes the workspace for npar parameters and evaluates the start values;
//           true when the workspace is in place.
//   mode 2: iterates until the chi-square changes by no more than tol; true only then.
//           A trial whose model or chi-square is not a finite number is a rejected
//           step (the damping grows as for any rejected step). False when the workspace
//           does not fit npar or the data, when the start values give no finite
//           chi-square, when the damped curvature matrix does not invert, or when the
//           iteration cap (30000, doubled on each "Yes" to "Keep Going?") is reached and
//           the answer is "No"; never true with a result that is not finite. The
//           damping, divided by ten on each accepted trial, never sinks to zero, so a
//           rejected trial always damps the next one.
// parms: start values in, the last accepted set out (the start values when no trial was
// accepted). x, y and std_dev have one element per point. show allows the error box and
// the question (through the installed handler); without show nothing is shown and the
// cap ends the fit with false. Any other mode does nothing and gives false.
bool LEVMARQ_FIT(int mode, std::span<const float> x, std::span<const float> y, std::span<const float> std_dev,
                 float tol, std::span<float> parms, int npar, FIT_MODEL model, bool show);

// --- Messages -----------------------------------------------------------------------------
inline constexpr const char* TXT_FIT_NO_SOLUTION =
    "Unable To Converge To Solution. Please Resize Your Window And Retry.";
inline constexpr const char* TTL_FIT_NO_SOLUTION = "Error";
inline constexpr const char* TTL_KEEP_GOING = "Keep Going?";
// "No convergence after <cap> iterations. Keep Going?"
std::string KEEP_GOING_TEXT(long long cap);

enum class FIT_MESSAGE { ERROR_OK, QUESTION_YES_NO };
// Shows text under title owned by the main window; for a question returns true on Yes.
using FIT_MESSAGE_HANDLER = std::function<bool(FIT_MESSAGE kind, const std::string& text, const std::string& title)>;
// Installed once by the GUI (and by tests). Without a handler nothing is shown and a
// question counts as answered "No".
void SET_FIT_MESSAGE_HANDLER(FIT_MESSAGE_HANDLER handler);

// --- The fit state, read-only, for tests and diagnosis ------------------------------------
struct FIT_STATE_RECORD {
    bool MADE = false;                           // a mode 1 has made the workspace
    int NPAR = 0;
    std::vector<float> ALPHA_MATRIX, ALPHA_ADJUST, ALPHA_INVERSE;   // npar x npar, column-major
    std::vector<float> BETA_VECTOR;
    float CHI_SQUARE = 0.0f, CHI_SQUARE_TRY = 0.0f, FIT_LAMBDA = 0.0f;
    long long PASSES = 0;                        // passes of the last mode 2
};
const FIT_STATE_RECORD& FIT_STATE();
// Frees the workspace, as before the first fit of a run.
void FREE_FIT_STATE();
