// Crystallographic helpers of the refinement tab (portable half): d-spacings and
// expected positions of reflections from a cell, d-spacing of a measured position,
// value(error) texts, and the writer of the refinement engine's input file.
#pragma once
#include <array>
#include <string>
#include <vector>

// ---- d-spacing of a measured position -------------------------------------------------
// Angle data: d = wavelength / (2 sin(2theta/2)), 2theta in degrees. False, and d left as
// it was, when the wavelength is not positive (NaN included).
bool D_FROM_TWO_THETA(float two_theta, float wavelength, float& d);
// Energy-dispersive data: d = 12.39842 / (2 sin(theta) E), E in keV, theta half the
// detector angle (degrees). False, and d left as it was, when the detector angle is not
// positive. In both rules the denominator is never taken below 1e-6.
bool D_FROM_ENERGY(float energy_kev, float detector_two_theta, float& d);
// The rule that fits the data type (DTYPE_XRAY_ENERGY: energy, anything else: angle);
// wave_info is the wavelength for angle data and the detector 2-theta for energy data.
bool D_SPACING_OF_POSITION(float x, int dtype, float wave_info, float& d);

// ---- d-spacings and expected positions of reflections from a cell -------------------
struct D_AND_TT_SETTINGS {
    float wavelength1 = 1.540562f;   // K-alpha-1, angstrom
    float wavelength2 = 1.544390f;   // K-alpha-2, angstrom
    int doublet_mode = 2;            // 1 singlet (slot 2 copies slot 1), 2 doublet, other: slot 2 untouched
    int dtype = 2;                   // DTYPE of the primary spectrum; 3 selects the energy formula
    float detector_angle = 0.0f;     // detector 2-theta of energy-dispersive data, degrees
};
// For every reflection j of hkl: dspace[j] = 1/sqrt(hkl G* hkl) from the cell (a, b, c in
// angstrom, alpha, beta, gamma in degrees), and ttheta[j] = the expected 2-theta (degrees)
// at each wavelength less zero_shift, or the energy in keV in both slots for energy data.
// dspace and ttheta are grown to the number of reflections when shorter; nothing else of
// them changes. A reflection that has no real position (0 0 0, an arcsine beyond 1, a cell
// whose metric is not positive definite, a detector angle of 0) gets NaN there: callers
// test with std::isfinite and leave such a reflection out.
// Returns false, and writes nothing, when the cell's metric cannot be inverted.
bool CALUATE_D_AND_TT(const std::array<float, 6>& cell, float zero_shift,
                      const std::vector<std::array<int, 3>>& hkl, const D_AND_TT_SETTINGS& settings,
                      std::vector<float>& dspace, std::vector<std::array<float, 2>>& ttheta);

// ---- value(error) text ----------------------------------------------------------------
// The value with its error rounded to one significant digit in brackets, as 5.4321(3),
// left-adjusted in exactly 20 characters (cut or blank-padded). An error of 0 gives the
// value alone; "ERROR" when the error is negative, exceeds the value (once its half unit
// is added), or either is not a finite number.
std::string CREATE_ROUND_ERROR(float value, float error);
